// The demo generator runs from the build, and what it writes opens with the readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "GifColourError.h"
#include "DemoFolder.h"
#include "builder/Inputs.h"
#include "colour/Pixels.h"
#include "export/Exports.h"
#include "formats/FileBIFF.h"
#include "formats/FrameComposing.h"
#include "formats/GameIndex.h"
#include "formats/MOS.h"
#include "formats/RenderBAM.h"
#include "formats/Resource.h"
#include "formats/SpriteSource.h"
#include "formats/area/Area.h"
#include "formats/v2/ImagesV2.h"
#include "platform/Bitmap.h"

namespace kadrograf {
namespace {

class Demo : public ::testing::Test {
protected:
    const std::string Dir = testing::DemoFolder().string();
};

// Every frame of every cycle, rendered; the canvases as BMP bytes.
std::vector<std::vector<uint8_t>> RenderAll(const TBAMImage& Bam, TStream& Src, int32_t Offset) {
    std::vector<std::vector<uint8_t>> out;
    for (int c = 0; c < Bam.CycleCount; ++c)
        for (uint16_t f : Bam.CycleFrames[c]) {
            TMemoryStream dest;
            EXPECT_TRUE(RenderBAMFrame(Bam, Src, dest, f, c, Offset, Bam.BackColor));
            out.push_back(dest.Bytes());
        }
    return out;
}

TEST_F(Demo, LooseFilesAreTheArchiveEntries) {
    TFileBIFF bif(Dir + "/demo.bif");
    std::multiset<uint16_t> kinds;
    for (uint32_t i = 0; i < bif.FileCount; ++i) kinds.insert(bif.EntryKind(i));
    EXPECT_GE(kinds.count(KindBAM), 3u);
    EXPECT_GE(kinds.count(KindMOS), 1u);
    EXPECT_GE(kinds.count(KindNone), 1u);

    uint32_t bam = 0;
    while (bif.EntryKind(bam) != KindBAM) ++bam;
    const std::string hero = Dir + "/hero.bam";
    ASSERT_EQ(DetectImageType(hero), KindBAM);
    TFileStream loose(hero, TFileMode::fmOpenRead);
    const auto offset = int32_t(bif.Entry(bam).Offset);
    EXPECT_EQ(RenderAll(TBAMImage(loose, 0), loose, 0), RenderAll(TBAMImage(*bif.Stream, offset), *bif.Stream, offset));

    uint32_t mos = 0;
    while (bif.EntryKind(mos) != KindMOS) ++mos;
    const std::string valley = Dir + "/valley.mos";
    ASSERT_EQ(DetectImageType(valley), KindMOS);
    TFileStream looseMos(valley, TFileMode::fmOpenRead);
    TMemoryStream fromFile, fromArchive;
    AssembleMOS(looseMos, fromFile, 0);
    AssembleMOS(*bif.Stream, fromArchive, int32_t(bif.Entry(mos).Offset));
    EXPECT_EQ(fromFile.Bytes(), fromArchive.Bytes());
}

TEST_F(Demo, CompressedFilesOpenAsTheirPlainOnes) {
    TOpenedResource torch = OpenResourceFile(Dir + "/torch.bam");
    TOpenedResource packedTorch = OpenResourceFile(Dir + "/torch-packed.bam");
    EXPECT_EQ(packedTorch.Container, "BAMC V1");
    EXPECT_EQ(RenderAll(TBAMImage(*packedTorch.Stream, 0), *packedTorch.Stream, 0),
              RenderAll(TBAMImage(*torch.Stream, 0), *torch.Stream, 0));

    TOpenedResource valley = OpenResourceFile(Dir + "/valley-packed.mos");
    EXPECT_EQ(valley.Container, "MOSC V1");
    TMemoryStream fromPacked, fromPlain;
    AssembleMOS(*valley.Stream, fromPacked, 0);
    TFileStream plain(Dir + "/valley.mos", TFileMode::fmOpenRead);
    AssembleMOS(plain, fromPlain, 0);
    EXPECT_EQ(fromPacked.Bytes(), fromPlain.Bytes());

    const TFileBIFF archive(Dir + "/demo-packed.bif");
    EXPECT_EQ(archive.Container(), "BIFC V1.0");
    TOpenedResource hero = OpenArchiveEntry(archive, 0);
    EXPECT_EQ(hero.Container, "BAMC V1");
    TFileStream looseHero(Dir + "/hero.bam", TFileMode::fmOpenRead);
    EXPECT_EQ(RenderAll(TBAMImage(*hero.Stream, 0), *hero.Stream, 0), RenderAll(TBAMImage(looseHero, 0), looseHero, 0));
}

// The flame's own palette keeps its colours better than the halftone one (the figures
// are bench_formats' BM_GlowGifColourError).
TEST_F(Demo, SecondGenerationFlameAndSkyOpenBesideTheirPages) {
    TOpenedResource glow = OpenResourceFile(Dir + "/glow.bam");
    ASSERT_EQ(glow.Generation, TGeneration::Second);
    const std::unique_ptr<TSpriteSource> flame = OpenSprite(glow);
    ASSERT_EQ(flame->Tables().Cycles[0].Frames.size(), 12u);
    bool translucent = false;
    for (int f = 0; f < 12; ++f) {
        const TBitmap frame = flame->ShownFrame(0, f);
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x) translucent |= (frame.ScanLine(y)[x] >> 24) % 255 != 0;
    }
    EXPECT_TRUE(translucent);
    TExportSettings settings = BuiltInDefaults();
    const std::string gif = Dir + "/flame.gif";
    const auto error = [&](TGifColors Colors) {
        ExportCycleGIF(*flame, 0, settings, gif, Colors);
        return testing::GifColourError(gif, *flame, 0, flame->Background());
    };
    for (const bool transparent : {false, true}) {
        settings.Transparent = transparent;
        const std::optional<double> halftone = error(TGifColors::Halftone), own = error(TGifColors::OwnPalette);
        ASSERT_TRUE(halftone && own);
        EXPECT_LT(*own, *halftone) << (transparent ? "transparent" : "opaque");
    }
    TOpenedResource mist = OpenResourceFile(Dir + "/mist.mos");
    ASSERT_EQ(mist.Generation, TGeneration::Second);
    const TBitmap sky = AssembleMOSV2(ReadMOSV2(*mist.Stream, 0), *mist.Pages);
    EXPECT_EQ(sky.Width(), 320);
    EXPECT_EQ(sky.Height(), 200);
}

// The builder's hero and landscape on pages: every canvas and the picture as their
// first-generation sources show them, within DXT's error.
TEST_F(Demo, BuiltSecondGenerationFilesShowTheirSources) {
    const auto meanError = [](const TPngImage& Want, const TPngImage& Got) {
        EXPECT_EQ(Want.Width, Got.Width);
        EXPECT_EQ(Want.Height, Got.Height);
        double error = 0;
        size_t shown = 0;
        for (size_t i = 0; i < size_t(Want.Width) * Want.Height && i < size_t(Got.Width) * Got.Height; ++i) {
            const TRgba a = PixelAt(Want, i), b = PixelAt(Got, i);
            EXPECT_EQ(a.Alpha, b.Alpha) << i;
            if (a.Alpha == 0) continue;
            ++shown;
            error += std::abs(a.Red - b.Red) + std::abs(a.Green - b.Green) + std::abs(a.Blue - b.Blue);
        }
        return shown ? error / double(3 * shown) : 0.0;
    };
    TOpenedResource heroFile = OpenResourceFile(Dir + "/hero.bam"), builtFile = OpenResourceFile(Dir + "/herov2.bam");
    ASSERT_EQ(builtFile.Generation, TGeneration::Second);
    const std::unique_ptr<TSpriteSource> hero = OpenSprite(heroFile), built = OpenSprite(builtFile);
    ASSERT_EQ(built->Tables().Cycles.size(), hero->Tables().Cycles.size());
    const TBackdrop transparent{true, std::nullopt};
    for (size_t c = 0; c < hero->Tables().Cycles.size(); ++c)
        for (size_t p = 0; p < hero->Tables().Cycles[c].Frames.size(); ++p)
            EXPECT_LT(meanError(RgbaOf(hero->CanvasPicture(int(c), int(p), transparent)),
                                built->CanvasPicture(int(c), int(p), transparent)),
                      8.0)
                << c << " " << p;
    EXPECT_LT(meanError(ReadPictureFile(Dir + "/valley.mos"), ReadPictureFile(Dir + "/valleyv2.mos")), 8.0);
}

std::vector<uint8_t> BitmapBytes(const TBitmap& Picture) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < Picture.Height(); ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(Picture.ScanLine(y));
        bytes.insert(bytes.end(), row, row + size_t(Picture.Width()) * 4);
    }
    return bytes;
}

