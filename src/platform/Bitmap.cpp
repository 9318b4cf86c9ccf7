#include "platform/Bitmap.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/CheckedSize.h"
#include "platform/NearestColor.h"

namespace kadrograf {

namespace {

// ---- pixel values ----

constexpr uint32_t RawFromColor(TColor c) { return (c & 0x00FF00) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF); }
// The same swap of red and blue as in RawFromColor, since the swap is its own inverse: 0x0000FF
// gives 0xFF0000 and back. The top byte is dropped.
constexpr TColor ColorFromRaw(uint32_t raw) { return (raw & 0x00FF00) | ((raw & 0xFF) << 16) | ((raw >> 16) & 0xFF); }
constexpr uint32_t RawFromQuad(TRGBQuad q) { return (uint32_t(q.Red) << 16) | (uint32_t(q.Green) << 8) | q.Blue; }

// Widens a channel of Bits bits to 8 by repeating its bits, so that narrowing it again
// gives the same value back.
constexpr uint32_t Widen(uint32_t v, int Bits) {
    // A channel without bits reads as 0. Without this return the loop below would never end,
    // because have would not grow.
    if (Bits <= 0) return 0;
    // Wider channels keep their top 8 bits: 10-bit 0x3FF gives 0xFF.
    if (Bits >= 8) return v >> (Bits - 8);
    uint32_t out = 0;
    int have = 0;
    // Appends the value until at least 8 bits are filled; the return cuts off the surplus. For
    // 5-bit 16, two passes give 16 * 32 + 16 = 528 with 10 bits, and 528 >> 2 = 132. Narrowing by
    // 132 >> 3 gives 16 again.
    while (have < 8) {
        out = (out << Bits) | v;
        have += Bits;
    }
    return out >> (have - 8);
}

// Keeps the top 5 bits of each channel by truncation, not rounding. Values that came from
// Unpack555 therefore pack back to the same bits.
constexpr uint32_t Pack555(uint32_t raw) { return ((raw >> 9) & 0x7C00) | ((raw >> 6) & 0x03E0) | ((raw >> 3) & 0x001F); }
// Green keeps 6 bits here and red and blue 5, so the shifts differ from those of Pack555.
constexpr uint32_t Pack565(uint32_t raw) { return ((raw >> 8) & 0xF800) | ((raw >> 5) & 0x07E0) | ((raw >> 3) & 0x001F); }
constexpr uint32_t Unpack555(uint32_t v) {
    return (Widen((v >> 10) & 31, 5) << 16) | (Widen((v >> 5) & 31, 5) << 8) | Widen(v & 31, 5);
}
constexpr uint32_t Unpack565(uint32_t v) {
    return (Widen((v >> 11) & 31, 5) << 16) | (Widen((v >> 5) & 63, 6) << 8) | Widen(v & 31, 5);
}

// The raw value a direct format holds for a 0xXXRRGGBB colour.
uint32_t Quantize(uint32_t raw, TPixelFormat Format) {
    // The 15- and 16-bit cases go through pack and unpack, so the result is a fixed point:
    // quantizing it again changes nothing. At 15 bits a channel of 0x87 becomes 0x84. The default
    // case clears the extra byte, which pf32bit keeps.
    switch (Format) {
        case pf15bit: return Unpack555(Pack555(raw));
        case pf16bit: return Unpack565(Pack565(raw));
        case pf32bit: return raw;
        default: return raw & 0xFFFFFF;
    }
}

// Gives the depth in the file, so pf15bit counts as 16. The default covers pf24bit.
int BitsPerPixel(TPixelFormat Format) {
    switch (Format) {
        case pf1bit: return 1;
        case pf4bit: return 4;
        case pf8bit: return 8;
        case pf15bit:
        case pf16bit: return 16;
        case pf32bit: return 32;
        default: return 24;
    }
}

// Resolves pfDevice to a real depth, so that the format comparisons and the BMP layout need no
// case for it.
TPixelFormat Normalized(TPixelFormat Format) { return Format == pfDevice ? DisplayPixelFormat : Format; }

bool Paletted(TPixelFormat Format) { return Format == pf1bit || Format == pf4bit || Format == pf8bit; }

const std::vector<TRGBQuad>& BlackWhitePalette() {
    static const std::vector<TRGBQuad> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    return palette;
}

// Formats other than pf1bit and pf4bit fall through to the halftone palette, so callers test
// Paletted first. The length of the result is also the rule for FPalette: 2, 16 or 256 entries.
const std::vector<TRGBQuad>& DefaultPalette(TPixelFormat Format) {
    return Format == pf1bit ? BlackWhitePalette() : Format == pf4bit ? StandardPalette16() : HalftonePalette();
}

// Whole-picture conversions into the fixed palettes share one cache per palette.
TNearestColorMap& MapFor(TPixelFormat Format) {
    // The three maps are built together at the first call, whichever of them is wanted, and live
    // until the program ends.
    static TNearestColorMap blackWhite(BlackWhitePalette());
    static TNearestColorMap standard(StandardPalette16());
    static TNearestColorMap halftone(HalftonePalette());
    return Format == pf1bit ? blackWhite : Format == pf4bit ? standard : halftone;
}

template <typename T>
T Get(const uint8_t* p) {
    T v;
    // Copies bytes instead of casting the pointer, because BMP fields are not aligned: the width
    // lies at file offset 18. The value takes the host's byte order, which matches the
    // little-endian file on x86.
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void Put(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Packs pixels 0xXXRRGGBB into 3-byte rows, 4 pixels a step; each 16-byte store runs
// 4 bytes into the next step's place, so it stops 6 pixels short of the row's end and
// returns how many pixels it packed.
__attribute__((target("ssse3"))) int PackBgrRowSsse3(const uint32_t* In, uint8_t* Out, int Width) {
    // Takes three bytes of each pixel and skips the fourth. The -1 entries produce four zero
    // bytes, which the next step or the caller's tail loops overwrite.
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    // A store covers 16 bytes from 3 * x, so it needs more than 5 pixels of room. With Width 10
    // the steps run at x = 0 and x = 4; the second ends at byte 28 of 30, and the result 8 leaves
    // two pixels to the caller.
    for (; x + 6 <= Width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 3 * x), _mm_shuffle_epi8(pixels, order));
    }
    return x;
}

// Asked once at start-up, so PackBgrRow tests just a flag per row. The SSSE3 routine may run only
// when this is true.
const bool HasSsse3 = __builtin_cpu_supports("ssse3");

// GCC's vectoriser would turn the look-ups into emulated gathers, slower than plain
// loads; clang knows no such attribute and leaves these loops scalar.
#if defined(__clang__)
#define KADROGRAF_SCALAR_LOOKUPS
#else
#define KADROGRAF_SCALAR_LOOKUPS __attribute__((optimize("no-tree-vectorize")))
#endif

template <typename T>
KADROGRAF_SCALAR_LOOKUPS void MapThroughTable(const T* In, uint32_t* Out, size_t Count, const uint32_t* Table) {
    // The mask keeps the look-up inside a 256-entry table whatever the pixel value holds, so Table
    // must have 256 entries.
    for (size_t x = 0; x < Count; ++x) Out[x] = Table[In[x] & 0xFF];
}

[[noreturn]] void NotABitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// A bit-field mask of a 16- or 32-bit BMP.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
    explicit TChannel(uint32_t m) : Mask(m) {
        // A zero mask must not reach __builtin_ctz, whose result is undefined for 0. Bits stays 0,
        // and Extract then gives 0.
        if (m == 0) return;
        Shift = __builtin_ctz(m);
        // Counting the set bits gives the channel's width only because the loader has rejected
        // masks with gaps. Mask 0xF800 gives Shift 11 and Bits 5.
        Bits = __builtin_popcount(m);
    }
    uint32_t Extract(uint32_t v) const { return Widen((v & Mask) >> Shift, Bits); }
};

}  // namespace

