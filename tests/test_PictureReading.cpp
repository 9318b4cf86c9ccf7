// The picture readers: PNGs as our writer, libspng and Qt write them, compared with
// QImage's reading (libpng); APNGs composed as Pillow composes them; GIFs written by
// giflib's encoder against compositions worked out by hand; BMPs through our bitmap; and
// broken files of each format failing with their fault.
#include <QImage>
#include <spng.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PictureSamples.h"
#include "PngTesting.h"
#include "export/ApngWriting.h"
#include "export/PngWriting.h"
#include "formats/PictureReading.h"
#include "formats/PngReading.h"
#include "platform/Bitmap.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

using namespace pngtest;
using samples::TBytes;
using ::testing::HasSubstr;
using testing::TTempDir;

// 7 x 5: odd width, and no symmetry that would hide a flipped or shifted row.
constexpr uint32_t W = 7, H = 5;

std::vector<uint8_t> FIndexes() {
    return {1, 1, 1, 1, 0, 0, 3,  //
            1, 0, 0, 0, 0, 0, 0,  //
            1, 1, 1, 0, 0, 2, 0,  //
            1, 0, 0, 0, 0, 0, 0,  //
            1, 0, 0, 0, 0, 0, 0};
}

std::vector<uint8_t> ColourBytes(bool Alpha) {
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            bytes.insert(bytes.end(), {uint8_t(30 * x + 5), uint8_t(200 - 40 * y), uint8_t(17 * (x + y) + 1)});
            if (Alpha) bytes.push_back(uint8_t((x * 5 + y) * 255 / 34));
        }
    return bytes;
}

std::vector<TRGBQuad> Palette(size_t Entries) {
    std::vector<TRGBQuad> palette;
    for (size_t i = 0; i < Entries; ++i) palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0});
    return palette;
}

TPngImage Indexed(size_t Entries, std::optional<uint8_t> Transparent) {
    TPngImage image = ImageOf(W, H, TPngLayout::Indexed, FIndexes());
    image.Palette = Palette(Entries);
    image.TransparentIndex = Transparent;
    return image;
}

TBytes Bytes(const TMemoryStream& Stream) { return {Stream.View().begin(), Stream.View().end()}; }

void ExpectSame(const TPngImage& Got, const TPngImage& Want) {
    EXPECT_EQ(Got.Width, Want.Width);
    EXPECT_EQ(Got.Height, Want.Height);
    EXPECT_EQ(Got.Layout, Want.Layout);
    EXPECT_EQ(Got.Palette, Want.Palette);
    EXPECT_EQ(Got.TransparentIndex, Want.TransparentIndex);
    EXPECT_TRUE(std::equal(Got.Pixels.begin(), Got.Pixels.end(), Want.Pixels.begin(), Want.Pixels.end()));
}

// Every pixel as shown: 0xAARRGGBB, and 0 where fully transparent.
std::vector<uint32_t> Shown(const TPngImage& Image) {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < Image.Height; ++y)
        for (uint32_t x = 0; x < Image.Width; ++x) {
            const uint8_t* p = Image.Row(y) + x * PngPixelBytes(Image.Layout);
            uint32_t argb = 0;
            if (Image.Layout == TPngLayout::Indexed) {
                const TRGBQuad q = Image.Palette.at(*p);
                argb = Image.TransparentIndex == *p ? 0 : 0xFF000000 | uint32_t(q.Red) << 16 | q.Green << 8 | q.Blue;
            } else {
                const uint32_t alpha = Image.Layout == TPngLayout::RGBA ? p[3] : 255;
                argb = alpha == 0 ? 0 : alpha << 24 | uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
            }
            pixels.push_back(argb);
        }
    return pixels;
}

std::vector<uint32_t> Shown(const QImage& Image) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb p = Image.pixel(x, y);
            pixels.push_back(qAlpha(p) == 0 ? 0 : p);
        }
    return pixels;
}

// ---- PNG ----

TEST(ReadPng, EveryLayoutOurWriterWritesComesBackExactly) {
    const struct {
        const char* Name;
        TPngImage Image;
    } cases[] = {
        {"palette of 4", Indexed(4, std::nullopt)},
        {"palette with a transparent entry", Indexed(5, 2)},
        {"palette of 256, transparent last", Indexed(256, 255)},
        {"RGB", ImageOf(W, H, TPngLayout::RGB, ColourBytes(false))},
        {"RGBA", ImageOf(W, H, TPngLayout::RGBA, ColourBytes(true))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream png;
        WritePng(png, c.Image);
        const std::vector<TPictureFrame> frames = ReadPicture(Bytes(png));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].DelayMs, 0u);
        ExpectSame(frames[0].Image, c.Image);
    }
}

