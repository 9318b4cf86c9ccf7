// A picture's pixels read as straight-alpha RGBA whatever its layout, for the colour
// work that takes any picture it is handed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/PngImage.h"

namespace kadrograf {

struct TRgba {
    uint8_t Red = 0, Green = 0, Blue = 0, Alpha = 255;
};

// Pixels with alpha below this are transparent unless a caller says otherwise.
constexpr uint8_t DefaultAlphaThreshold = 128;

// Pixel Index (row by row from the top left) of Picture. RGB pixels are opaque; an
// indexed pixel is its palette entry, transparent when it is the transparent index.
inline TRgba PixelAt(const TPngImage& Picture, size_t Index) {
    const uint8_t* p = Picture.Pixels.data() + Index * PngPixelBytes(Picture.Layout);
    switch (Picture.Layout) {
        case TPngLayout::Indexed: {
            const TRGBQuad q = Picture.Palette[p[0]];
            return {q.Red, q.Green, q.Blue, uint8_t(Picture.TransparentIndex == p[0] ? 0 : 255)};
        }
        case TPngLayout::RGB:
            return {p[0], p[1], p[2], 255};
        case TPngLayout::RGBA:
            break;
    }
    return {p[0], p[1], p[2], p[3]};
}

constexpr uint32_t RgbKey(TRgba P) { return uint32_t(P.Red) << 16 | uint32_t(P.Green) << 8 | P.Blue; }

}  // namespace kadrograf