void MapIndexes(const uint8_t* In, uint32_t* Out, size_t Count, const uint32_t* Table) {
    MapThroughTable(In, Out, Count, Table);
}

void MapIndexes(const uint32_t* In, uint32_t* Out, size_t Count, const uint32_t* Table) {
    MapThroughTable(In, Out, Count, Table);
}

const std::vector<TRGBQuad>& StandardPalette16() {
    static const std::vector<TRGBQuad> palette = [] {
        // These are TColor values with red in the low byte, so entry 1, 0x000080, is dark red.
        const TColor colors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                                   0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
        std::vector<TRGBQuad> p;
        for (TColor c : colors) p.push_back(ColorToQuad(c));
        return p;
    }();
    return palette;
}

const std::vector<TRGBQuad>& HalftonePalette() {
    static const std::vector<TRGBQuad> palette = [] {
        const std::vector<TRGBQuad>& standard = StandardPalette16();
        // The sizes add up to a full 8-bit palette: 8 + 216 + 24 + 8 = 256. Entries are written
        // blue first, and cube colour (r, g, b) has index 8 + 36r + 6g + b, so the cube's white is
        // entry 223.
        std::vector<TRGBQuad> p(standard.begin(), standard.begin() + 8);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) p.push_back({uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0});
        for (int k = 1; k <= 24; ++k) {  // evenly spaced greys
            // Rounds k * 255 / 25, which runs from 10 to 245. Black and white are left out because
            // the cube already has them.
            const auto v = uint8_t((k * 255 + 12) / 25);
            p.push_back({v, v, v, 0});
        }
        p.insert(p.end(), standard.begin() + 8, standard.end());
        return p;
    }();
    return palette;
}