// A PNG written by libspng from rows in the PNG's own format.
struct TSpngPicture {
    uint32_t Width = W, Height = H;
    uint8_t ColourType = SPNG_COLOR_TYPE_INDEXED;
    uint8_t Depth = 8;
    bool Interlaced = false;
    std::vector<uint8_t> Rows;  // packed as the PNG stores them, without filter bytes
    size_t PaletteEntries = 0;
    std::vector<uint8_t> Alpha;  // tRNS of a palette
    bool ColourKey = false;      // tRNS of grey or colour: the first pixel's value
};

TBytes SpngPng(const TSpngPicture& P) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{P.Width, P.Height, P.Depth, P.ColourType, 0, 0, uint8_t(P.Interlaced)};
    EXPECT_EQ(spng_set_ihdr(ctx, &header), 0);
    if (P.PaletteEntries) {
        spng_plte palette{};
        palette.n_entries = uint32_t(P.PaletteEntries);
        for (size_t i = 0; i < P.PaletteEntries; ++i) palette.entries[i] = {uint8_t(i * 50), uint8_t(255 - i), 9, 255};
        EXPECT_EQ(spng_set_plte(ctx, &palette), 0);
    }
    spng_trns transparency{};
    if (!P.Alpha.empty()) {
        transparency.n_type3_entries = uint32_t(P.Alpha.size());
        std::copy(P.Alpha.begin(), P.Alpha.end(), transparency.type3_alpha);
        EXPECT_EQ(spng_set_trns(ctx, &transparency), 0);
    }
    if (P.ColourKey) {
        transparency.gray = P.Rows[0];
        transparency.red = P.Rows[0], transparency.green = P.Rows[1], transparency.blue = P.Rows[2];
        EXPECT_EQ(spng_set_trns(ctx, &transparency), 0);
    }
    std::vector<uint8_t> rows = P.Rows;
    EXPECT_EQ(spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    size_t size = 0;
    int error = 0;
    auto* data = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
    TBytes png(data, data + size);
    free(data);
    spng_ctx_free(ctx);
    return png;
}

// Bytes of Count rows of Stride bytes, each different.
std::vector<uint8_t> Pattern(size_t Stride, size_t Count = H) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < Stride * Count; ++i) bytes.push_back(uint8_t(i * 37 + i / Stride * 11));
    return bytes;
}

// Whether every channel of A and B, pixels as Shown gives them, lies within Tolerance.
bool Near(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B, int Tolerance) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int(A[i] >> shift & 0xFF) - int(B[i] >> shift & 0xFF)) > Tolerance) return false;
    return true;
}

