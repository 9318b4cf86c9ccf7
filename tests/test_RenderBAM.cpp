/*
 * Builds small BAMs in memory, writes them to bytes, parses those bytes back as a TBAMImage and
 * renders single frames into a memory stream, which QImage then reads as a BMP. TFixture holds
 * that chain, from description to stream to image to output, and most tests go through its Render.
 * Every palette entry has its own colour, so IndexesOf can turn a rendered picture back into
 * palette indexes and compare it with the bytes a test put in. The tests cover decoding, placing
 * on the cycle's canvas, clipping, cut-off data, refused input and a BAM inside an archive.
 */
#include "formats/RenderBAM.h"

#include <gtest/gtest.h>

#include <string>

#include "FormatsTesting.h"
#include "Raises.h"
#include "TempDir.h"
#include "formats/FileBIFF.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

using testing::ColorAt;
using testing::PaletteColor;
using testing::ReadBmp;
using testing::StreamOf;

// In compressed data a byte of this value starts a run and the next byte is its count, n standing
// for n + 1 pixels. In raw data it is an ordinary index.
constexpr uint8_t R = 200;  // the RleIndex of these tests
// Must not occur in DistinctPalette, or canvas fill could pass for a frame pixel. There two
// channels of each entry add up to 255, and no two of 1, 2 and 250 do.
constexpr TColor Fill = RGB(1, 2, 250);

// A palette in which every index has its own colour.
rw::Palette DistinctPalette() {
    rw::Palette pal{};
    // The first channel alone keeps the entries distinct; i * 7 wraps at 256, so entry 100 gets
    // 188 there.
    for (int i = 0; i < 256; ++i) rw::SetColor(pal, uint8_t(i), uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    return pal;
}

// A BAM and its bytes in a stream, rendered frame by frame.
struct TFixture {
    // The stream is written from the member Bam, not from the parameter, which has been moved from
    // by then.
    explicit TFixture(rw::Bam Bam_) : Bam(std::move(Bam_)), Src(StreamOf(rw::WriteBam(Bam))), Image(Src, 0) {}
    // Takes the file's bytes apart from the description, so a test can alter them and still have
    // the palette to compare with.
    explicit TFixture(rw::Bam Bam_, const rw::Bytes& Bytes) : Bam(std::move(Bam_)), Src(StreamOf(Bytes)), Image(Src, 0) {}

    // Can be called again and again: the output is cleared first. It expects success, so tests of
    // refused or empty frames call RenderBAMFrame themselves. The renderer must leave the output
    // at position 0, ready to be read.
    QImage Render(int32_t Frame, int32_t Cycle, TColor FillColor = Fill) {
        Dest.Clear();
        EXPECT_TRUE(RenderBAMFrame(Image, Src, Dest, Frame, Cycle, 0, FillColor));
        EXPECT_EQ(Dest.Position(), 0);
        return ReadBmp(Dest);
    }

    // The order of these fields matters: members are initialised as declared, Src is made from Bam
    // and Image is parsed from Src.
    rw::Bam Bam;
    TMemoryStream Src;
    TBAMImage Image;
    TMemoryStream Dest;
};

// One frame in one cycle: the canvas is the frame.
rw::Bam OneFrame(rw::BamFrame Frame) {
    rw::Bam bam;
    bam.RleIndex = R;
    bam.Pal = DistinctPalette();
    bam.Frames = {std::move(Frame)};
    bam.Cycles = {{.Frames = {0}}};
    return bam;
}

// The picture's pixels as palette indexes of the fixture's palette, top row first.
rw::Bytes IndexesOf(const QImage& Picture, const rw::Palette& Pal) {
    // Looks for the first entry of equal colour, so it needs a palette without duplicates. A
    // colour not in the palette, such as the fill, records a failure and adds 0, which keeps the
    // result as long as the picture.
    rw::Bytes out;
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x) {
            const TColor c = ColorAt(Picture, x, y);
            int i = 0;
            while (i < 256 && PaletteColor(Pal, uint8_t(i)) != c) ++i;
            if (i == 256) ADD_FAILURE() << "colour " << std::hex << c << " at " << std::dec << x << ", " << y;
            out.push_back(uint8_t(i));
        }
    return out;
}