// ---- size and format ----

void TBitmap::Allocate(int Width, int Height, TPixelFormat Format, std::optional<uint32_t> Fill) {
    // Must come before the casts below, which would turn a negative size into a huge one. The
    // product is taken in 64 bits, where two int sizes cannot overflow.
    if (Width < 0 || Height < 0) throw EInvalidGraphicOperation("Invalid bitmap size");
    if (uint64_t(Width) * uint64_t(Height) > MaxBitmapPixels)
        throw EOutOfMemory("A picture of " + std::to_string(Width) + " x " + std::to_string(Height) +
                           " pixels is too large");
    try {
        // Emptied first, so that growing the store does not copy pixels about to be replaced.
        FPixels.clear();
        if (Fill)
            FPixels.assign(size_t(Width) * size_t(Height), *Fill);
        else
            FPixels.resize(size_t(Width) * size_t(Height));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
    }
    FWidth = Width;
    FHeight = Height;
    FPixelFormat = Normalized(Format);
    // A palette that already has the right length survives, so its colours stay; otherwise the
    // format's default replaces it. Callers with a palette of their own put it back afterwards.
    if (!Paletted(FPixelFormat))
        FPalette.clear();
    else if (FPalette.size() != DefaultPalette(FPixelFormat).size())
        FPalette = DefaultPalette(FPixelFormat);
}

void TBitmap::SetPalette(std::vector<TRGBQuad> Palette) {
    if (!IsPaletted()) throw EInvalidGraphicOperation("Bitmap has no palette");
    // Cuts or pads the palette to the length of the format, so that stored indexes still find an
    // entry.
    Palette.resize(DefaultPalette(FPixelFormat).size());
    FPalette = std::move(Palette);
}

void TBitmap::SetSize(int Width, int Height) {
    // A bitmap still at pfDevice goes on even when the size is unchanged, because this call also
    // gives it its real format.
    if (Width == FWidth && Height == FHeight && FPixelFormat != pfDevice) return;
    TBitmap old = std::move(*this);
    const TPixelFormat format = Normalized(old.FPixelFormat);
    // Format and palette have to be in place before RawOf below, which reads both to turn white
    // into an index or a raw value.
    FPixelFormat = format;
    FPalette = Paletted(format) ? (old.FPalette.empty() ? DefaultPalette(format) : old.FPalette) : std::vector<TRGBQuad>{};
    const uint32_t white = RawOf(clWhite);
    const std::vector<TRGBQuad> palette = FPalette;
    Allocate(Width, Height, format, white);
    FPalette = palette;
    // Both bitmaps now share a format, so old pixels are copied as raw values or indexes. The
    // clipping in CopyRect handles shrinking as well as growing.
    CopyRect(0, 0, old, {0, 0, old.FWidth, old.FHeight});
    Transparent = old.Transparent;
    TransparentColor = old.TransparentColor;
}

void TBitmap::SetSizeFilled(int Width, int Height, TColor Color) {
    const TPixelFormat format = Normalized(FPixelFormat);
    std::vector<TRGBQuad> palette = Paletted(format) ? (FPalette.empty() ? DefaultPalette(format) : FPalette)
                                                     : std::vector<TRGBQuad>{};
    FPixelFormat = format;
    FPalette = palette;
    // Computed after the format and palette are set and before Allocate, which fills the store
    // with it. Old pixels are not copied, unlike in SetSize.
    const uint32_t raw = RawOf(Color);
    Allocate(Width, Height, format, raw);
    FPalette = std::move(palette);
}

uint32_t TBitmap::RawOf(TColor Color) const {
    // Searches the bitmap's own palette, which may differ from the fixed palettes behind MapFor.
    if (IsPaletted()) return NearestIndex(FPalette, GetRValue(Color), GetGValue(Color), GetBValue(Color));
    return Quantize(RawFromColor(Color), FPixelFormat);
}

