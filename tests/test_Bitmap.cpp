#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <random>

#include "BmpLayout.h"
#include "Raises.h"
#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "platform/NearestColor.h"

using namespace kadrograf;

namespace {

constexpr TColor Red = 0x0000FF, Blue = 0xFF0000;

// A 6 x 5 red "F" on blue: asymmetric and of odd width, so orientation, padding and
// channel-order faults all show.
TBitmap LetterF(TPixelFormat Format) {
    static const char* rows[5] = {"######", "#.....", "####..", "#.....", "#....."};
    TBitmap b;
    b.SetSize(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) b.FillRect({x, y, x + 1, y + 1}, rows[y][x] == '#' ? Red : Blue);
    b.SetPixelFormat(Format);
    return b;
}

// A picture with many colours, for formats that keep them.
TBitmap Noise(int W, int H, unsigned Seed) {
    std::mt19937 rng(Seed);
    TBitmap b;
    b.SetSize(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) b.ScanLine(y)[x] = rng() & 0xFFFFFF;
    return b;
}

TBitmap RoundTrip(const TBitmap& b) {
    TMemoryStream m;
    b.SaveToStream(m);
    m.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(m);
    return back;
}

void ExpectSamePixels(const TBitmap& a, const TBitmap& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
}

QImage ReadWithQt(const TBitmap& b) {
    TMemoryStream m;
    b.SaveToStream(m);
    return QImage::fromData(m.Memory(), int(m.Size()), "BMP");
}

TColor QtPixel(const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    return RGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    uint32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
}

}  // namespace

class BitmapDepth : public ::testing::TestWithParam<TPixelFormat> {};