TEST(RenderBAM, DecodesFrameData) {
    // Data is what the file stores and Pixels what must come out. In "run cut at w x h", 5 is one
    // pixel and R, 9 a run of ten, of which the 2 x 2 frame has room for three. In "run across a
    // row end", R, 3 gives four pixels: three fill the first row and the fourth starts the second.
    const struct {
        const char* Name;
        uint16_t Width, Height;
        bool Compressed;
        rw::Bytes Data, Pixels;
    } cases[] = {
        {"literal", 1, 1, true, {5}, {5}},
        {"run of 1", 1, 1, true, {R, 0}, {R}},
        {"run of 256", 16, 16, true, {R, 255}, rw::Bytes(256, R)},
        {"run cut at w x h", 2, 2, true, {5, R, 9}, {5, R, R, R}},
        {"run across a row end", 3, 2, true, {R, 3, 7, 8}, {R, R, R, R, 7, 8}},
        // Odd width and no symmetry: a mirrored or upside-down picture shows.
        {"upright", 5, 3, true, {1, 2, 3, 4, 5, R, 1, 9, 9, 9, 6, 7, 8, R, 1}, {1, 2, 3, 4, 5, R, R, 9, 9, 9, 6, 7, 8, R, R}},
        {"raw with RleIndex", 3, 2, false, {R, 3, 4, 5, R, 0}, {R, 3, 4, 5, R, 0}},
        {"raw upright", 5, 3, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture f(OneFrame({.Width = c.Width, .Height = c.Height, .Compressed = c.Compressed, .Data = c.Data}));
        const QImage picture = f.Render(0, 0);
        // A picture of the wrong size ends the test here, before its pixels are compared.
        ASSERT_EQ(picture.width(), c.Width);
        ASSERT_EQ(picture.height(), c.Height);
        EXPECT_EQ(IndexesOf(picture, f.Bam.Pal), c.Pixels);
    }
}

TEST(RenderBAM, EncodedPixelsComeBackUnchanged) {
    // Literals, short runs, and a run of 300 that crosses rows and needs two codes.
    rw::Bytes pixels;
    // i % 199 stays below R, so R appears here only at every fourth pixel, as a run of one.
    for (int i = 0; i < 37 * 8; ++i) pixels.push_back(i % 4 == 0 ? R : uint8_t(i % 199));
    // One code covers at most 256 pixels, so 300 split into 256 and 44. The run starts at pixel
    // 296, the start of row 8, and ends 4 pixels into row 16.
    pixels.insert(pixels.end(), 300, R);
    while (pixels.size() < 37 * 19) pixels.push_back(uint8_t(pixels.size() % 97));
    for (bool compressed : {true, false}) {
        TFixture f(OneFrame({.Width = 37, .Height = 19, .Pixels = pixels, .Compressed = compressed}));
        EXPECT_EQ(IndexesOf(f.Render(0, 0), f.Bam.Pal), pixels) << (compressed ? "run-length" : "raw");
    }
}

TEST(RenderBAM, WritesTheCanvasAsAnUprightPadded24BitBmp) {
    TFixture f(OneFrame({.Width = 1, .Height = 1, .Data = rw::Bytes{5}}));
    f.Render(0, 0);
    const uint8_t* bmp = f.Dest.Memory();
    ASSERT_EQ(f.Dest.Size(), 54 + 4);  // headers, one row of 3 bytes and 1 padding byte
    // Offsets into the standard 14-byte file header and the 40-byte info header after it: 28 is
    // the low byte of the bits per pixel, 22 that of the height.
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(bmp[22], 1);             // positive height: bottom row first
    const TRGBQuad five = f.Image.Palette[5];
    // BMP stores a pixel as blue, green, red, and pads each row to a multiple of 4 bytes.
    EXPECT_EQ(std::vector<uint8_t>(bmp + 54, bmp + 58), (std::vector<uint8_t>{five.Blue, five.Green, five.Red, 0}));
}

// Wherever the frame falls, also past the canvas edges (a frame drawn on another cycle's
// canvas), each canvas pixel is the frame's pixel there or the fill: as colours from
// RenderBAMFrame, as indexes from RenderBAMFrameIndexes.
TEST(RenderBAM, DrawsTheFrameClippedToTheCanvasInColoursAndInIndexes) {
    rw::Bam bam;
    bam.RleIndex = R;
    bam.Pal = DistinctPalette();
    rw::Bytes pixels;
    // Every third pixel is R, so the frame has background pixels of its own. In colours they must
    // differ from the fill around the frame; in indexes both are R.
    for (int i = 0; i < 7 * 5; ++i) pixels.push_back(uint8_t(i % 3 == 0 ? R : i));
    bam.Frames = {{.Width = 7, .Height = 5, .CenterX = 3, .CenterY = 2, .Pixels = pixels},
                  {.Width = 2, .Height = 9, .CenterX = -4, .CenterY = 8, .Pixels = rw::Bytes(18, 40)},
                  {.Width = 13, .Height = 3, .CenterX = 20, .CenterY = -3, .Pixels = rw::Bytes(39, R)},
                  {.Width = 1, .Height = 1, .CenterX = 30, .CenterY = 30, .Pixels = {77}},
                  {.Width = 5, .Height = 4, .CenterX = 2, .CenterY = 1, .Pixels = rw::Bytes(20, 9)},
                  {.Width = 3, .Height = 2, .CenterX = 0, .CenterY = 0, .Pixels = {1, 2, 3, 4, 5, 6}},
                  {.Width = 200, .Height = 3, .CenterX = 150, .CenterY = 1}};
    // Rows wide enough to be put many pixels a step, with every index.
    for (int i = 0; i < 600; ++i) bam.Frames[6].Pixels.push_back(uint8_t(i * 7 + i / 200 * 3));
    // The fourth cycle's 5 x 4 canvas cuts the first frame on all four sides.
    bam.Cycles = {{.Frames = {0, 1}}, {.Frames = {2}}, {.Frames = {3, 0}}, {.Frames = {4, 5}}, {.Frames = {6, 0}}};
    // The fixture gets a copy, as bam is still needed below for the expected pixels.
    TFixture f(bam);
    // Pairs every frame with every cycle, including cycles that do not list it.
    for (int32_t c = 0; c < int32_t(bam.Cycles.size()); ++c)
        for (int32_t i = 0; i < int32_t(bam.Frames.size()); ++i) {
            const TBAMCycle& cycle = f.Image.Cycles[size_t(c)];
            const rw::BamFrame& frame = bam.Frames[size_t(i)];
            // The frame's top left corner on the canvas, negative when it starts outside. Frame 0
            // on the fourth cycle gets 2 - 3 = -1 and 1 - 2 = -1, so canvas pixel (0, 0) shows
            // frame pixel (1, 1). Frame 1 there starts at x = 2 + 4 = 6, past the 5-pixel canvas,
            // and leaves nothing but fill.
            const int left = cycle.MaxCenterX - frame.CenterX, top = cycle.MaxCenterY - frame.CenterY;
            const QImage colours = f.Render(i, c);
            TMemoryStream indexDest;
            ASSERT_TRUE(RenderBAMFrameIndexes(f.Image, f.Src, indexDest, i, c, 0));
            const QImage indexes = ReadBmp(indexDest);
            // pixelIndex and color below need a palettised image.
            ASSERT_EQ(indexes.format(), QImage::Format_Indexed8);
            ASSERT_EQ(colours.size(), QSize(cycle.Width, cycle.Height));
            ASSERT_EQ(indexes.size(), colours.size());

            // Mismatches are counted, so a broken pair gives one failure and not one for each
            // pixel.
            int wrong = 0;
            for (int y = 0; y < cycle.Height; ++y)
                for (int x = 0; x < cycle.Width; ++x) {
                    const int fx = x - left, fy = y - top;
                    const bool inside = fx >= 0 && fx < frame.Width && fy >= 0 && fy < frame.Height;
                    // Pixels may be indexed only when inside holds; fx and fy can be negative
                    // otherwise.
                    const uint8_t index = inside ? frame.Pixels[size_t(fy * frame.Width + fx)] : R;
                    wrong += ColorAt(colours, x, y) != (inside ? PaletteColor(bam.Pal, index) : Fill);
                    wrong += indexes.pixelIndex(x, y) != index;
                }
            EXPECT_EQ(wrong, 0) << "frame " << i << " on cycle " << c;
            const QRgb entry = indexes.color(77);  // the BAM's palette is the colour table
            EXPECT_EQ(RGB(uint8_t(qRed(entry)), uint8_t(qGreen(entry)), uint8_t(qBlue(entry))),
                      PaletteColor(bam.Pal, 77));
        }
}

TEST(RenderBAM, PlacesFramesOnTheCycleCanvasByHotSpot) {
    rw::Bam bam;
    bam.RleIndex = R;
    bam.Pal = DistinctPalette();
    bam.Frames = {{.Width = 2, .Height = 2, .CenterX = 20, .CenterY = 80, .Pixels = {1, 2, 3, 4}},
                  {.Width = 1, .Height = 1, .CenterX = 50, .CenterY = 0, .Pixels = {9}}};
    bam.Cycles = {{.Frames = {0, 1}}};
    TFixture f(bam);
    ASSERT_EQ(f.Image.Cycles[0].MaxCenterX, 50);
    ASSERT_EQ(f.Image.Cycles[0].MaxCenterY, 80);

    const QImage first = f.Render(0, 0);
    // Frame 0 starts at x = 50 - 20 = 30 and is 2 wide, hence 32. Frame 1 starts at y = 80 - 0 =
    // 80 and is 1 high, hence 81.
    EXPECT_EQ(first.width(), 32);
    EXPECT_EQ(first.height(), 81);
    EXPECT_EQ(ColorAt(first, 30, 0), PaletteColor(bam.Pal, 1));  // (50 - 20, 80 - 80)
    EXPECT_EQ(ColorAt(first, 31, 1), PaletteColor(bam.Pal, 4));
    EXPECT_EQ(ColorAt(first, 29, 0), Fill);
    EXPECT_EQ(ColorAt(first, 30, 2), Fill);

    const QImage second = f.Render(1, 0);
    // (50 - 50, 80 - 0)
    EXPECT_EQ(ColorAt(second, 0, 80), PaletteColor(bam.Pal, 9));
    EXPECT_EQ(ColorAt(second, 30, 0), Fill);
}

TEST(RenderBAM, BackgroundPixelsTakeThePaletteColourAndTheCanvasTheFill) {
    rw::Bam bam;
    bam.RleIndex = R;
    bam.Pal = DistinctPalette();
    bam.Frames = {{.Width = 2, .Height = 1, .CenterX = 0, .Pixels = {R, 1}},
                  {.Width = 4, .Height = 1, .CenterX = 1, .Pixels = {1, 1, 1, 1}}};
    bam.Cycles = {{.Frames = {0, 1}}};
    TFixture f(bam);
    // The caller rewrites palette entry RleIndex before rendering.
    f.Image.Palette[R] = ColorToQuad(RGB(255, 0, 0));

    const QImage picture = f.Render(0, 0);  // drawn at x = 1 on a 4-pixel canvas
    // Columns 0 and 3 lie outside the 2-pixel frame and take the fill. Column 1 is the frame's own
    // R pixel, which takes the rewritten palette entry, so the renderer must use the image's
    // palette as it stands at the call.
    EXPECT_EQ(ColorAt(picture, 0, 0), Fill);
    EXPECT_EQ(ColorAt(picture, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(ColorAt(picture, 2, 0), PaletteColor(bam.Pal, 1));
    EXPECT_EQ(ColorAt(picture, 3, 0), Fill);
}

// In "after a run's count" the repeated byte is the count 0, which comes out as index 0. In
// "inside a run" the count is missing; with R taken again as the count the run is 201 long and is
// cut at the five pixels left.
TEST(RenderBAM, TruncatedFrameRepeatsItsLastByte) {
    const struct {
        const char* Name;
        bool Compressed;
        rw::Bytes Data, Pixels;
    } cases[] = {
        {"after a literal", true, {5, 6}, {5, 6, 6, 6, 6, 6}},
        {"after a run's count", true, {5, R, 0}, {5, R, 0, 0, 0, 0}},
        {"inside a run", true, {5, R}, {5, R, R, R, R, R}},
        {"raw", false, {5, 6, 7}, {5, 6, 7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The frame's data is the last thing in the file: the file ends with it.
        rw::Bam bam = OneFrame({.Width = 3, .Height = 2, .Compressed = c.Compressed, .Data = c.Data});
        TFixture f(bam, rw::WriteBam(bam));
        EXPECT_EQ(IndexesOf(f.Render(0, 0), bam.Pal), c.Pixels);
    }
}

TEST(RenderBAM, FrameStartingPastTheEndIsDrawnInIndexZero) {
    rw::Bam bam = OneFrame({.Width = 2, .Height = 1, .Pixels = {5, 6}});
    rw::Bytes bytes = rw::WriteBam(bam);
    // Overwrites the data word of frame 0 so that its data would start 100 bytes after the end of
    // the file. No byte of the frame exists to be repeated, so its pixels become 0.
    rw::PutU32(bytes, rw::BamFramesOffset + rw::BamFrameDataWordOffset, uint32_t(bytes.size() + 100));
    TFixture f(bam, bytes);
    EXPECT_EQ(IndexesOf(f.Render(0, 0), bam.Pal), (rw::Bytes{0, 0}));
}

TEST(RenderBAM, ZeroSizedFrameGivesNothing) {
    // Either side being zero is enough: the call returns false and writes nothing to the output.
    for (auto [w, h] : {std::pair<uint16_t, uint16_t>{0, 3}, {3, 0}}) {
        TFixture f(OneFrame({.Width = w, .Height = h, .Data = rw::Bytes{}}));
        EXPECT_FALSE(RenderBAMFrame(f.Image, f.Src, f.Dest, 0, 0, 0, Fill));
        EXPECT_EQ(f.Dest.Size(), 0);
    }
}

TEST(RenderBAM, IndexesOutsideTheTablesAreRefused) {
    TFixture f(OneFrame({.Width = 1, .Height = 1, .Pixels = {1}}));
    // Only frame 0 and cycle 0 exist, so 1 is the first index past each table.
    EXPECT_THROW(RenderBAMFrame(f.Image, f.Src, f.Dest, 1, 0, 0, Fill), EListError);
    EXPECT_THROW(RenderBAMFrame(f.Image, f.Src, f.Dest, -1, 0, 0, Fill), EListError);
    EXPECT_THROW(RenderBAMFrame(f.Image, f.Src, f.Dest, 0, 1, 0, Fill), EListError);
}

TEST(RenderBAM, PicturesTooLargeToHoldAreRefusedByName) {
    // Hot spots far apart make a 30001 x 30001 canvas for two 1 x 1 frames.
    rw::Bam bam;
    bam.Frames = {{.Width = 1, .Height = 1, .Pixels = {1}},
                  {.Width = 1, .Height = 1, .CenterX = -30000, .CenterY = -30000, .Pixels = {1}}};
    bam.Cycles = {{.Frames = {0, 1}}};
    // A frame of 65535 x 65535 whose data is one run.
    bam.Frames.push_back({.Width = 65535, .Height = 65535, .Data = rw::Bytes{0, 255}});
    // This cycle's canvas is just 1 x 1, so in the second case it is the frame's own size that
    // must be refused. In the first case the frame is tiny and only the canvas is too large.
    bam.Cycles.push_back({.Frames = {0}});
    TFixture f(bam);
    const struct { int32_t Frame, Cycle; std::string Message; } cases[] = {
        {0, 0, "A BAM cycle canvas of 30001 x 30001 pixels is too large"},
        {2, 1, "A BAM frame of 65535 x 65535 pixels is too large"},
    };
    for (const auto& c : cases) {
        EXPECT_RAISES(EOutOfMemory, c.Message, RenderBAMFrame(f.Image, f.Src, f.Dest, c.Frame, c.Cycle, 0, Fill));
    }
}

TEST(RenderBAM, RendersFromAnArchiveAtTheEntryOffset) {
    rw::Bam bam = OneFrame({.Width = 3, .Height = 1, .Pixels = {4, R, 6}});
    const testing::TTempDir dir;
    const std::string path = (dir.Path / "render.bif").string();
    // The 33-byte text entry comes first, so the BAM, entry 1, does not start where the archive's
    // data starts.
    rw::SaveFile(path, rw::WriteBif({{rw::ResTypeText, rw::Bytes(33, 1)}, {rw::ResTypeBam, rw::WriteBam(bam)}}));
    TFileBIFF bif(path);
    const int32_t offset = int32_t(bif.Entry(1).Offset);
    // The same offset goes to the parser and to the renderer, since positions inside the BAM count
    // from its own start and not from the archive's.
    const TBAMImage image(*bif.Stream, offset);
    TMemoryStream dest;
    ASSERT_TRUE(RenderBAMFrame(image, *bif.Stream, dest, 0, 0, offset, Fill));
    EXPECT_EQ(IndexesOf(ReadBmp(dest), bam.Pal), (rw::Bytes{4, R, 6}));
}

}  // namespace
}  // namespace kadrograf