TColor TBitmap::Pixel(int X, int Y) const {
    // X and Y must lie inside the bitmap; ScanLine only computes an address.
    const uint32_t raw = ScanLine(Y)[X];
    return IsPaletted() ? QuadToColor(FPalette[raw]) : ColorFromRaw(raw & 0xFFFFFF);
}

void TBitmap::SetPixelFormat(TPixelFormat Format) {
    Format = Normalized(Format);
    if (Format == FPixelFormat) return;
    const TPixelFormat from = FPixelFormat;
    // Moved out before FPalette is replaced, because the stored indexes still refer to these
    // colours.
    std::vector<TRGBQuad> oldPalette = std::move(FPalette);
    FPixelFormat = Format;
    FPalette = Paletted(Format) ? DefaultPalette(Format) : std::vector<TRGBQuad>{};
    // An empty bitmap still takes the new format and palette; there are just no pixels to convert.
    if (FPixels.empty()) return;

    if (Paletted(from)) {
        // Work out each palette entry once, then rewrite the indexes.
        uint32_t lut[256];
        for (size_t i = 0; i < 256; ++i) {
            // Indexes past the end of the old palette count as black, so the table is filled for
            // every value the mask lets through.
            const uint32_t raw = i < oldPalette.size() ? RawFromQuad(oldPalette[i]) : 0;
            lut[i] = Paletted(Format) ? MapFor(Format).Nearest(raw) : Quantize(raw, Format);
        }
        for (uint32_t& p : FPixels) p = lut[p & 0xFF];
    } else if (Paletted(Format)) {
        TNearestColorMap& map = MapFor(Format);
        // The extra byte is masked off so that it plays no part in the colour match.
        for (uint32_t& p : FPixels) p = map.Nearest(p & 0xFFFFFF);
    } else {
        for (uint32_t& p : FPixels) p = Quantize(p, Format);
    }
}

// ---- canvas ----

void TBitmap::FillRect(const TRect& Rect, TColor Color) {
    const int left = std::max(Rect.Left, 0), right = std::min(Rect.Right, FWidth);
    const int top = std::max(Rect.Top, 0), bottom = std::min(Rect.Bottom, FHeight);
    // Also catches reversed rectangles and those wholly outside, before any palette search.
    if (left >= right || top >= bottom) return;
    const uint32_t raw = RawOf(Color);
    for (int y = top; y < bottom; ++y) std::fill(ScanLine(y) + left, ScanLine(y) + right, raw);
}

void TBitmap::CopyRect(int DestX, int DestY, const TBitmap& Source, const TRect& SourceRect) {
    // Clip against the source, then against this bitmap, moving both corners together.
    int sx = SourceRect.Left, sy = SourceRect.Top;
    int w = SourceRect.Width(), h = SourceRect.Height();
    // Clips one axis. With s = -3, d = 2, len = 10, a source limit of 20 and a destination limit
    // of 8, the first step gives s = 0, d = 5, len = 7, and the last cuts len to 3. The limits
    // come last because they need the final s and d. A len of 0 or less means nothing is left to
    // copy.
    auto clip = [&](int& s, int& d, int& len, int sourceLimit, int destLimit) {
        if (s < 0) { d -= s; len += s; s = 0; }
        if (d < 0) { s -= d; len += d; d = 0; }
        len = std::min({len, sourceLimit - s, destLimit - d});
    };
    clip(sx, DestX, w, Source.FWidth, FWidth);
    clip(sy, DestY, h, Source.FHeight, FHeight);
    if (w <= 0 || h <= 0) return;

    const bool fromPalette = Source.IsPaletted(), toPalette = IsPaletted();
    uint32_t lut[256];
    if (fromPalette)
        for (size_t i = 0; i < 256; ++i) {
            const uint32_t raw = i < Source.FPalette.size() ? RawFromQuad(Source.FPalette[i]) : 0;
            // Between paletted bitmaps the table maps each index to itself, so colours may change
            // if the palettes differ.
            lut[i] = toPalette ? uint32_t(i) : Quantize(raw, FPixelFormat);
        }
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = Source.ScanLine(sy + y) + sx;
        uint32_t* out = ScanLine(DestY + y) + DestX;
        if (fromPalette) {
            MapIndexes(in, out, size_t(w), lut);
        } else if (toPalette) {
            for (int x = 0; x < w; ++x) out[x] = RawOf(ColorFromRaw(in[x] & 0xFFFFFF));
        } else if (FPixelFormat == Source.FPixelFormat) {
            // Equal formats need no quantizing, and for 32-bit pictures this carries the extra
            // byte over.
            std::memcpy(out, in, size_t(w) * sizeof(uint32_t));
        } else {
            for (int x = 0; x < w; ++x) out[x] = Quantize(in[x], FPixelFormat);
        }
    }
}

