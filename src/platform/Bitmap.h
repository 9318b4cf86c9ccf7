// TBitmap: a picture with a pixel format, loading and saving BMP, a canvas that fills
// and copies rectangles, and depth conversion.
//
// Pixels are held one 32-bit value each. For the palette formats (1, 4, 8 bits) the
// value is the palette index; for the direct formats it is 0xXXRRGGBB, so that its
// bytes in memory are blue, green, red, extra as in a BMP (the extra byte is kept
// for 32-bit pictures and 0 otherwise). Rows are stored top row first. 15- and 16-bit
// pictures hold their colours already reduced to 5-5-5 / 5-6-5 and widened back, so
// saving them is exact.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Colors.h"
#include "platform/Streams.h"
#include "platform/Uninitialized.h"

namespace kadrograf {

// The numbering of the platform's pixel-format list; codes 0 to 7.
enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

// The true-colour depth our canvases use in place of the display's depth.
constexpr TPixelFormat DisplayPixelFormat = pf24bit;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

class TBitmap {
public:
    TBitmap() = default;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    bool IsPaletted() const { return FPixelFormat == pf1bit || FPixelFormat == pf4bit || FPixelFormat == pf8bit; }
    // Palette of a paletted picture (2, 16 or 256 entries); empty for the direct formats.
    const std::vector<TRGBQuad>& Palette() const { return FPalette; }
    // Replaces the palette of a paletted picture; indexes are kept.
    void SetPalette(std::vector<TRGBQuad> Palette);

    // Resizes to Width x Height; new pixels are white (index of the nearest palette
    // colour in the palette formats). A bitmap without a format takes the display depth.
    void SetSize(int Width, int Height);
    // SetSize, then every pixel Color: the same picture, made in one pass.
    void SetSizeFilled(int Width, int Height, TColor Color);
    // Converts to Format: nearest of the 16 standard colours at 4 bits, nearest of the
    // halftone palette at 8 bits, 5-5-5 / 5-6-5 at 15 / 16 bits, unchanged at 24 and 32.
    // Converting to the present format changes nothing (a palette stays as it is).
    void SetPixelFormat(TPixelFormat Format);

    // Loads a BMP from the stream's position to its end; an empty remainder gives an
    // empty bitmap. Raises EInvalidGraphic for data that is not a BMP we can read.
    void LoadFromStream(TStream& Stream);
    // Saves an uncompressed BMP at the bitmap's own depth; an empty bitmap saves nothing.
    void SaveToStream(TStream& Stream) const;
    // Saves through the atomic file writer.
    void SaveToFile(const std::string& FileName) const;

    TColor Pixel(int X, int Y) const;
    // Raw pixel values of row Y (index or 0xXXRRGGBB, see above).
    uint32_t* ScanLine(int Y) { return FPixels.data() + size_t(Y) * size_t(FWidth); }
    const uint32_t* ScanLine(int Y) const { return FPixels.data() + size_t(Y) * size_t(FWidth); }

    // Fills the rectangle, clipped to the bitmap, with Color (its nearest palette
    // entry in the palette formats).
    void FillRect(const TRect& Rect, TColor Color);
    // Copies Source's rectangle SourceRect to Dest's top-left corner without scaling,
    // clipped at the edges of both bitmaps. Between two paletted bitmaps the indexes
    // are copied as they stand; otherwise colours are copied (and matched to the nearest
    // palette entry when this bitmap is paletted).
    void CopyRect(int DestX, int DestY, const TBitmap& Source, const TRect& SourceRect);

    // The graphic's own transparency (the GIF frame model reads it).
    bool Transparent = false;
    TColor TransparentColor = clNone;

private:
    // Sizes the pixel store; without Fill the pixels are left for the caller to write.
    void Allocate(int Width, int Height, TPixelFormat Format, std::optional<uint32_t> Fill);
    uint32_t RawOf(TColor Color) const;

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    std::vector<TRGBQuad> FPalette;
    // Grows without zeroing: every pixel is written by whoever sizes the store.
    std::vector<uint32_t, TUninitializedAllocator<uint32_t>> FPixels;
};

// Out[x] = Table[In[x] & 0xFF]: palette indexes, as bytes or as pixel values, to the
// table's values.
void MapIndexes(const uint8_t* In, uint32_t* Out, size_t Count, const uint32_t* Table);
void MapIndexes(const uint32_t* In, uint32_t* Out, size_t Count, const uint32_t* Table);

// Packs Width pixels 0xXXRRGGBB into 3-byte BMP pixels, blue first.
void PackBgrRow(const uint32_t* In, uint8_t* Out, int Width);

// Bytes in one BMP pixel row of Width pixels of Bits bits: rows are padded to whole words.
uint64_t BmpStride(uint64_t Width, int Bits);

// Room in Stream, at its position, for an uncompressed BMP of Width x Height (both at
// least 1) at the direct format Format, laid out as TBitmap saves it: writes the headers
// and returns the pixel rows, bottom row first, BmpStride bytes apart. The caller writes
// every row byte, padding included.
uint8_t* BeginDirectBmp(TMemoryStream& Stream, int Width, int Height, TPixelFormat Format);

// The headers BeginDirectBmp writes, for a writer that puts the rows out as they come.
std::vector<uint8_t> DirectBmpHeaders(int Width, int Height, TPixelFormat Format);

// The 16 standard colours, in the platform's order.
const std::vector<TRGBQuad>& StandardPalette16();
// Our 8-bit halftone palette: the 16 standard colours (8 first, 8 last), the 6 x 6 x 6
// cube with levels 0, 51, 102, 153, 204, 255, and greys between.
const std::vector<TRGBQuad>& HalftonePalette();

}  // namespace kadrograf