TEST_P(BitmapDepth, RoundTripsThroughOurWriterAndQt) {
    const TPixelFormat f = GetParam();
    for (const TBitmap& original : {LetterF(f), [&] { TBitmap n = Noise(13, 7, f); n.SetPixelFormat(f); return n; }()}) {
        const TBitmap back = RoundTrip(original);
        EXPECT_EQ(back.PixelFormat(), f);
        ExpectSamePixels(original, back);

        // Readers widen 5- and 6-bit channels differently; the stored bits must agree.
        const TColor precision = f == pf15bit ? 0xF8F8F8 : f == pf16bit ? 0xF8FCF8 : 0xFFFFFF;
        const QImage img = ReadWithQt(original);
        ASSERT_FALSE(img.isNull());
        ASSERT_EQ(img.width(), original.Width());
        for (int y = 0; y < original.Height(); ++y)
            for (int x = 0; x < original.Width(); ++x)
                ASSERT_EQ(QtPixel(img, x, y) & precision, original.Pixel(x, y) & precision) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BitmapDepth,
                         ::testing::Values(pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit));

TEST(Bitmap, SavedHeadersFollowTheDepth) {
    struct Case {
        TPixelFormat Format;
        uint16_t Bits;
        uint32_t Compression, OffBits;
    } cases[] = {{pf1bit, 1, 0, 54 + 8},  {pf4bit, 4, 0, 54 + 64},  {pf8bit, 8, 0, 54 + 1024},
                 {pf15bit, 16, 0, 54},    {pf16bit, 16, 3, 54 + 12}, {pf24bit, 24, 0, 54}, {pf32bit, 32, 0, 54}};
    for (const Case& c : cases) {
        TMemoryStream m;
        LetterF(c.Format).SaveToStream(m);
        const auto& d = m.Bytes();
        EXPECT_EQ(d[28] | d[29] << 8, c.Bits);
        EXPECT_EQ(Le32(d, 30), c.Compression);
        EXPECT_EQ(Le32(d, 10), c.OffBits);
        EXPECT_EQ(Le32(d, 2), d.size());
        if (c.Format == pf16bit) {
            EXPECT_EQ(Le32(d, 54), 0xF800u);
            EXPECT_EQ(Le32(d, 58), 0x07E0u);
            EXPECT_EQ(Le32(d, 62), 0x001Fu);
        }
    }
}

TEST(Bitmap, LoadsTopDownAndBitFieldPictures) {
    // Qt writes what it writes; we make the variants by hand from our own 24-bit file.
    const TBitmap f = LetterF(pf24bit);
    TMemoryStream m;
    f.SaveToStream(m);
    std::vector<uint8_t> d = m.Bytes();
    const size_t stride = 20, at = 54;
    std::vector<uint8_t> flipped(d.begin(), d.begin() + at);
    for (int r = 4; r >= 0; --r) flipped.insert(flipped.end(), d.begin() + at + r * stride, d.begin() + at + (r + 1) * stride);
    const int32_t negative = -5;
    std::memcpy(flipped.data() + 22, &negative, 4);
    TMemoryStream topDown;
    topDown.WriteBuffer(flipped.data(), flipped.size());
    topDown.SetPosition(0);
    TBitmap b;
    b.LoadFromStream(topDown);
    ExpectSamePixels(f, b);

    // 32 bits with masks laid out as blue-green-red in the high bytes, after the headers.
    using namespace kadrograf::testing;
    TBitmap wide;
    wide.SetSize(2, 1);
    std::vector<uint8_t> bf(BmpHeadersSize + 12 + 8, 0);
    bf[0] = 'B', bf[1] = 'M';
    const uint32_t fields[] = {uint32_t(bf.size()), 0, BmpHeadersSize + 12, 40, 2, 1};
    std::memcpy(bf.data() + BmpFileSizeOffset, &fields[0], 4);
    std::memcpy(bf.data() + BmpPixelsAtOffset, &fields[2], 4);
    std::memcpy(bf.data() + BmpInfoSizeOffset, &fields[3], 4);
    std::memcpy(bf.data() + BmpWidthOffset, &fields[4], 4);
    std::memcpy(bf.data() + BmpHeightOffset, &fields[5], 4);
    bf[BmpPlanesOffset] = 1, bf[BmpBitCountOffset] = 32, bf[BmpCompressionOffset] = 3;
    const uint32_t masks[3] = {0x0000FF00, 0x00FF0000, 0xFF000000};  // red, green, blue
    std::memcpy(bf.data() + BmpHeadersSize, masks, 12);
    const uint32_t px[2] = {0x00000A00 | 0x00140000 | 0x1E000000, 0xFF000000};
    std::memcpy(bf.data() + BmpHeadersSize + 12, px, 8);
    TMemoryStream s;
    s.WriteBuffer(bf.data(), bf.size());
    s.SetPosition(0);
    b.LoadFromStream(s);
    EXPECT_EQ(b.Pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(b.Pixel(1, 0), RGB(0, 0, 255));
}

TEST(Bitmap, EmptyStreamGivesEmptyBitmapAndGarbageRaises) {
    TMemoryStream empty;
    TBitmap b = LetterF(pf24bit);
    b.LoadFromStream(empty);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);

    for (std::string bad : {std::string("BM"), std::string(60, 'x'), std::string("BM") + std::string(60, '\0')}) {
        TMemoryStream m;
        m.WriteBuffer(bad.data(), bad.size());
        m.SetPosition(0);
        EXPECT_THROW(b.LoadFromStream(m), EInvalidGraphic) << bad.size();
    }
    // A header that promises more pixels than the stream holds.
    TMemoryStream m;
    LetterF(pf8bit).SaveToStream(m);
    m.SetSize(m.Size() - 1);
    m.SetPosition(0);
    EXPECT_THROW(b.LoadFromStream(m), EInvalidGraphic);
}

// A run-length compressed BMP is told as such, not as a bitmap that is not valid.
TEST(Bitmap, RunLengthCompressionIsRefusedByName) {
    const struct {
        TPixelFormat Format;
        uint32_t Compression;
        const char* Name;
    } cases[] = {{pf8bit, 1, "RLE8"}, {pf4bit, 2, "RLE4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream m;
        LetterF(c.Format).SaveToStream(m);
        m.SetPosition(kadrograf::testing::BmpCompressionOffset);
        m.WriteValue(c.Compression);
        m.SetPosition(0);
        TBitmap b;
        EXPECT_RAISES(EInvalidGraphic, std::string("a run-length compressed BMP (") + c.Name + "), which is not read",
                      b.LoadFromStream(m));
    }
}

TEST(Bitmap, ConversionKeepsPaletteColoursExact) {
    // Every standard colour survives 4 bits; every standard and cube colour survives 8.
    TBitmap b;
    b.SetSize(16 + 216, 1);
    int x = 0;
    for (const TRGBQuad& q : StandardPalette16()) b.FillRect({x, 0, x + 1, 1}, QuadToColor(q)), ++x;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int bl = 0; bl < 6; ++bl) b.FillRect({x, 0, x + 1, 1}, RGB(r * 51, g * 51, bl * 51)), ++x;

    TBitmap eight = b;
    eight.SetPixelFormat(pf8bit);
    EXPECT_EQ(eight.Palette(), HalftonePalette());
    ExpectSamePixels(b, eight);

    TBitmap four = b;
    four.SetPixelFormat(pf4bit);
    EXPECT_EQ(four.Palette(), StandardPalette16());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(four.Pixel(i, 0), b.Pixel(i, 0));
}

TEST(Bitmap, ConversionPicksNearestFirstOnTie) {
    std::mt19937 rng(7);
    TBitmap noise = Noise(64, 64, 3);
    for (TPixelFormat f : {pf4bit, pf8bit}) {
        TBitmap c = noise;
        c.SetPixelFormat(f);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const TColor in = noise.Pixel(x, y);
                ASSERT_EQ(c.ScanLine(y)[x], NearestIndex(c.Palette(), GetRValue(in), GetGValue(in), GetBValue(in)));
            }
    }
    // Halfway between black (entry 0) and navy (0x000080, entry 4): black comes first.
    TBitmap tie;
    tie.SetSize(1, 1);
    tie.FillRect({0, 0, 1, 1}, RGB(0, 0, 64));
    tie.SetPixelFormat(pf4bit);
    EXPECT_EQ(tie.ScanLine(0)[0], 0u);
}