// ---- BMP load ----

namespace {

// ---- reading a BMP ----

// What a BMP's headers say its pixels are.
struct TBmpInfo {
    uint32_t InfoSize = 0;  // 12 for the old core header, else 40 or more
    int64_t Width = 0;
    int64_t Height = 0;  // above 0; TopDown gives the order of the rows
    bool TopDown = false;
    int Bits = 0;
    bool BitFields = false;  // 16 or 32 bits a pixel through masks of its own
    uint32_t ColorsUsed = 0;
    uint32_t Masks[3] = {};  // red, green, blue, of 16 and 32 bits a pixel
    uint64_t TableAt = 0;    // where the masks or colour table lie, moved past each as it is read
};

// The bytes from Stream's position to its end, which Stream is left at: a memory
// stream's where they lie, any other's read into Copy.
std::span<const uint8_t> RemainingBytes(TStream& Stream, std::vector<uint8_t>& Copy) {
    const int64_t available = std::max<int64_t>(Stream.Size() - Stream.Position(), 0);
    if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
        const uint8_t* bytes = memory->Memory() + memory->Position();
        memory->Seek(0, TSeekOrigin::soEnd);
        return {bytes, size_t(available)};
    }
    Copy.resize(size_t(available));
    Copy.resize(Stream.Read(Copy.data(), Copy.size()));
    return Copy;
}

// The file and info headers of the BMP Bytes, refused unless they give a size above 0
// and 1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed or (16 and 32) in bit fields; a
// run-length compressed one is refused as such.
TBmpInfo ReadBmpInfo(std::span<const uint8_t> Bytes) {
    if (Bytes.size() < 14 + 12 || Bytes[0] != 'B' || Bytes[1] != 'M') NotABitmap();
    const uint8_t* info = Bytes.data() + 14;
    TBmpInfo bmp;
    bmp.InfoSize = Get<uint32_t>(info);
    uint32_t compression = 0;
    if (bmp.InfoSize == 12) {  // the old core header: 16-bit sizes, 3-byte colour entries
        bmp.Width = Get<uint16_t>(info + 4);
        bmp.Height = Get<int16_t>(info + 6);
        bmp.Bits = Get<uint16_t>(info + 10);
    } else if (bmp.InfoSize >= 40 && bmp.InfoSize <= Bytes.size() - 14) {
        bmp.Width = Get<int32_t>(info + 4);
        bmp.Height = Get<int32_t>(info + 8);
        bmp.Bits = Get<uint16_t>(info + 14);
        compression = Get<uint32_t>(info + 16);
        bmp.ColorsUsed = Get<uint32_t>(info + 32);
    } else {
        NotABitmap();
    }
    bmp.TopDown = bmp.Height < 0;
    bmp.Height = bmp.TopDown ? -bmp.Height : bmp.Height;
    if (compression == 1 || compression == 2)  // BI_RLE8, BI_RLE4
        throw EInvalidGraphic(std::string("a run-length compressed BMP (") + (compression == 1 ? "RLE8" : "RLE4") +
                              "), which is not read");
    bmp.BitFields = compression == 3 && (bmp.Bits == 16 || bmp.Bits == 32);
    const int bits = bmp.Bits;
    if (bmp.Width <= 0 || bmp.Height <= 0 || (compression != 0 && !bmp.BitFields) ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        NotABitmap();
    bmp.TableAt = 14 + uint64_t(bmp.InfoSize);
    return bmp;
}

// Bmp's channel masks: its bit fields, else 5-5-5 for 16 bits a pixel and 8-8-8 for more.
// Masks follow a 40-byte header; larger headers hold them inside.
void ReadBmpMasks(std::span<const uint8_t> Bytes, TBmpInfo& Bmp) {
    const bool bits16 = Bmp.Bits == 16;
    Bmp.Masks[0] = bits16 ? 0x7C00u : 0xFF0000u;
    Bmp.Masks[1] = bits16 ? 0x03E0u : 0x00FF00u;
    Bmp.Masks[2] = bits16 ? 0x001Fu : 0x0000FFu;
    if (!Bmp.BitFields) return;
    const uint64_t at = Bmp.InfoSize == 40 ? Bmp.TableAt : 14 + 40;
    if (at + 12 > Bytes.size()) NotABitmap();
    for (int i = 0; i < 3; ++i) {
        Bmp.Masks[i] = Get<uint32_t>(Bytes.data() + at + 4 * i);
        // A channel is one run of bits; scattered bits would widen past 8 bits.
        const uint32_t run = Bmp.Masks[i] == 0 ? 0 : Bmp.Masks[i] >> __builtin_ctz(Bmp.Masks[i]);
        if ((run & (run + 1)) != 0) NotABitmap();
    }
    if (Bmp.InfoSize == 40) Bmp.TableAt += 12;
}

// The format a bitmap of Bmp's pixels takes: 16-bit pixels in 5-6-5 or 5-5-5 keep their
// format, in any other masks they become 24-bit.
TPixelFormat BmpPixelFormat(const TBmpInfo& Bmp) {
    const uint32_t* m = Bmp.Masks;
    switch (Bmp.Bits) {
        case 1: return pf1bit;
        case 4: return pf4bit;
        case 8: return pf8bit;
        case 16:
            return (m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x001F)   ? pf16bit
                   : (m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F) ? pf15bit
                                                                          : pf24bit;
        case 24: return pf24bit;
        default: return pf32bit;
    }
}

// The colour table of a BMP of 8 bits a pixel or fewer, as many entries as the pixels can
// name (those it leaves out black); TableAt moves past it.
std::vector<TRGBQuad> ReadBmpPalette(std::span<const uint8_t> Bytes, TBmpInfo& Bmp) {
    const uint32_t full = 1u << Bmp.Bits;
    const uint32_t count = Bmp.ColorsUsed != 0 && Bmp.ColorsUsed < full ? Bmp.ColorsUsed : full;
    const uint32_t entrySize = Bmp.InfoSize == 12 ? 3 : 4;
    if (Bmp.TableAt + uint64_t(count) * entrySize > Bytes.size()) NotABitmap();
    std::vector<TRGBQuad> palette(full);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = Bytes.data() + Bmp.TableAt + uint64_t(i) * entrySize;
        palette[i] = {e[0], e[1], e[2], 0};
    }
    Bmp.TableAt += uint64_t(count) * entrySize;
    return palette;
}