// Every frame of every cycle of a BAM of either generation, or the assembled MOS, as
// bytes: what the resource shows.
std::vector<std::vector<uint8_t>> Shown(TOpenedResource& R) {
    if (R.Generation == TGeneration::Second && R.Kind == KindMOS)
        return {BitmapBytes(AssembleMOSV2(ReadMOSV2(*R.Stream, R.Offset), *R.Pages))};
    if (R.Generation == TGeneration::Second) {
        const TBAMV2 bam = ReadBAMV2(*R.Stream, R.Offset);
        std::vector<std::vector<uint8_t>> out;
        for (size_t c = 0; c < bam.Cycles.size(); ++c)
            for (size_t p = 0; p < bam.Cycles[c].Frames.size(); ++p)
                out.push_back(BitmapBytes(RenderBAMV2Frame(bam, *R.Pages, int(p), int(c))));
        return out;
    }
    if (R.Kind == KindMOS) {
        TMemoryStream picture;
        AssembleMOS(*R.Stream, picture, int32_t(R.Offset));
        return {picture.Bytes()};
    }
    return RenderAll(TBAMImage(*R.Stream, int32_t(R.Offset)), *R.Stream, int32_t(R.Offset));
}

// The folder is a game too: its archived resources show what the loose files show (the
// second-generation ones through pages of the game's archive), and the override torch
// stands in for the archived one.
TEST_F(Demo, GameOpensAndEveryResourceOfItOpens) {
    const TGame game(Dir + "/chitin.key");
    std::set<std::string> names;
    for (const TGameResource& r : game.Resources()) {
        SCOPED_TRACE(ResourceFileName(r));
        names.insert(ResourceFileName(r));
        EXPECT_NE(r.Place, TResourcePlace::Missing) << game.MissingReason(r);
        if (r.Type != ResTypeBAM && r.Type != ResTypeMOS) continue;
        TOpenedResource opened = game.Open(r);
        EXPECT_EQ(opened.Kind, r.Type == ResTypeBAM ? KindBAM : KindMOS);
        EXPECT_FALSE(Shown(opened).empty());
    }
    EXPECT_EQ(names, (std::set<std::string>{"AR0100.TIS", "AR0100.WED", "BIRD.BAM", "GLOW.BAM", "HERO.BAM", "MIST.MOS", "MOS0000.PVRZ",
                                            "MOS0001.PVRZ", "MOS0002.PVRZ", "NOTE (type 0x03F4)", "TORCH.BAM",
                                            "VALLEY.MOS"}));
    EXPECT_EQ(game.Find("TORCH", ResTypeBAM)->Place, TResourcePlace::Override);
    EXPECT_EQ(game.Find("GLOW", ResTypeBAM)->Place, TResourcePlace::Archive);

    for (const auto& [name, type, file] : {std::tuple{"HERO", ResTypeBAM, "hero.bam"},
                                           std::tuple{"BIRD", ResTypeBAM, "bird.bam"},
                                           std::tuple{"VALLEY", ResTypeMOS, "valley.mos"},
                                           std::tuple{"GLOW", ResTypeBAM, "glow.bam"},
                                           std::tuple{"MIST", ResTypeMOS, "mist.mos"}}) {
        SCOPED_TRACE(name);
        TOpenedResource archived = game.Open(name, type), loose = OpenResourceFile(Dir + "/" + file);
        EXPECT_EQ(Shown(archived), Shown(loose));
    }
    TOpenedResource torch = game.Open("torch", ResTypeBAM), archivedTorch = OpenResourceFile(Dir + "/torch.bam");
    EXPECT_NE(Shown(torch), Shown(archivedTorch));
    EXPECT_EQ(Shown(torch).size(), Shown(archivedTorch).size());
}

