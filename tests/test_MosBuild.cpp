// Building MOS pictures of both generations, read back by the core's readers: tiles of
// few colours exactly, the rest through the quantiser; pictures on pages within DXT's
// error (exactly where a block shows two colours 5-6-5 holds); round trips between the
// generations; and second-generation files written as one set, or not at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FullDisk.h"
#include "KeyWriter.h"
#include "PaintedPicture.h"
#include "Raises.h"
#include "ResourceWriter.h"
#include "DemoFolder.h"
#include "TempDir.h"
#include "builder/Build.h"
#include "builder/Inputs.h"
#include "colour/Pixels.h"
#include "formats/FrameComposing.h"
#include "formats/MosWriter.h"
#include "formats/Resource.h"
#include "formats/v2/ImagesV2.h"
#include "formats/v2/MosV2Writer.h"
#include "formats/v2/Pvrz.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::FolderContent;

std::string P(const fs::path& Path) { return Path.string(); }

TPngImage Rgba(uint32_t Width, uint32_t Height, const auto& Colour) {
    TPngImage picture = MakePngImage(Width, Height, TPngLayout::RGBA);
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x) {
            const TRgba c = Colour(x, y);
            const uint8_t bytes[] = {c.Red, c.Green, c.Blue, c.Alpha};
            std::memcpy(picture.Row(y) + 4 * x, bytes, 4);
        }
    return picture;
}

// The mean difference of a colour channel over the pixels Want shows (alpha from 128),
// after checking that Got has Want's size and shows the same pixels.
double MeanChannelError(const TPngImage& Want, const TPngImage& Got) {
    EXPECT_EQ(std::vector<uint32_t>({Want.Width, Want.Height}), std::vector<uint32_t>({Got.Width, Got.Height}));
    double error = 0;
    size_t shown = 0;
    for (size_t i = 0; i < size_t(Want.Width) * Want.Height; ++i) {
        const TRgba a = PixelAt(Want, i), b = PixelAt(Got, i);
        EXPECT_EQ(a.Alpha >= 128, b.Alpha >= 128) << "pixel " << i;
        if (a.Alpha < 128) continue;
        ++shown;
        error += std::abs(a.Red - b.Red) + std::abs(a.Green - b.Green) + std::abs(a.Blue - b.Blue);
    }
    return shown ? error / double(shown * 3) : 0;
}

// The PVR pixel format of a page file, from its size inflated: DXT1 takes 8 bytes a
// 4 x 4 block, DXT5 16.
uint64_t PageFormat(const fs::path& Page) {
    const std::vector<uint8_t> file = ReadFileBytes(P(Page), 1 << 26, "a page");
    const TTexturePage page = ReadPvrz(file);
    uint32_t inflated = 0;
    std::memcpy(&inflated, file.data(), 4);
    return inflated - sizeof(TPvrHeader) == size_t(page.Width) * page.Height / 2 ? PvrFormatDxt1 : PvrFormatDxt5;
}

class MosBuild : public ::testing::Test {
protected:
    const fs::path& Demo = testing::DemoFolder();
    testing::TTempDir Dir;
};

// 150 x 70: three columns of tiles, the last 22 wide, over two rows, the last 6 high.
// Tile (1, 0) holds 4096 colours; every other tile a few. The top left corner is
// see-through.
TPngImage TiledPicture() {
    return Rgba(150, 70, [](uint32_t x, uint32_t y) {
        if (x < 4 && y < 4) return TRgba{9, 9, 9, 0};
        if (x >= 64 && x < 128 && y < 64) return TRgba{uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2), 255};
        return TRgba{uint8_t(x / 8 * 30), uint8_t(y / 8 * 30), 77, 255};
    });
}

TEST_F(MosBuild, TilesOfFewColoursAreExactAndTheRestQuantised) {
    const TPngImage source = TiledPicture();
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "MOSC" : "MOS");
        const fs::path out = Dir.Path / (compress ? "C.MOS" : "P.MOS");
        const TBuildReport report = BuildMOS(source, {.Compress = compress}, P(out));
        ASSERT_TRUE(report.ColourError);
        EXPECT_GT(report.ColourError->Psnr, 30.0);
        EXPECT_LT(report.ColourError->Psnr, 1000.0);
        EXPECT_EQ(ReadFileBytes(P(out), 1 << 20, "")[3], compress ? 'C' : ' ');

        const TPngImage back = ReadPictureFile(P(out));
        ASSERT_EQ(std::vector<uint32_t>({back.Width, back.Height}), std::vector<uint32_t>({150, 70}));
        double quantised = 0;
        for (uint32_t y = 0; y < 70; ++y)
            for (uint32_t x = 0; x < 150; ++x) {
                const TRgba want = PixelAt(source, size_t(y) * 150 + x), got = PixelAt(back, size_t(y) * 150 + x);
                if (want.Alpha == 0) {
                    EXPECT_EQ(RgbKey(got), 0x00FF00u) << x << ", " << y;
                } else if (x >= 64 && x < 128 && y < 64) {
                    quantised += std::abs(want.Red - got.Red) + std::abs(want.Green - got.Green) +
                                 std::abs(want.Blue - got.Blue);
                } else {
                    ASSERT_EQ(RgbKey(got), RgbKey(want)) << x << ", " << y;
                }
            }
        EXPECT_LT(quantised / (64 * 64 * 3), 4.0);
    }
}