// Low bit depths, interlacing, grey, 16 bits and every kind of transparency: the layout
// PngReading.h gives each, and the colours libpng (through QImage) shows. 16-bit samples
// are taken to their high byte, where libpng rounds: they may differ by 1.
TEST(ReadPng, OtherPngsInTheirLayoutWithTheColoursLibpngShows) {
    const std::vector<uint8_t> twoBit = Pattern(2);
    const struct {
        const char* Name;
        TSpngPicture Picture;
        TPngLayout Layout;
        std::optional<uint8_t> Transparent;
    } cases[] = {
        {"1-bit palette", {.Depth = 1, .Rows = {0xB5, 0x4E, 0x01, 0xFE, 0x80}, .PaletteEntries = 2},
         TPngLayout::Indexed, std::nullopt},
        {"2-bit palette, interlaced", {.Depth = 2, .Interlaced = true, .Rows = twoBit, .PaletteEntries = 4},
         TPngLayout::Indexed, std::nullopt},
        {"4-bit palette, one transparent entry",
         {.Depth = 4, .Rows = {0x01, 0x23, 0x40, 0x10, 0x32, 0x10, 0x44, 0x44, 0x40, 0x12, 0x34, 0x00, 0x43, 0x21, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00},
          .PaletteEntries = 5, .Alpha = {255, 255, 0}},
         TPngLayout::Indexed, 2},
        {"palette, partly transparent entry", {.Rows = FIndexes(), .PaletteEntries = 4, .Alpha = {255, 128}},
         TPngLayout::RGBA, std::nullopt},
        {"palette, two transparent entries", {.Rows = FIndexes(), .PaletteEntries = 4, .Alpha = {0, 0}},
         TPngLayout::RGBA, std::nullopt},
        {"palette, tRNS all opaque", {.Rows = FIndexes(), .PaletteEntries = 4, .Alpha = {255, 255}},
         TPngLayout::Indexed, std::nullopt},
        {"grey", {.ColourType = SPNG_COLOR_TYPE_GRAYSCALE, .Rows = Pattern(W)}, TPngLayout::RGB, std::nullopt},
        {"grey with a transparent value",
         {.ColourType = SPNG_COLOR_TYPE_GRAYSCALE, .Rows = Pattern(W), .ColourKey = true}, TPngLayout::RGBA,
         std::nullopt},
        {"grey and alpha", {.ColourType = SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, .Rows = Pattern(2 * W)}, TPngLayout::RGBA,
         std::nullopt},
        {"16-bit colour, interlaced",
         {.ColourType = SPNG_COLOR_TYPE_TRUECOLOR, .Depth = 16, .Interlaced = true, .Rows = Pattern(6 * W)},
         TPngLayout::RGB, std::nullopt},
        {"16-bit colour and alpha", {.ColourType = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, .Depth = 16, .Rows = Pattern(8 * W)},
         TPngLayout::RGBA, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes png = SpngPng(c.Picture);
        const TPngImage image = ReadPng(png);
        EXPECT_EQ(image.Layout, c.Layout);
        EXPECT_EQ(image.TransparentIndex, c.Transparent);
        if (c.Layout == TPngLayout::Indexed) {
            EXPECT_EQ(image.Palette.size(), c.Picture.PaletteEntries);
        }
        QImage want;
        ASSERT_TRUE(want.loadFromData(png.data(), int(png.size()), "PNG"));
        EXPECT_TRUE(Near(Shown(image), Shown(want.convertToFormat(QImage::Format_ARGB32)), c.Picture.Depth / 16));
    }
}

// The bytes with the one at At replaced by Value.
TBytes Damaged(TBytes Bytes, size_t At, uint8_t Value) {
    Bytes.at(At) = Value;
    return Bytes;
}

TBytes Cut(TBytes Bytes, size_t Size) {
    Bytes.resize(Size);
    return Bytes;
}

// The file rebuilt from its chunks, Edit given the type and data of each to change
// (the CRCs made anew) or to drop (cleared type).
TBytes Rechunked(const TBytes& Png, const std::function<void(TPngChunkType&, TBytes&)>& Edit) {
    TMemoryStream out;
    out.WriteBuffer(PngSignature, sizeof PngSignature);
    for (const TPngChunk& chunk : PngChunksOf(Png)) {
        TPngChunkType type = chunk.Type;
        TBytes data(chunk.Data.begin(), chunk.Data.end());
        Edit(type, data);
        if (type != TPngChunkType{}) WritePngChunk(out, type, data);
    }
    return Bytes(out);
}

TEST(ReadPng, BrokenFilesFailNamingTheFault) {
    TMemoryStream written;
    WritePng(written, Indexed(4, std::nullopt));
    const TBytes png = Bytes(written);
    // Signature, IHDR (25 bytes), PLTE (12 + 12 bytes), then IDAT.
    const size_t idat = 8 + 25 + 24;
    const struct {
        const char* Name;
        TBytes Bytes;
        const char* Message;
    } cases[] = {
        {"cut in its image data", Cut(png, idat + 12), "PNG chunk cut short at byte 57"},
        {"wrong CRC", Damaged(png, idat - 1, 0x55), "Cannot read the PNG: invalid chunk checksum"},
        {"damaged image data", Damaged(png, idat + 8, 0x55), "Cannot read the PNG: IDAT stream error"},
        {"image data before the palette", Rechunked(png, [](TPngChunkType& Type, TBytes&) {
             if (Type == PLTE) Type = IDAT; else if (Type == IDAT) Type = PLTE;
         }), "Cannot read the PNG: missing PLTE for indexed image"},
        {"index outside the palette", Rechunked(png, [](TPngChunkType& Type, TBytes& Data) {
             if (Type == PLTE) Data.resize(9);
         }), "Cannot read the PNG: pixel index 3 is outside its palette of 3 entries"},
        {"no signature", Cut(Damaged(png, 1, 'Q'), 40),
         "Not a picture that can be read: a PNG, APNG, GIF or BMP file was expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), ReadPicture(c.Bytes));
    }
    const TBytes huge = Rechunked(png, [](TPngChunkType& Type, TBytes& Data) {
        if (Type == IHDR) PutU32BE(Data.data(), 1 << 20), PutU32BE(Data.data() + 4, 1 << 20);
    });
    EXPECT_RAISES(EOutOfMemory, "A PNG picture of 1048576 x 1048576 pixels is too large", ReadPicture(huge));
}

// ---- APNG ----

// Frames of one canvas, each differing from the one before in part of it, as our
// writer stores them (the changed rectangle, blend source, dispose none).
TEST(ReadApng, FramesOurWriterWroteComeBackAsTheyWere) {
    std::vector<TPngImage> indexed(3, Indexed(6, 0)), colour(3, ImageOf(W, H, TPngLayout::RGBA, ColourBytes(true)));
    indexed[1].Row(2)[3] = 5, indexed[1].Row(4)[6] = 4;
    indexed[2].Row(0)[0] = 0;
    colour[1].Row(1)[9] = 0, colour[1].Row(3)[27] = 77;
    colour[2] = colour[0];
    for (const std::vector<TPngImage>* frames : {&indexed, &colour}) {
        TMemoryStream apng;
        TApngWriter writer(apng, 3, 0);
        const TApngDelay delays[] = {{1, 10}, {1, 15}, {3, 0}};
        for (size_t i = 0; i < 3; ++i) writer.AddFrame((*frames)[i], delays[i]);
        writer.Finish();
        const std::vector<TPictureFrame> read = ReadPicture(Bytes(apng));
        ASSERT_EQ(read.size(), 3u);
        const uint32_t delaysMs[] = {100, 67, 30};  // a denominator of 0 counts hundredths
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(read[i].DelayMs, delaysMs[i]);
            ExpectSame(read[i].Image, (*frames)[i]);
        }
    }
}

// A part of the 7 x 5 picture.
TPngImage PartOf(const TPngImage& Picture, uint32_t Left, uint32_t Top, uint32_t Width, uint32_t Height) {
    return CropPngImage(Picture, Left, Top, Width, Height);
}

// Frames blended over the canvas and disposed of in each way: composed as Pillow composes
// them, for a colour animation, and for a palette one with a transparent entry, which
// stays Indexed. Pillow weighs a partly transparent pixel's alpha by itself when it
// blends, so the colour frames hold opaque and transparent pixels only (partly
// transparent ones: below).
TEST(ReadApng, BlendAndDisposeAsPillowComposes) {
    TTempDir dir;
    TPngImage colour = ImageOf(W, H, TPngLayout::RGBA, ColourBytes(true)), opaque = colour;
    for (size_t i = 3; i < colour.Pixels.size(); i += 4) {
        colour.Pixels[i] = colour.Pixels[i] < 128 ? 0 : 255;
        opaque.Pixels[i] = 255;
    }
    const TPngImage indexed = Indexed(4, 0);
    TPngImage other = indexed;
    for (uint8_t& p : other.Pixels) p = uint8_t((p + 2) % 4);
    for (const auto& [name, first, later] : {std::tuple{"RGBA", opaque, colour}, {"palette", indexed, other}}) {
        SCOPED_TRACE(name);
        const std::vector<samples::TApngSampleFrame> frames = {
            {first, 0, 0, 0, 0, 1, 10},
            {PartOf(later, 1, 1, 4, 3), 1, 1, 2, 1, 1, 20},  // over, then back to what was before
            {PartOf(later, 0, 0, 3, 2), 4, 3, 1, 1, 1, 25},  // over, then cleared
            {PartOf(later, 2, 0, 5, 4), 2, 1, 0, 0, 3, 100}, // source, kept
            {PartOf(later, 0, 2, 2, 2), 0, 3, 0, 1, 0, 1},   // over
        };
        for (const bool defaultImage : {false, true}) {
            SCOPED_TRACE(defaultImage ? "with a default image" : "first frame is the picture");
            const TBytes apng = samples::WriteApngSample(W, H, frames, defaultImage);
            const std::vector<TPictureFrame> read = ReadPicture(apng);
            const fs::path file = dir.Path / "sample.png";
            rw::SaveFile(file.string(), apng);
            const TPillowFile pillow = ReadWithPillow(file);
            ASSERT_EQ(read.size(), frames.size());
            // Pillow gives the default image as a frame of its own, before the animation.
            ASSERT_EQ(pillow.Frames.size(), frames.size() + defaultImage);
            const uint32_t delays[] = {100, 50, 40, 30, 0};
            for (size_t i = 0; i < read.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(read[i].DelayMs, delays[i]);
                EXPECT_EQ(read[i].Image.Layout, first.Layout);
                EXPECT_EQ(read[i].Image.Palette, first.Palette);
                const TPillowFrame& want = pillow.Frames[i + defaultImage];
                TPngImage shown;
                if (want.Mode == "P") {
                    shown = ImageOf(W, H, TPngLayout::Indexed, want.Pixels);
                    for (const TColor c : want.Palette) shown.Palette.push_back(ColorToQuad(c));
                    if (want.Transparency >= 0) shown.TransparentIndex = uint8_t(want.Transparency);
                } else {
                    ASSERT_EQ(want.Mode, "RGBA");
                    shown = ImageOf(W, H, TPngLayout::RGBA, want.Pixels);
                }
                EXPECT_EQ(Shown(read[i].Image), Shown(shown));
            }
        }
    }
}

// A partly transparent pixel over another: straight alpha, each colour weighed by its
// alpha and the part of it the one above lets through.
TEST(ReadApng, BlendOverWeighsStraightAlpha) {
    const TPngImage under = ImageOf(1, 1, TPngLayout::RGBA, {200, 100, 0, 128});
    const TPngImage over = ImageOf(1, 1, TPngLayout::RGBA, {0, 0, 255, 64});
    const std::vector<TPictureFrame> read =
        ReadPicture(samples::WriteApngSample(1, 1, {{under}, {over, 0, 0, 0, 1}}));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(read[1].Image.Pixels.begin(), read[1].Image.Pixels.end()),
              (std::vector<uint8_t>{120, 60, 102, 160}));
}