// The area is the valley's full tiles: open, it shows the landscape as the MOS does; a
// closed door changes its two cells only; loose and archived (its tileset in the
// archive's tileset table), it is the same.
TEST_F(Demo, AreaRendersAsTheValleyWithItsDoor) {
    const TGame game(Dir + "/chitin.key");
    EXPECT_TRUE(game.Locate("AR0100", ResTypeTIS).Tileset);
    const TArea area = OpenGameArea(game, "AR0100");
    ASSERT_EQ(area.Wed.Doors.size(), 1u);
    const TAreaPicture open = RenderArea(area.Wed, area.Tiles());
    const TAreaPicture closed = RenderArea(area.Wed, area.Tiles(), {.DoorsClosed = true});
    EXPECT_TRUE(open.Notes.empty());
    ASSERT_EQ(open.Picture.Width, 640u);
    ASSERT_EQ(open.Picture.Height, 448u);

    TOpenedResource valley = game.Open("VALLEY", ResTypeMOS);
    const TBitmap landscape = OpenPicture(valley)->Picture();
    const auto rgb = [](const TPngImage& P, uint32_t X, uint32_t Y) {
        const uint8_t* p = P.Row(Y) + size_t(X) * 3;
        return RGB(p[0], p[1], p[2]);
    };
    size_t changed = 0;
    for (uint32_t y = 0; y < 448; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            ASSERT_EQ(rgb(open.Picture, x, y), landscape.Pixel(int(x), int(y))) << x << ", " << y;
            const bool door = y / 64 == 4 && (x / 64 == 4 || x / 64 == 5);
            if (!door) {
                ASSERT_EQ(rgb(closed.Picture, x, y), rgb(open.Picture, x, y)) << x << ", " << y;
            }
            changed += rgb(closed.Picture, x, y) != rgb(open.Picture, x, y);
        }
    EXPECT_GT(changed, 2000u) << "the closed gate's bars";

    const TArea loose = OpenAreaFile(Dir + "/ar0100.wed");
    EXPECT_TRUE(RenderArea(loose.Wed, loose.Tiles()).Picture.Pixels == open.Picture.Pixels);
}