// One row of Bmp's pixels, In, as the bitmap holds them in Out: palette indexes, or
// 0x00RRGGBB through Channels (red, green, blue) for 16 and 32 bits.
void DecodeBmpRow(const TBmpInfo& Bmp, const TChannel (&Channels)[3], const uint8_t* In, uint32_t* Out) {
    const int w = int(Bmp.Width);
    switch (Bmp.Bits) {
        case 1:
            for (int x = 0; x < w; ++x) Out[x] = (In[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int x = 0; x < w; ++x) Out[x] = (In[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
            break;
        case 8:
            for (int x = 0; x < w; ++x) Out[x] = In[x];
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                Out[x] = uint32_t(In[3 * x]) | uint32_t(In[3 * x + 1]) << 8 | uint32_t(In[3 * x + 2]) << 16;
            break;
        default:
            if (Bmp.Bits == 32 && !Bmp.BitFields) {
                std::memcpy(Out, In, size_t(w) * 4);
                break;
            }
            for (int x = 0; x < w; ++x) {
                const uint32_t v = Bmp.Bits == 16 ? Get<uint16_t>(In + 2 * x) : Get<uint32_t>(In + 4 * x);
                Out[x] = (Channels[0].Extract(v) << 16) | (Channels[1].Extract(v) << 8) | Channels[2].Extract(v);
            }
    }
}

}  // namespace

void TBitmap::LoadFromStream(TStream& Stream) {
    std::vector<uint8_t> copy;
    const std::span<const uint8_t> bytes = RemainingBytes(Stream, copy);
    *this = TBitmap();
    if (bytes.empty()) return;
    TBmpInfo bmp = ReadBmpInfo(bytes);
    ReadBmpMasks(bytes, bmp);
    const TPixelFormat format = BmpPixelFormat(bmp);
    std::vector<TRGBQuad> palette;
    if (bmp.Bits <= 8) palette = ReadBmpPalette(bytes, bmp);

    const uint32_t offBits = Get<uint32_t>(bytes.data() + 10);
    const uint64_t pixelsAt = offBits != 0 ? offBits : bmp.TableAt;
    const uint64_t stride = BmpStride(uint64_t(bmp.Width), bmp.Bits);
    if (pixelsAt > bytes.size() || CheckedProduct(stride, uint64_t(bmp.Height), "Bitmap") > bytes.size() - pixelsAt)
        NotABitmap();

    Allocate(int(bmp.Width), int(bmp.Height), format, std::nullopt);  // every row is read below
    if (bmp.Bits <= 8) FPalette = std::move(palette);
    const TChannel channels[3] = {TChannel(bmp.Masks[0]), TChannel(bmp.Masks[1]), TChannel(bmp.Masks[2])};
    for (int64_t row = 0; row < bmp.Height; ++row)
        DecodeBmpRow(bmp, channels, bytes.data() + pixelsAt + uint64_t(row) * stride,
                     ScanLine(int(bmp.TopDown ? row : bmp.Height - 1 - row)));
}

// ---- BMP save ----

namespace {

// Where the parts of an uncompressed BMP we save lie.
struct TBmpLayout {
    uint64_t Stride;
    uint64_t OffBits;
    size_t Total;
};

TBmpLayout LayoutOf(int Width, int Height, TPixelFormat Format, size_t PaletteSize) {
    const uint64_t tableSize = PaletteSize * 4 + (Format == pf16bit ? 12 : 0);
    const uint64_t stride = BmpStride(uint64_t(Width), BitsPerPixel(Format));
    const uint64_t imageSize = stride * uint64_t(Height);
    const uint64_t offBits = 14 + 40 + tableSize;
    // The header's size fields have 32 bits. A 3 x 2 picture at 24 bits has a stride of 12, offset
    // 54 and total 78.
    if (offBits + imageSize > UINT32_MAX) throw EInvalidGraphicOperation("Bitmap is too large to save as BMP");
    return {stride, offBits, size_t(offBits + imageSize)};
}

// The file and info headers, then the bit masks (5-6-5) or the colour table.
void PutBmpHeaders(uint8_t* P, const TBmpLayout& Layout, int Width, int Height, TPixelFormat Format,
                   const std::vector<TRGBQuad>& Palette) {
    // Clears the fields not written below, among them the colour count, where 0 stands for a full
    // table, and the fourth byte of each colour entry.
    std::memset(P, 0, size_t(Layout.OffBits));
    Put<uint16_t>(P + 0, 0x4D42);                          // "BM"
    Put<uint32_t>(P + 2, uint32_t(Layout.Total));          // file size
    Put<uint32_t>(P + 10, uint32_t(Layout.OffBits));       // pixel array offset
    Put<uint32_t>(P + 14, 40);                             // info header size
    Put<int32_t>(P + 18, Width);
    Put<int32_t>(P + 22, Height);                          // positive: bottom row first
    Put<uint16_t>(P + 26, 1);                              // planes
    Put<uint16_t>(P + 28, uint16_t(BitsPerPixel(Format)));
    Put<uint32_t>(P + 30, Format == pf16bit ? 3 : 0);      // bit fields for 5-6-5
    Put<uint32_t>(P + 34, uint32_t(Layout.Total - Layout.OffBits));
    uint8_t* table = P + 54;
    if (Format == pf16bit) {
        Put<uint32_t>(table + 0, 0xF800);
        Put<uint32_t>(table + 4, 0x07E0);
        Put<uint32_t>(table + 8, 0x001F);
    }
    for (size_t i = 0; i < Palette.size(); ++i) {
        table[4 * i] = Palette[i].Blue;
        table[4 * i + 1] = Palette[i].Green;
        table[4 * i + 2] = Palette[i].Red;
    }
}

}  // namespace

void PackBgrRow(const uint32_t* In, uint8_t* Out, int Width) {
    // The wide steps leave a remainder, which the word loop and then the byte loop finish.
    int x = HasSsse3 ? PackBgrRowSsse3(In, Out, Width) : 0;
    // Four pixels make three whole words.
    for (; x + 4 <= Width; x += 4) {
        // Without the masks an extra byte would spill into the blue of the next pixel.
        const uint32_t a = In[x] & 0xFFFFFF, b = In[x + 1] & 0xFFFFFF;
        const uint32_t c = In[x + 2] & 0xFFFFFF, d = In[x + 3] & 0xFFFFFF;
        // With a = 0x112233 and b = 0x445566 the word is 0x66112233, stored as bytes 33 22 11 66:
        // all of a, then the blue of b.
        Put<uint32_t>(Out + 3 * x, a | b << 24);
        Put<uint32_t>(Out + 3 * x + 4, b >> 8 | c << 16);
        Put<uint32_t>(Out + 3 * x + 8, c >> 16 | d << 8);
    }
    for (; x < Width; ++x) {
        Out[3 * x] = uint8_t(In[x]);
        Out[3 * x + 1] = uint8_t(In[x] >> 8);
        Out[3 * x + 2] = uint8_t(In[x] >> 16);
    }
}

// Rounds the bits up to 32-bit words: 3 pixels at 24 bits give (72 + 31) / 32 = 3 words, or 12
// bytes.
uint64_t BmpStride(uint64_t Width, int Bits) { return (Width * uint64_t(Bits) + 31) / 32 * 4; }

uint8_t* BeginDirectBmp(TMemoryStream& Stream, int Width, int Height, TPixelFormat Format) {
    // Paletted formats are refused because the headers are written below with no colour table.
    if (Width <= 0 || Height <= 0 || Paletted(Normalized(Format))) throw EInvalidGraphicOperation("Invalid bitmap size");
    const TBmpLayout layout = LayoutOf(Width, Height, Normalized(Format), 0);
    uint8_t* p = Stream.WriteInPlace(layout.Total);
    PutBmpHeaders(p, layout, Width, Height, Normalized(Format), {});
    return p + layout.OffBits;
}

std::vector<uint8_t> DirectBmpHeaders(int Width, int Height, TPixelFormat Format) {
    if (Width <= 0 || Height <= 0 || Paletted(Normalized(Format))) throw EInvalidGraphicOperation("Invalid bitmap size");
    const TBmpLayout layout = LayoutOf(Width, Height, Normalized(Format), 0);
    std::vector<uint8_t> headers(size_t(layout.OffBits));
    PutBmpHeaders(headers.data(), layout, Width, Height, Normalized(Format), {});
    return headers;
}

void TBitmap::SaveToStream(TStream& Stream) const {
    if (Empty()) return;  // a BMP cannot be 0 pixels wide or high; an empty stream loads back as empty
    const TPixelFormat format = Normalized(FPixelFormat);
    const TBmpLayout layout = LayoutOf(FWidth, FHeight, format, FPalette.size());
    const uint64_t stride = layout.Stride, offBits = layout.OffBits;

    // Straight into a memory stream's own buffer; other streams get one write.
    auto* memory = dynamic_cast<TMemoryStream*>(&Stream);
    std::vector<uint8_t> buffer;
    // The buffer is needed only when the target is not a memory stream.
    if (!memory) buffer.resize(layout.Total);
    uint8_t* p = memory ? memory->WriteInPlace(layout.Total) : buffer.data();
    PutBmpHeaders(p, layout, FWidth, FHeight, format, FPalette);

    const int w = FWidth;
    for (int row = 0; row < FHeight; ++row) {
        const uint32_t* in = ScanLine(FHeight - 1 - row);
        uint8_t* o = p + offBits + uint64_t(row) * stride;
        // Clears the last word before the pixels are written over it, so 0 to 3 padding bytes end
        // up 0 instead of whatever the buffer held.
        if (stride >= 4) std::memset(o + stride - 4, 0, 4);  // row padding
        switch (format) {
            case pf1bit:
                // The whole row must start at 0 because pixels are merged in with OR.
                std::memset(o, 0, stride);
                for (int x = 0; x < w; ++x) o[x >> 3] |= uint8_t((in[x] & 1) << (7 - (x & 7)));
                break;
            case pf4bit:
                std::memset(o, 0, stride);
                for (int x = 0; x < w; ++x) o[x >> 1] |= uint8_t((in[x] & 15) << ((x & 1) ? 0 : 4));
                break;
            case pf8bit:
                for (int x = 0; x < w; ++x) o[x] = uint8_t(in[x]);
                break;
            case pf15bit:
                // Stored colours are already reduced and widened, so packing gives back their
                // exact 5-bit values.
                for (int x = 0; x < w; ++x) Put<uint16_t>(o + 2 * x, uint16_t(Pack555(in[x])));
                break;
            case pf16bit:
                for (int x = 0; x < w; ++x) Put<uint16_t>(o + 2 * x, uint16_t(Pack565(in[x])));
                break;
            case pf32bit:
                std::memcpy(o, in, size_t(w) * 4);
                break;
            default:
                PackBgrRow(in, o, w);
        }
    }
    if (!memory) Stream.WriteBuffer(buffer.data(), buffer.size());
}

void TBitmap::SaveToFile(const std::string& FileName) const {
    WriteFileAtomic(FileName, [this](TStream& s) { SaveToStream(s); });
}

}  // namespace kadrograf