TEST_F(MosBuild, PicturesOnPagesAreWithinDxtErrorAndExactOnTwoColourBlocks) {
    // 1100 x 40 is cut into blocks: 1024 wide, and the 76 left, or strips of them. Each
    // 4 x 4 block shows two colours 5-6-5 holds, which DXT1 keeps exactly.
    const auto exact5 = [](uint32_t k) { return uint8_t(k << 3 | k >> 2); };  // widened back unchanged
    const TPngImage twoColour = Rgba(1100, 40, [&](uint32_t x, uint32_t y) {
        const uint32_t k = x / 4 % 32;
        return (x + y) % 3 == 0 ? TRgba{exact5(k), 0, 255, 255} : TRgba{0, 255, exact5(31 - k), 255};
    });
    EXPECT_EQ(BuildMOS(twoColour, {.SecondGeneration = true}, P(Dir.Path / "TWO.MOS")).Pages,
              std::vector<uint32_t>({1000}));
    TFileStream file(P(Dir.Path / "TWO.MOS"), TFileMode::fmOpenRead);
    EXPECT_GE(ReadMOSV2(file, 0).Blocks.size(), 2u);
    EXPECT_EQ(MeanChannelError(twoColour, ReadPictureFile(P(Dir.Path / "TWO.MOS"))), 0.0);
    EXPECT_EQ(PageFormat(Dir.Path / "MOS1000.PVRZ"), PvrFormatDxt1);

    // A translucent picture goes on a DXT5 page; a colour channel is on average within a
    // 5-bit step of its source.
    const std::vector<uint8_t> painted = PaintedRgba(256, [](uint32_t x, uint32_t) { return x < 128 ? 255 : 2 * x - 255; });
    TPngImage glow = MakePngImage(256, 256, TPngLayout::RGBA);
    std::copy(painted.begin(), painted.end(), glow.Pixels.begin());
    EXPECT_EQ(BuildMOS(glow, {.SecondGeneration = true}, P(Dir.Path / "GLOW.MOS")).Pages,
              std::vector<uint32_t>({1001}));
    EXPECT_EQ(PageFormat(Dir.Path / "MOS1001.PVRZ"), PvrFormatDxt5);
    EXPECT_LT(MeanChannelError(glow, ReadPictureFile(P(Dir.Path / "GLOW.MOS"))), 8.0);
}

TEST_F(MosBuild, PicturesGoBetweenTheGenerations) {
    // V1 to V2: within DXT's error of the first-generation picture.
    const TPngImage valley = ReadPictureFile(P(Demo / "valley.mos"));
    BuildMOS(valley, {.SecondGeneration = true}, P(Dir.Path / "V2.MOS"));
    const TPngImage v2 = ReadPictureFile(P(Dir.Path / "V2.MOS"));
    EXPECT_LT(MeanChannelError(valley, v2), 8.0);
    // V2 to V1: every tile of the landscape on pages holds at most 256 colours, so none changes.
    BuildMOS(v2, {}, P(Dir.Path / "V1.MOS"));
    EXPECT_EQ(MeanChannelError(v2, ReadPictureFile(P(Dir.Path / "V1.MOS"))), 0.0);
    // V2 to V2: the demo's mist, its pages packed again.
    const TPngImage mist = ReadPictureFile(P(Demo / "mist.mos"));
    const TBuildReport again = BuildMOS(mist, {.SecondGeneration = true}, P(Dir.Path / "MIST.MOS"));
    TFileStream original(P(Demo / "mist.mos"), TFileMode::fmOpenRead);
    std::set<uint32_t> pages;
    for (const TDataBlock& b : ReadMOSV2(original, 0).Blocks) pages.insert(b.Page);
    EXPECT_LE(again.Pages.size(), pages.size());
    EXPECT_LT(MeanChannelError(mist, ReadPictureFile(P(Dir.Path / "MIST.MOS"))), 8.0);
}