TEST_F(Demo, HeroShowsWhatTheViewerHandles) {
    TFileStream file(Dir + "/hero.bam", TFileMode::fmOpenRead);
    const TBAMImage bam(file, 0);
    // The background is a halftone colour, so a GIF of it can make it transparent.
    const auto& halftone = HalftonePalette();
    EXPECT_NE(std::find(halftone.begin(), halftone.end(), ColorToQuad(bam.BackColor)), halftone.end());

    bool empty = false, single = false, raw = false, runLength = false;
    std::set<std::pair<int, int>> sizes, centres;
    for (int c = 0; c < bam.CycleCount; ++c) {
        empty |= bam.CycleFrames[c].empty();
        single |= bam.CycleFrames[c].size() == 1;
        for (uint16_t f : bam.CycleFrames[c]) {
            (bam.Frames[f].Compressed ? runLength : raw) = true;
            if (c == 0) {
                sizes.insert({bam.Frames[f].Width, bam.Frames[f].Height});
                centres.insert({bam.Frames[f].CenterX, bam.Frames[f].CenterY});
            }
        }
    }
    EXPECT_TRUE(empty && single && raw && runLength);
    EXPECT_GT(sizes.size(), 2u);
    EXPECT_GT(centres.size(), 2u);
}

TEST_F(Demo, LandscapeHasNarrowerLastColumnAndRow) {
    TFileStream file(Dir + "/valley.mos", TFileMode::fmOpenRead);
    TMemoryStream picture;
    AssembleMOS(file, picture, 0);
    EXPECT_EQ(MosHeader.BlockSize, 64u);
    EXPECT_NEAR(MosHeader.Width, 640, 64);
    EXPECT_NEAR(MosHeader.Height, 480, 64);
    EXPECT_LT(MosTiles.back().back().Width, 64);
    EXPECT_LT(MosTiles.back().back().Height, 64);
}

}  // namespace
}  // namespace kadrograf
