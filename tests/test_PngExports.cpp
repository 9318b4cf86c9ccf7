// The PNG export commands on writer fixtures: a frame and a MOS read back by QImage, a
// big cycle encoded a frame at a time, and failed writes.
#include <gif_lib.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "PngTesting.h"
#include "export/Exports.h"
#include "export/PngExports.h"
#include "export/SpriteSheet.h"
#include "platform/Exceptions.h"
#include "test_GifSupport.h"

namespace kadrograf {
namespace {

using namespace pngtest;
using testing::TTempDir;

// The frame on its cycle canvas: the BAM's palette exactly, its indexes exactly, and
// only the background index transparent (not the twin entry of the same colour).
TEST(PngExports, FrameIsTheCycleCanvasInTheBamsPalette) {
    TTempDir dir;
    const rw::Bam bam = SampleBam();
    TOpenBam open(bam);
    const TColor custom = RGB(200, 100, 0);
    TExportSettings opaque = BuiltInDefaults(), customised = BuiltInDefaults();
    opaque.Transparent = 0;
    customised.Transparent = 0;
    customised.CustomBackground = 1;
    customised.BackgroundColor = custom;
    const struct {
        const char* Name;
        int Cycle, Position;
        TExportSettings Options;
        bool Transparent;
        TColor Background;
    } cases[] = {
        {"transparent", 0, 0, BuiltInDefaults(), true, BackColor},
        {"opaque", 4, 3, opaque, false, BackColor},
        {"custom background", 4, 0, customised, false, custom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = dir.Path / "frame.png";
        ExportFramePNG(open.Source(), c.Cycle, c.Position, c.Options, file.string());
        const QImage read = ReadPng(file);
        const TIndexCanvases want = CanvasesOf(bam, c.Cycle);
        ASSERT_EQ(read.size(), QSize(want.Width, want.Height));
        ASSERT_EQ(read.format(), QImage::Format_Indexed8);
        const std::vector<TColor> colours = ColoursOf(bam.Pal, c.Background);
        ASSERT_EQ(read.colorCount(), 256);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(ColorOf(read.color(i)), colours[size_t(i)]) << i;
            EXPECT_EQ(qAlpha(read.color(i)), c.Transparent && i == Back ? 0 : 255) << i;
        }
        for (int y = 0; y < want.Height; ++y)
            for (int x = 0; x < want.Width; ++x)
                EXPECT_EQ(read.pixelIndex(x, y), want.Frames[size_t(c.Position)][size_t(y * want.Width + x)])
                    << x << "," << y;
    }
    // A frame without pixels is no picture, as for the BMP.
    EXPECT_RAISES(EInvalidGraphicOperation, sNoPicture,
                  ExportFramePNG(open.Source(), 3, 1, BuiltInDefaults(), (dir.Path / "none.png").string()));
    EXPECT_THROW(ExportFramePNG(open.Source(), 0, 2, BuiltInDefaults(), (dir.Path / "none.png").string()), EListError);
    EXPECT_FALSE(fs::exists(dir.Path / "none.png"));
}

// A MOS of few colours is palettised, one of many stays RGB; both keep every colour.
TEST(PngExports, MosIsPalettisedWhenItHasFewColours) {
    TTempDir dir;
    // 70 x 20 in tiles of 8: the last column 6 wide, the last row 4 high. Each tile has
    // a palette of its own; the same 16 colours in all, or a green of its own in each,
    // which makes several hundred.
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many ? "many colours" : "few colours");
        rw::Mos mos{.Width = 70, .Height = 20, .BlockSize = 8};
        for (int i = 0; i < 70 * 20; ++i) mos.Pixels.push_back(uint8_t((i * 5) % 16));
        mos.Palettes.clear();
        for (int t = 0; t < 9 * 3; ++t) {
            rw::Palette pal = rw::GreyPalette();
            for (int k = 0; k < 16; ++k) rw::SetColor(pal, uint8_t(k), uint8_t(15 * k), uint8_t(many ? 9 * t : 0), 7);
            mos.Palettes.push_back(pal);
        }
        const rw::Bytes bytes = rw::WriteMos(mos);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), bytes.size());
        const fs::path file = dir.Path / "mos.png";
        TMOSPicture picture(stream, 0);
        ExportMOSPNG(picture, file.string());
        const QImage read = ReadPng(file);
        ASSERT_EQ(read.size(), QSize(70, 20));
        EXPECT_EQ(read.format() == QImage::Format_Indexed8, !many);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 70; ++x) {
                const rw::Palette& pal = mos.Palettes[size_t(y / 8 * 9 + x / 8)];
                const uint8_t index = mos.Pixels[size_t(y * 70 + x)];
                EXPECT_EQ(ColorOf(read.pixel(x, y)), RGB(pal[4 * index + 2], pal[4 * index + 1], pal[4 * index]))
                    << x << "," << y;
            }
    }
}