// The file rebuilt with the Nth chunk of Type edited.
TBytes WithChunk(const TBytes& Png, TPngChunkType Type, int N, const std::function<void(TBytes&)>& Edit) {
    int seen = 0;
    return Rechunked(Png, [&](TPngChunkType& T, TBytes& Data) {
        if (T == Type && seen++ == N) Edit(Data);
    });
}

TEST(ReadApng, BrokenAnimationsFailNamingTheFault) {
    const TPngImage indexed = Indexed(4, 0);
    const TBytes apng = samples::WriteApngSample(
        W, H, {{indexed}, {PartOf(indexed, 1, 1, 2, 2), 1, 1, 2, 1}, {PartOf(indexed, 0, 0, 7, 1), 0, 4, 1, 0}});
    const struct {
        const char* Name;
        TBytes Bytes;
        const char* Message;
    } cases[] = {
        {"sequence out of order", WithChunk(apng, fdAT, 0, [](TBytes& D) { PutU32BE(D.data(), 7); }),
         "Cannot read the APNG: its fdAT chunk has sequence number 7 where 2 was due"},
        {"frame past the canvas's right edge", WithChunk(apng, fcTL, 1, [](TBytes& D) { PutU32BE(D.data() + 12, 6); }),
         "Cannot read the APNG: frame 1 (2 x 2 at 6, 1) does not lie inside the canvas"},
        {"first frame smaller than the canvas", WithChunk(apng, fcTL, 0, [](TBytes& D) { PutU32BE(D.data() + 4, 6); }),
         "Cannot read the APNG: frame 0 does not cover the canvas"},
        {"fewer frames than announced", WithChunk(apng, acTL, 0, [](TBytes& D) { PutU32BE(D.data(), 4); }),
         "Cannot read the APNG: it holds 3 frames, not the 4 it announces"},
        {"more frames than announced", WithChunk(apng, acTL, 0, [](TBytes& D) { PutU32BE(D.data(), 2); }),
         "Cannot read the APNG: it holds more frames than the 2 it announces"},
        {"undefined dispose operation", WithChunk(apng, fcTL, 2, [](TBytes& D) { D[24] = 3; }),
         "Cannot read the APNG: frame 2 has dispose operation 3 and blend operation 0 (0 to 2 and 0 to 1 are "
         "defined)"},
        {"frame without data", Rechunked(apng, [n = 0](TPngChunkType& T, TBytes&) mutable {
             if (T == fdAT && n++ == 1) T = {};
         }), "Cannot read the APNG: frame 2 has no image data"},
        {"empty frame data", WithChunk(apng, fdAT, 1, [](TBytes& D) { D.resize(4); }),
         "Cannot read frame 2 of the APNG: "},
        {"damaged frame data", WithChunk(apng, fdAT, 1, [](TBytes& D) { D[6] ^= 0xFF; }),
         "Cannot read frame 2 of the APNG: "},
        {"wrong CRC", Damaged(apng, apng.size() - 20, 0x5A), "Cannot read the APNG: the CRC of its "},
        {"cut", Cut(apng, apng.size() - 20), "PNG chunk cut short at byte "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), ReadPicture(c.Bytes));
    }
    const TBytes many = WithChunk(apng, acTL, 0, [](TBytes& D) { PutU32BE(D.data(), 70000); });
    EXPECT_RAISES(EOutOfMemory, "An APNG of 70000 frames has too many (at most 65535)", ReadPicture(many));
    const TBytes large = WithChunk(WithChunk(apng, IHDR, 0, [](TBytes& D) { PutU32BE(D.data() + 4, 4000000); }), acTL,
                                   0, [](TBytes& D) { PutU32BE(D.data(), 10); });
    EXPECT_RAISES(EOutOfMemory, "An APNG of 10 frames of 7 x 4000000 pixels is too large", ReadPicture(large));
}