TEST_F(MosBuild, WhatAMosCannotHoldIsRefusedAndNothingWritten) {
    const TPngImage small = Rgba(8, 8, [](uint32_t, uint32_t) { return TRgba{1, 2, 3, 255}; });
    const std::string out = P(Dir.Path / "X.MOS");
    EXPECT_RAISES(EFormatError, "\"palette\" is not for a MOS V1", BuildMOS(small, {.PaletteFile = "a.pal"}, out));
    EXPECT_RAISES(EFormatError, "\"shadow\" is not for a MOS V1", BuildMOS(small, {.Shadow = true}, out));
    EXPECT_RAISES(EFormatError, HasSubstr("wider or taller than the 65535"), WriteMOS(65536, 1, {}));
    EXPECT_RAISES(EFormatError, HasSubstr("larger than the 67108864"), WriteMOS(8193, 8192, {}));
    TPngImage huge;
    huge.Width = 8193;
    huge.Height = 8192;
    huge.Layout = TPngLayout::RGBA;
    EXPECT_RAISES(EFormatError, HasSubstr("larger than the 67108864"), TMOSV2Layout{huge});
    EXPECT_RAISES(EFormatError, HasSubstr("2 tiles for a grid of 1 x 1"), WriteMOS(8, 8, std::vector<TMosTile>(2)));
    // Two pages from 9999 would need a number past the four digits of a page's name.
    const TPngImage wide = Rgba(2048, 1024, [](uint32_t x, uint32_t) { return TRgba{uint8_t(x), 0, 0, 255}; });
    EXPECT_RAISES(EFormatError, HasSubstr("pages 9999 to 10000 run past 9999"),
                  BuildMOS(wide, {.SecondGeneration = true, .FirstPage = 9999}, out));
    EXPECT_TRUE(fs::is_empty(Dir.Path));
}

TEST_F(MosBuild, AFailurePartWayLeavesTheFolderAsItWas) {
    const TPngImage wide = Rgba(2048, 64, [](uint32_t x, uint32_t y) { return TRgba{uint8_t(x), uint8_t(y), 7, 255}; });
    for (const char* name : {"OUT.MOS", "MOS1000.PVRZ", "MOS1001.PVRZ"}) rw::SaveFile(P(Dir.Path / name), {'o', 'l', 'd'});
    const std::map<std::string, std::string> before = FolderContent(Dir.Path);
    {
        // The MOS (80 bytes) is written, then the first page fails.
        const TFullDisk full(1000);
        EXPECT_RAISES(EWriteError, HasSubstr("write error"),
                      BuildMOS(wide, {.SecondGeneration = true, .FirstPage = 1000, .Force = true}, P(Dir.Path / "OUT.MOS")));
    }
    EXPECT_EQ(FolderContent(Dir.Path), before);
}

TEST_F(MosBuild, PagesTheGameHasAreNeverTakenAndAutoSkipsThem) {
    // The game's key names pages 1000 and 1001; its override folder has 1002, the output
    // folder 1004.
    const fs::path game = Dir.Path / "game";
    fs::create_directories(game / "override");
    rw::Key key;
    key.Archives.push_back({.Name = "data\\pages.bif"});
    for (const char* name : {"MOS1000", "mos1001"})
        key.Resources.push_back({.Name = name, .Type = rw::ResTypePvrz, .Locator = rw::Locator(0, 0)});
    rw::SaveFile(P(game / "chitin.key"), rw::WriteKey(key));
    rw::SaveFile(P(game / "override" / "MOS1002.PVRZ"), {'o'});
    const fs::path out = Dir.Path / "out";
    fs::create_directories(out);
    rw::SaveFile(P(out / "MOS1004.PVRZ"), {'o'});

    const TPngImage picture = Rgba(8, 8, [](uint32_t x, uint32_t) { return TRgba{uint8_t(x * 30), 0, 0, 255}; });
    const TBuildOptions inGame{.SecondGeneration = true, .Game = P(game / "chitin.key")};
    EXPECT_EQ(BuildMOS(picture, inGame, P(out / "A.MOS")).Pages, std::vector<uint32_t>({1003}));

    TBuildOptions given = inGame;
    given.FirstPage = 1001;
    given.Force = true;
    EXPECT_RAISES(EFormatError, HasSubstr("MOS1001.PVRZ is a page of the game"), BuildMOS(picture, given, P(out / "B.MOS")));
    given.FirstPage = 1002;
    given.Force = false;
    EXPECT_RAISES(EFormatError, HasSubstr("MOS1002.PVRZ is there already"), BuildMOS(picture, given, P(out / "B.MOS")));
    EXPECT_FALSE(fs::exists(out / "B.MOS"));
    given.Force = true;
    EXPECT_EQ(BuildMOS(picture, given, P(out / "B.MOS")).Pages, std::vector<uint32_t>({1002}));
}

}  // namespace
}  // namespace kadrograf