// 100 frames of 1024 x 768 (four frames, each listed 25 times): more than a cycle's
// frames held at once could take, but each is encoded and let go in turn.
TEST(PngExports, HundredFramesOf1024x768Export) {
    TTempDir dir;
    rw::Bam bam;
    bam.Pal = SamplePalette();
    for (int f = 0; f < 4; ++f) {
        rw::BamFrame frame{.Width = 1024, .Height = 768};
        frame.Pixels.resize(size_t(1024) * 768);
        for (size_t i = 0; i < frame.Pixels.size(); ++i)
            frame.Pixels[i] = uint8_t((i % 1024 + f * 40) / 64 % 2 ? (i / 1024 / 48 + f) % 5 : 0);
        bam.Frames.push_back(frame);
    }
    for (int i = 0; i < 100; ++i) bam.Cycles.resize(1), bam.Cycles[0].Frames.push_back(uint16_t(i % 4));
    TOpenBam open(bam);

    ExportCycleGIF(open.Source(), 0, BuiltInDefaults(), (dir.Path / "big.gif").string(), TGifColors::OwnPalette);
    const std::string gifBytes = ReadAll(dir.Path / "big.gif");
    const giftest::TGifFile gif = giftest::DecodeGif({gifBytes.begin(), gifBytes.end()});
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->ImageCount, 100);
    EXPECT_EQ(gif->SWidth, 1024);
    EXPECT_EQ(gif->SHeight, 768);

    ExportCycleAPNG(open.Source(), 0, BuiltInDefaults(), (dir.Path / "big.png").string());
    const TPillowFile apng = ReadWithPillow(dir.Path / "big.png", false);
    EXPECT_EQ(apng.Width, 1024);
    EXPECT_EQ(apng.Height, 768);
    ASSERT_EQ(apng.Frames.size(), 100u);
    const TIndexCanvases want = CanvasesOf(bam, 0);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(apng.Frames[i].Crc, crc32(0, want.Frames[i].data(), uInt(want.Frames[i].size()))) << i;
}

// The disk fills up while a new file is written beside the old one: each export raises
// the write error, the old file stays, and no temporary is left; with room again the
// same export succeeds. The sheet's JSON follows its atlas: a disk that holds the atlas
// but not the JSON leaves both old files.
TEST(PngExports, FullDiskKeepsTheExistingFiles) {
    TTempDir dir;
    TOpenBam open(SampleBam());
    rw::Mos mos{.Width = 50, .Height = 40, .BlockSize = 16};
    for (int i = 0; i < 50 * 40; ++i) mos.Pixels.push_back(uint8_t(i % 7));
    const rw::Bytes mosBytes = rw::WriteMos(mos);
    TMemoryStream mosStream;
    mosStream.WriteBuffer(mosBytes.data(), mosBytes.size());
    TMOSPicture picture(mosStream, 0);
    const struct {
        const char* Name;
        std::function<void(const std::string&)> Write;
    } writers[] = {
        {"frame.png", [&](const std::string& f) { ExportFramePNG(open.Source(), 4, 0, BuiltInDefaults(), f); }},
        {"mos.png", [&](const std::string& f) { ExportMOSPNG(picture, f); }},
        {"cycle.png", [&](const std::string& f) { ExportCycleAPNG(open.Source(), 4, BuiltInDefaults(), f); }},
        {"sheet.png", [&](const std::string& f) { ExportSpriteSheet(open.Source(), std::nullopt, BuiltInDefaults(), f); }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.Name);
        const fs::path target = dir.Path / writer.Name;
        std::ofstream(target) << "old";
        std::ofstream(SheetJsonName(target.string())) << "old json";
        {
            const TFullDisk full(10);
            EXPECT_THROW(writer.Write(target.string()), EWriteError);
        }
        EXPECT_EQ(ReadAll(target), "old");
        writer.Write(target.string());
        EXPECT_NE(ReadAll(target), "old");
        fs::remove(SheetJsonName(target.string()));
    }
    EXPECT_EQ(EntriesIn(dir.Path), 4u) << "temporary file left behind";

    // Room for the atlas, not for the JSON (which is the larger here).
    const fs::path sheet = dir.Path / "sheet.png", json = SheetJsonName(sheet.string());
    ExportSpriteSheet(open.Source(), std::nullopt, BuiltInDefaults(), sheet.string());
    const size_t pngSize = fs::file_size(sheet), jsonSize = fs::file_size(json);
    ASSERT_LT(pngSize, jsonSize);
    std::ofstream(sheet) << "old";
    std::ofstream(json) << "old json";
    {
        const TFullDisk full(rlim_t(pngSize + 1));
        EXPECT_THROW(ExportSpriteSheet(open.Source(), std::nullopt, BuiltInDefaults(), sheet.string()), EWriteError);
    }
    EXPECT_EQ(ReadAll(sheet), "old");
    EXPECT_EQ(ReadAll(json), "old json");
    EXPECT_EQ(EntriesIn(dir.Path), 5u) << "temporary file left behind";
}

}  // namespace
}  // namespace kadrograf
