// The pixels sprites hand over and the lossless exports (PNG, animated PNG, sprite
// sheets) are written from, packed in PNG's layouts: first-generation BAM frames come as
// palette indexes with the BAM's palette, MOS pictures as 24-bit colour, and
// second-generation frames as 32-bit colour with straight alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Colors.h"
#include "platform/Streams.h"
#include "platform/Uninitialized.h"

namespace kadrograf {

enum class TPngLayout : uint8_t {
    Indexed,  // one byte a pixel: an entry of Palette
    RGB,      // three bytes a pixel: red, green, blue
    RGBA,     // four bytes a pixel: red, green, blue, straight (not premultiplied) alpha
};

// Bytes of one pixel in Layout.
constexpr size_t PngPixelBytes(TPngLayout Layout) {
    return Layout == TPngLayout::Indexed ? 1 : Layout == TPngLayout::RGB ? 3 : 4;
}

struct TPngImage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    TPngLayout Layout = TPngLayout::RGB;
    // Rows top row first, packed without padding: Width x PngPixelBytes(Layout) bytes a row.
    std::vector<uint8_t, TUninitializedAllocator<uint8_t>> Pixels;
    // Indexed only: 1 to 256 entries; every pixel names one of them.
    std::vector<TRGBQuad> Palette;
    // Indexed only: the entry shown fully transparent (written as tRNS), if any.
    std::optional<uint8_t> TransparentIndex;

    bool Empty() const { return Width == 0 || Height == 0; }
    size_t Stride() const { return size_t(Width) * PngPixelBytes(Layout); }
    uint8_t* Row(uint32_t Y) { return Pixels.data() + size_t(Y) * Stride(); }
    const uint8_t* Row(uint32_t Y) const { return Pixels.data() + size_t(Y) * Stride(); }
};

// Width x Height pixels in Layout, left for the caller to write. Raises EOutOfMemory
// past MaxBitmapPixels.
TPngImage MakePngImage(uint32_t Width, uint32_t Height, TPngLayout Layout);

// The picture of a bitmap: the palette formats give Indexed with the bitmap's palette;
// pf32bit gives RGBA, its extra byte taken as straight alpha (where the 32-bit canvases
// of second-generation frames carry it); every other format gives RGB.
TPngImage PngImageOf(const TBitmap& Picture);

// The bitmap of a picture: Indexed gives pf8bit with the picture's palette, RGB pf24bit
// and RGBA pf32bit with the alpha in the extra byte.
TBitmap BitmapOf(const TPngImage& Picture);

// The picture a renderer left in Stream as a BMP (RenderBAMFrameIndexes, AssembleMOS),
// read from the start; an empty stream gives an empty image.
TPngImage PngImageOfBmp(TMemoryStream& Stream);

// The same picture palettised when it holds at most 256 distinct colours (entries in
// order of first appearance, from the top-left pixel); nullopt otherwise. RGB only.
std::optional<TPngImage> PalettisedIfFewColours(const TPngImage& Picture);

// The rectangle (Left, Top, Width, Height) of Picture as an image of its own, palette
// and transparent index kept. The rectangle must lie inside the picture.
TPngImage CropPngImage(const TPngImage& Picture, uint32_t Left, uint32_t Top, uint32_t Width, uint32_t Height);

}  // namespace kadrograf
