// Animated PNGs read back by Pillow, run as a process: the frames composed as a player
// shows them, their delays, the loop count, the canvas, the palette and the
// transparent index exactly.
#include <string>
#include <vector>

#include "PngTesting.h"
#include "export/ApngWriting.h"
#include "export/PngExports.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

using namespace pngtest;
using testing::TTempDir;

TExportSettings Settings(uint8_t Transparent, uint8_t Loop, int32_t Fps, uint8_t Custom = 0, TColor Colour = 0) {
    TExportSettings s = BuiltInDefaults();
    s.Transparent = Transparent;
    s.Loop = Loop;
    s.FramesPerSecond = Fps;
    s.CustomBackground = Custom;
    s.BackgroundColor = Colour;
    return s;
}

// Each cycle, under the options that decide delays, looping and the background:
// every frame on the cycle's canvas in the BAM's indexes, the palette exactly.
TEST(Apng, CycleFramesDelaysLoopAndPaletteAsTheOptionsSay) {
    TTempDir dir;
    const rw::Bam bam = SampleBam();
    TOpenBam open(bam);
    const TColor custom = RGB(12, 34, 56);
    const struct {
        const char* Name;
        int Cycle;
        TExportSettings Options;
        double DelayMs;
        int Loop;            // Pillow's loop: 0 forever, else the number of plays
        int Transparency;    // -1: none
        TColor Background;   // of entry Back
    } cases[] = {
        {"defaults", 0, BuiltInDefaults(), 1000.0 / 15, 0, Back, BackColor},
        {"once, 10 fps, opaque", 0, Settings(0, 0, 10), 100, 1, -1, BackColor},
        {"custom background", 1, Settings(0, 1, 4, 1, custom), 250, 0, -1, custom},
        {"custom colour ignored when transparent", 4, Settings(1, 1, 15, 1, custom), 1000.0 / 15, 0, Back, BackColor},
        {"rate clamped to 1", 3, Settings(1, 0, 0), 1000, 1, Back, BackColor},
        {"rate clamped to 15", 4, Settings(0, 1, 40), 1000.0 / 15, 0, -1, BackColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = dir.Path / "cycle.png";
        ExportCycleAPNG(open.Source(), c.Cycle, c.Options, file.string());
        const TPillowFile apng = ReadWithPillow(file);
        const TIndexCanvases want = CanvasesOf(bam, c.Cycle);
        EXPECT_EQ(apng.Format, "PNG");
        EXPECT_EQ(apng.Width, want.Width);
        EXPECT_EQ(apng.Height, want.Height);
        EXPECT_EQ(apng.Loop, c.Loop);
        ASSERT_EQ(apng.Frames.size(), want.Frames.size());
        for (size_t i = 0; i < apng.Frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const TPillowFrame& frame = apng.Frames[i];
            EXPECT_EQ(frame.Mode, "P");
            EXPECT_DOUBLE_EQ(frame.DurationMs, c.DelayMs);
            EXPECT_EQ(frame.Transparency, c.Transparency);
            EXPECT_EQ(frame.Palette, ColoursOf(bam.Pal, c.Background));
            EXPECT_EQ(frame.Pixels, want.Frames[i]);
        }
        // A reader without animation shows the first frame as a plain PNG.
        const QImage still = ReadPng(file);
        ASSERT_EQ(still.size(), QSize(want.Width, want.Height));
        EXPECT_EQ(still.pixelIndex(want.HotX, want.HotY), want.Frames[0][size_t(want.HotY * want.Width + want.HotX)]);
    }
    // The BAM's tables are not touched: entry Back keeps the file's colour.
    EXPECT_EQ(QuadToColor(open.Image->Palette[Back]), BackColor);
}

// Second-generation frames: straight alpha kept exactly, also where a frame clears to
// transparent what the one before had opaque, and across a frame that changes nothing.
TEST(Apng, RgbaFramesKeepExactAlpha) {
    TTempDir dir;
    std::vector<std::vector<uint8_t>> frames(4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t colour[4] = {uint8_t(40 * x), uint8_t(90 * y), 77, uint8_t(60 * x + 10 * y)};
            frames[0].insert(frames[0].end(), colour, colour + 4);
        }
    frames[1] = frames[0];
    for (const int at : {6, 7, 11}) frames[1][size_t(4 * at + 3)] = 0;  // cleared: blending would keep them
    frames[1][4 * 13] = 1;
    frames[2] = frames[1];
    frames[3] = frames[0];
    const fs::path file = dir.Path / "v2.png";
    WriteFileAtomic(file.string(), [&](TStream& Stream) {
        TApngWriter apng(Stream, 4, 3);
        for (const std::vector<uint8_t>& pixels : frames) apng.AddFrame(ImageOf(5, 3, TPngLayout::RGBA, pixels), {1, 25});
        apng.Finish();
    });
    const TPillowFile apng = ReadWithPillow(file);
    EXPECT_EQ(apng.Loop, 3);
    ASSERT_EQ(apng.Frames.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(apng.Frames[i].Mode, "RGBA");
        EXPECT_DOUBLE_EQ(apng.Frames[i].DurationMs, 40);
        EXPECT_EQ(apng.Frames[i].Pixels, frames[i]);
    }
}

// The writer holds frames to the first's canvas and to the count it announced.
TEST(Apng, FramesThatDoNotFitTheAnimationAreRefused) {
    TPngImage first = ImageOf(2, 2, TPngLayout::Indexed, {0, 1, 1, 0});
    first.Palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    auto changed = [&](auto Change) {
        TPngImage frame = first;
        Change(frame);
        return frame;
    };
    const struct {
        TPngImage Frame;
        const char* Message;
    } cases[] = {
        {ImageOf(3, 2, TPngLayout::Indexed, {0, 0, 0, 0, 0, 0}), "An APNG frame differs from the first in its size 3 x 2 instead of 2 x 2"},
        {ImageOf(2, 2, TPngLayout::RGB, std::vector<uint8_t>(12)), "An APNG frame differs from the first in its pixel layout"},
        {changed([](TPngImage& f) { f.Palette[1].Red = 0; }), "An APNG frame differs from the first in its palette"},
        {changed([](TPngImage& f) { f.TransparentIndex = 0; }),
         "An APNG frame differs from the first in its transparent index"},
    };
    for (const auto& c : cases) {
        TMemoryStream stream;
        TApngWriter apng(stream, 2, 0);
        apng.AddFrame(first, {});
        EXPECT_RAISES(EInvalidGraphicOperation, c.Message, apng.AddFrame(c.Frame, {}));
        EXPECT_RAISES(EInvalidGraphicOperation, "An APNG of 2 frames was given 1", apng.Finish());
    }
    TMemoryStream stream;
    TApngWriter one(stream, 1, 0);
    one.AddFrame(first, {});
    EXPECT_RAISES(EInvalidGraphicOperation, "An APNG of 1 frames was given more", one.AddFrame(first, {}));
}

// A cycle that cannot be made fails before the target is touched.
TEST(Apng, CycleThatCannotBeMadeLeavesTheExistingFile) {
    TTempDir dir;
    TOpenBam open(SampleBam());
    rw::Bam far;  // two 1 x 1 frames whose hot spots ask for a canvas of 5001 x 5001
    far.Frames.push_back({.Width = 1, .Height = 1, .Pixels = {1}});
    far.Frames.push_back({.Width = 1, .Height = 1, .CenterX = 5000, .CenterY = 5000, .Pixels = {2}});
    far.Cycles.push_back({.Frames = {0, 1}});
    TOpenBam hostile(far);
    const fs::path target = dir.Path / "keep.png";
    std::ofstream(target) << "old";
    int rendered = 0;
    const auto count = [&](int, int) { ++rendered; };
    EXPECT_RAISES(EInvalidGraphicOperation, sNoCycleFrames,
                  ExportCycleAPNG(open.Source(), 2, BuiltInDefaults(), target.string(), count));
    EXPECT_THROW(ExportCycleAPNG(open.Source(), 5, BuiltInDefaults(), target.string(), count), EListError);
    EXPECT_RAISES(EOutOfMemory, "A BAM cycle canvas of 5001 x 5001 pixels is too large",
                  ExportCycleAPNG(hostile.Source(), 0, BuiltInDefaults(), target.string(), count));
    EXPECT_EQ(rendered, 0);
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(EntriesIn(dir.Path), 1u);
}

}  // namespace
}  // namespace kadrograf
