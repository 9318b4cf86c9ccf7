// A true-colour test picture for the colour work: smooth gradients, soft coloured shapes
// over them and a fine grain of noise, the mix that shows a quantiser's banding and
// lost hues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Side x Side pixels, red, green and blue bytes, rows top first.
std::vector<uint8_t> PaintedRgb(int Side);

// The same pixels with the alpha Alpha(x, y) gives after each: red, green, blue, alpha.
template <typename TAlpha>
std::vector<uint8_t> PaintedRgba(int Side, TAlpha Alpha) {
    const std::vector<uint8_t> rgb = PaintedRgb(Side);
    std::vector<uint8_t> rgba;
    rgba.reserve(std::size_t(Side) * std::size_t(Side) * 4);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const uint8_t* p = &rgb[(std::size_t(y) * std::size_t(Side) + std::size_t(x)) * 3];
            rgba.insert(rgba.end(), {p[0], p[1], p[2], uint8_t(Alpha(uint32_t(x), uint32_t(y)))});
        }
    return rgba;
}
