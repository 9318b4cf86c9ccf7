// Colour values in the platform's form: red in the low byte, then green, then blue,
// top byte 0. Palette entries of the game formats and of BMP colour tables are
// 4 bytes blue, green, red, reserved.
#pragma once

#include <cstdint>

namespace kadrograf {

using TColor = uint32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clLime = 0x00FF00;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t GetRValue(TColor c) { return uint8_t(c); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t(c >> 16); }

// One BMP colour-table or game-palette entry, in file byte order.
struct TRGBQuad {
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    uint8_t Reserved = 0;
    friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};
static_assert(sizeof(TRGBQuad) == 4);

constexpr TColor QuadToColor(TRGBQuad q) { return RGB(q.Red, q.Green, q.Blue); }
constexpr TRGBQuad ColorToQuad(TColor c) { return {GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

}  // namespace kadrograf