// ---- GIF ----

const std::vector<TColor> Global = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

TPngImage IndexedFrame(uint32_t Width, uint32_t Height, const std::vector<uint8_t>& Pixels,
                       std::optional<uint8_t> Transparent, const std::vector<TColor>& Colours = Global) {
    TPngImage image = ImageOf(Width, Height, TPngLayout::Indexed, Pixels);
    for (const TColor c : Colours) image.Palette.push_back(ColorToQuad(c));
    image.TransparentIndex = Transparent;
    return image;
}

// Pixels 0xRRGGBB opaque, or 0 transparent.
TPngImage RgbaFrame(uint32_t Width, uint32_t Height, const std::vector<uint32_t>& Pixels) {
    std::vector<uint8_t> bytes;
    for (const uint32_t p : Pixels)
        bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p == 0 ? 0 : 255)});
    return ImageOf(Width, Height, TPngLayout::RGBA, bytes);
}

// Each animation's frames as a player shows them, worked out by hand.
TEST(ReadGif, FramesComposedByTheirDisposalMethods) {
    constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Yellow = 0xFFFF00;
    std::vector<uint8_t> interlaced;
    for (uint8_t y = 0; y < 10; ++y) interlaced.insert(interlaced.end(), {uint8_t(y % 4), uint8_t((y + 1) % 4)});
    const struct {
        const char* Name;
        TBytes Gif;
        std::vector<TPngImage> Frames;
        std::vector<uint32_t> DelaysMs;
    } cases[] = {
        {"still", samples::WriteGifSample(3, 2, Global, {{.Width = 3, .Height = 2, .Pixels = {1, 2, 3, 0, 0, 1},
                                                           .DelayCs = 4}}),
         {IndexedFrame(3, 2, {1, 2, 3, 0, 0, 1}, std::nullopt)}, {40}},
        // The first frame keeps clear of the transparent entry, which later frames have.
        {"kept, back to the previous, cleared, and drawn over",
         samples::WriteGifSample(3, 2, Global,
                                 {{.Width = 3, .Height = 2, .Pixels = {1, 2, 3, 1, 2, 3}, .Control = false},
                                  {.Left = 1, .Width = 2, .Height = 2, .Pixels = {3, 0, 0, 1}, .Transparent = 0,
                                   .Disposal = 3, .DelayCs = 5},
                                  {.Top = 1, .Pixels = {2}, .Transparent = 0, .Disposal = 2},
                                  {.Left = 2, .Height = 2, .Pixels = {0, 1}, .Transparent = 0, .DelayCs = 7}}),
         {IndexedFrame(3, 2, {1, 2, 3, 1, 2, 3}, 0), IndexedFrame(3, 2, {1, 3, 3, 1, 2, 1}, 0),
          IndexedFrame(3, 2, {1, 2, 3, 2, 2, 3}, 0), IndexedFrame(3, 2, {1, 2, 3, 0, 2, 1}, 0)},
         {0, 50, 0, 70}},
        {"a local table equal to the global one",
         samples::WriteGifSample(2, 1, Global, {{.Width = 2, .Pixels = {3, 2}, .Local = Global}}),
         {IndexedFrame(2, 1, {3, 2}, std::nullopt)}, {0}},
        {"interlaced", samples::WriteGifSample(2, 10, Global, {{.Width = 2, .Height = 10, .Pixels = interlaced,
                                                                .Interlace = true}}),
         {IndexedFrame(2, 10, interlaced, std::nullopt)}, {0}},
        {"cut at the screen's edge",
         samples::WriteGifSample(3, 2, Global, {{.Left = 2, .Top = 1, .Width = 2, .Height = 2, .Pixels = {1, 2, 3, 0},
                                                 .Transparent = 0}}),
         {IndexedFrame(3, 2, {0, 0, 0, 0, 0, 1}, 0)}, {0}},
        {"a local table of other colours",
         samples::WriteGifSample(3, 1, Global, {{.Width = 3, .Pixels = {1, 2, 3}},
                                                {.Pixels = {1}, .Local = {RGB(255, 255, 255), RGB(255, 255, 0)}}}),
         {RgbaFrame(3, 1, {Red, Green, Blue}), RgbaFrame(3, 1, {Yellow, Green, Blue})}, {0, 0}},
        {"no transparent entry for the screen the first frame leaves",
         samples::WriteGifSample(3, 1, Global, {{.Left = 1, .Width = 2, .Pixels = {1, 2}}}),
         {RgbaFrame(3, 1, {0, Red, Green})}, {0}},
        {"no transparent entry for a cleared frame",
         samples::WriteGifSample(2, 1, Global, {{.Width = 2, .Pixels = {1, 2}}, {.Pixels = {3}, .Disposal = 2},
                                                {.Left = 1, .Pixels = {1}}}),
         {RgbaFrame(2, 1, {Red, Green}), RgbaFrame(2, 1, {Blue, Green}), RgbaFrame(2, 1, {0, Red})}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TPictureFrame> read = ReadPicture(c.Gif);
        ASSERT_EQ(read.size(), c.Frames.size());
        for (size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSame(read[i].Image, c.Frames[i]);
            EXPECT_EQ(read[i].DelayMs, c.DelaysMs[i]);
        }
    }
}

TEST(ReadGif, BrokenFilesFailNamingTheFault) {
    using F = samples::TGifSampleFrame;
    const TBytes gif = samples::WriteGifSample(3, 2, Global, {{.Width = 3, .Height = 2, .Pixels = {1, 2, 3, 0, 0, 1}}});
    // A 1 x 1 screen without a global table; one frame whose image data, in 2-bit codes
    // (clear, 3, end), names entry 3; with or without a local table of 2 entries.
    auto handMade = [](bool LocalTable) {
        TBytes bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0};
        bytes.push_back(LocalTable ? 0x80 : 0);
        if (LocalTable) bytes.insert(bytes.end(), {0, 0, 0, 255, 255, 255});
        bytes.insert(bytes.end(), {2, 2, 0x5C, 0x01, 0, 0x3B});
        return bytes;
    };
    const std::vector<F> tiny(68, F{.Pixels = {1}});
    TBytes control = gif;
    const uint8_t introducer[] = {0x21, 0xF9, 4};
    std::search(control.begin(), control.end(), std::begin(introducer), std::end(introducer))[2] = 3;
    const struct {
        const char* Name;
        TBytes Bytes;
        const char* Message;
    } cases[] = {
        {"cut", Cut(gif, gif.size() - 4), "Cannot read the GIF: "},
        {"pixel outside its table", handMade(true),
         "Cannot read the GIF: frame 0 has pixel value 3 outside its colour table of 2 entries"},
        {"no colour table", handMade(false), "Cannot read the GIF: frame 0 has no colour table"},
        {"graphic control block of 3 bytes", control,
         "Cannot read the GIF: the graphic control block before frame 0 has 3 bytes, not 4"},
        {"no frame", samples::WriteGifSample(3, 2, Global, {}), "Cannot read the GIF: it holds no frame"},
        {"empty screen", samples::WriteGifSample(0, 2, Global, {{.Pixels = {1}}}),
         "Cannot read the GIF: its screen is 0 x 2 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), ReadPicture(c.Bytes));
    }
    EXPECT_RAISES(EOutOfMemory, "A GIF of 65535 x 65535 pixels is too large",
                  ReadPicture(samples::WriteGifSample(65535, 65535, Global, {{.Pixels = {1}}})));
    EXPECT_RAISES(EOutOfMemory, "A GIF of 68 frames of 1000 x 1000 pixels is too large",
                  ReadPicture(samples::WriteGifSample(1000, 1000, Global, tiny)));
}

// A frame's rows below the screen are never drawn, so they are passed over undecoded:
// there a pixel value outside the colour table goes unseen, and the next frame still
// reads from where the frame's data ends. Interlaced, the rows up to the last one on the
// screen in the order of the passes are decoded, and only those after it are passed over.
TEST(ReadGif, RowsBelowTheScreenAreNotDecoded) {
    using F = samples::TGifSampleFrame;
    const std::vector<TColor> two = {RGB(255, 255, 255), RGB(255, 255, 0)};
    // Rows 0 and 1 show 1 0 1 and 0 1 0; the others below hold value 3 where Outside says.
    auto tall = [&](bool Interlace, const std::function<bool(int)>& Outside) {
        TBytes pixels = {1, 0, 1, 0, 1, 0};
        for (int y = 2; y < 16; ++y) pixels.insert(pixels.end(), 3, Outside(y) ? 3 : 1);
        return F{.Width = 3, .Height = 16, .Pixels = pixels, .Local = two, .Interlace = Interlace};
    };
    const F next{.Left = 1, .Pixels = {2}};
    const struct {
        const char* Name;
        F Frame;
    } cases[] = {
        {"rows in order", tall(false, [](int) { return true; })},
        // Pass 4 holds the odd rows: 1 on the screen, then 3, 5 ... below it.
        {"interlaced", tall(true, [](int Y) { return Y % 2 == 1; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TPictureFrame> read = ReadPicture(samples::WriteGifSample(3, 2, Global, {c.Frame, next}));
        ASSERT_EQ(read.size(), 2u);
        const uint32_t White = 0xFFFFFF, Yellow = 0xFFFF00, Green = 0x00FF00;
        ExpectSame(read[0].Image, RgbaFrame(3, 2, {Yellow, White, Yellow, White, Yellow, White}));
        ExpectSame(read[1].Image, RgbaFrame(3, 2, {Yellow, Green, Yellow, White, Yellow, White}));
    }
    const F interlacedAbove = tall(true, [](int Y) { return Y == 8; });  // pass 1, before row 1
    EXPECT_RAISES(EFormatError, HasSubstr("frame 0 has pixel value 3 outside its colour table of 2 entries"),
                  ReadPicture(samples::WriteGifSample(3, 2, Global, {interlacedAbove})));
}

// Rows beside the screen must still be decoded: frames reaching far past it are refused
// once decoding them would take more pixels than the composed frames may hold.
TEST(ReadGif, DecodingPastTheScreenIsBounded) {
    const int wide = 65535, rows = int(MaxAnimationPixels / wide) + 1;
    const samples::TGifSampleFrame frame{.Width = wide, .Height = rows, .Pixels = TBytes(size_t(wide) * rows, 1)};
    EXPECT_RAISES(EFormatError,
                  "Cannot read the GIF: frame 0 reaches so far past the screen that decoding it passes the "
                  "67108864 pixels all frames together may take",
                  ReadPicture(samples::WriteGifSample(1, rows, Global, {frame})));
}

// ---- the largest picture the caller can use ----

// Each reader refuses a picture past the caller's limit from its size alone, and by
// default one larger than an animation may be: a PNG announcing 16384 x 16384 pixels in
// a few bytes is refused before anything is decoded.
TEST(ReadPicture, APictureLargerThanTheCallerCanUseIsRefused) {
    TMemoryStream png, apng;
    WritePng(png, Indexed(4, std::nullopt));
    const TPngImage rgba = ImageOf(W, H, TPngLayout::RGBA, ColourBytes(true));
    const TBytes animation = samples::WriteApngSample(W, H, {{.Part = rgba}, {.Part = rgba}});
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetSize(int(W), int(H));
    TMemoryStream bmp;
    bitmap.SaveToStream(bmp);
    const struct {
        const char* What;
        TBytes Bytes;
    } cases[] = {
        {"A PNG picture", Bytes(png)},
        {"An APNG", animation},
        {"A GIF", samples::WriteGifSample(int(W), int(H), Global, {{.Width = int(W), .Height = int(H),
                                                                   .Pixels = FIndexes()}})},
        {"A BMP picture", Bytes(bmp)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ReadPicture(c.Bytes, W * H).front().Image.Width, W);
        EXPECT_RAISES(EOutOfMemory, std::string(c.What) + " of 7 x 5 pixels is too large",
                      ReadPicture(c.Bytes, W * H - 1));
    }
    const TBytes announcing = Rechunked(Bytes(png), [](TPngChunkType& Type, TBytes& Data) {
        if (Type == IHDR) PutU32BE(Data.data(), 16384), PutU32BE(Data.data() + 4, 16384);
    });
    EXPECT_RAISES(EOutOfMemory, "A PNG picture of 16384 x 16384 pixels is too large", ReadPicture(announcing));
}

// ---- BMP, and files by name ----

TEST(ReadBmp, PaletteDepthsKeepTheirIndexesColourDepthsTheirColours) {
    const struct {
        TPixelFormat Format;
        TPngLayout Layout;
        bool Alpha;
    } cases[] = {
        {pf1bit, TPngLayout::Indexed, false}, {pf4bit, TPngLayout::Indexed, false},
        {pf8bit, TPngLayout::Indexed, false}, {pf24bit, TPngLayout::RGB, false},
        {pf32bit, TPngLayout::RGB, false},    {pf32bit, TPngLayout::RGBA, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Format));
        TBitmap bitmap;
        bitmap.SetPixelFormat(c.Format);
        bitmap.SetSize(int(W), int(H));
        const std::vector<uint8_t> f = FIndexes();
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x) {
                const uint32_t index = f[y * W + x] & (c.Format == pf1bit ? 1 : 3);
                bitmap.ScanLine(int(y))[x] = bitmap.IsPaletted() ? index
                                             : index * 0x305070 | (c.Alpha ? uint32_t(40 * x) << 24 : 0);
            }
        TMemoryStream bmp;
        bitmap.SaveToStream(bmp);
        const std::vector<TPictureFrame> read = ReadPicture(Bytes(bmp));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].Image.Layout, c.Layout);
        TBitmap want = bitmap;
        if (c.Layout == TPngLayout::RGB) want.SetPixelFormat(pf24bit);
        ExpectSame(read[0].Image, PngImageOf(want));
    }
    EXPECT_RAISES(EFormatError, "Cannot read the BMP: Bitmap image is not valid",
                  ReadPicture(TBytes{'B', 'M', 1, 2, 3}));
}

TEST(ReadPicture, FilesByName) {
    TTempDir dir;
    const fs::path file = dir.Path / "still.gif";
    rw::SaveFile(file.string(), samples::WriteGifSample(2, 1, Global, {{.Width = 2, .Pixels = {3, 2}}}));
    const std::vector<TPictureFrame> read = ReadPicture(file.string());
    ASSERT_EQ(read.size(), 1u);
    ExpectSame(read[0].Image, IndexedFrame(2, 1, {3, 2}, std::nullopt));
    EXPECT_RAISES(EFOpenError, HasSubstr("missing.png"), ReadPicture((dir.Path / "missing.png").string()));
    const fs::path text = dir.Path / "notes.txt";
    rw::SaveFile(text.string(), {'h', 'i'});
    EXPECT_RAISES(EFormatError, "Not a picture that can be read: a PNG, APNG, GIF or BMP file was expected",
                  ReadPicture(text.string()));
}

}  // namespace
}  // namespace kadrograf