TEST(Bitmap, DirectDepthsQuantizeAsTheirBitsAllow) {
    TBitmap b;
    b.SetSize(1, 1);
    b.FillRect({0, 0, 1, 1}, RGB(0x87, 0x45, 0x13));
    TBitmap s = b;
    s.SetPixelFormat(pf16bit);
    EXPECT_EQ(s.Pixel(0, 0), RGB(0x84, 0x45, 0x10));  // 5-6-5, widened back
    s.SetPixelFormat(pf24bit);
    EXPECT_EQ(s.Pixel(0, 0), RGB(0x84, 0x45, 0x10));
    TBitmap t = b;
    t.SetPixelFormat(pf32bit);
    EXPECT_EQ(t.Pixel(0, 0), b.Pixel(0, 0));
}

TEST(Bitmap, EightBitKeepsItsOwnPalette) {
    TBitmap b;
    b.SetSize(2, 1);
    b.SetPixelFormat(pf8bit);
    std::vector<TRGBQuad> own(256, TRGBQuad{1, 2, 3, 0});
    own[7] = {9, 8, 7, 0};
    b.SetPalette(own);
    b.ScanLine(0)[1] = 7;
    b.SetPixelFormat(pf8bit);
    EXPECT_EQ(b.Palette(), own);
    EXPECT_EQ(b.ScanLine(0)[1], 7u);
}

TEST(Bitmap, SetSizeFilledEqualsSetSizeThenFill) {
    for (TPixelFormat f : {pf4bit, pf8bit, pf16bit, pf24bit}) {
        TBitmap a, b;
        a.SetPixelFormat(f);
        b.SetPixelFormat(f);
        a.SetSize(5, 3);
        a.FillRect({0, 0, 5, 3}, RGB(10, 200, 30));
        b.SetSizeFilled(5, 3, RGB(10, 200, 30));
        EXPECT_EQ(b.PixelFormat(), a.PixelFormat());
        EXPECT_EQ(b.Palette(), a.Palette());
        ExpectSamePixels(a, b);
    }
}

TEST(Bitmap, CanvasFillsAndCopiesWithClipping) {
    TBitmap canvas;
    canvas.SetSize(4, 3);
    EXPECT_EQ(canvas.Pixel(3, 2), clWhite);  // a new bitmap is white
    canvas.FillRect({-5, -5, 2, 1}, clLime);
    EXPECT_EQ(canvas.Pixel(1, 0), clLime);
    EXPECT_EQ(canvas.Pixel(2, 0), clWhite);

    TBitmap f = LetterF(pf8bit);
    canvas.CopyRect(-1, 1, f, {0, 0, 6, 5});  // clipped left and bottom
    EXPECT_EQ(canvas.Pixel(0, 1), Red);      // f(1,0)
    EXPECT_EQ(canvas.Pixel(0, 2), Blue);     // f(1,1)
    EXPECT_EQ(canvas.Pixel(3, 2), Blue);     // f(4,1)
    EXPECT_EQ(canvas.Pixel(3, 0), clWhite);

    TBitmap indexed = LetterF(pf8bit), target;
    target.SetSize(6, 5);
    target.SetPixelFormat(pf8bit);
    target.SetPalette(indexed.Palette());
    target.CopyRect(0, 0, indexed, {0, 0, 6, 5});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(target.ScanLine(y)[x], indexed.ScanLine(y)[x]);
}

TEST(Bitmap, HugeHeaderFailsWithoutAllocating) {
    TMemoryStream m;
    LetterF(pf8bit).SaveToStream(m);
    std::vector<uint8_t> d = m.Bytes();
    const int32_t big = 1 << 30;
    std::memcpy(d.data() + 18, &big, 4);
    std::memcpy(d.data() + 22, &big, 4);
    TMemoryStream s;
    s.WriteBuffer(d.data(), d.size());
    s.SetPosition(0);
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic);
    EXPECT_THROW(b.SetSize(1 << 20, 1 << 20), EOutOfMemory);
}
