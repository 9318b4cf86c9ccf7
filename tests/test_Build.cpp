// Building BAMs: what a built file holds, read back by the core's reader. Round trips
// from writer-made BAMs and the demo (directly and through a sprite sheet) keep every
// canvas index for index; true-colour inputs go through the quantiser, and each option
// shows its effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Raises.h"
#include "ResourceWriter.h"
#include "TempDir.h"
#include "build/Build.h"
#include "build/Inputs.h"
#include "export/ExportSettings.h"
#include "export/PngWriting.h"
#include "export/SpriteSheet.h"
#include "formats/Resource.h"
#include "formats/SpriteSource.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string P(const fs::path& Path) { return Path.string(); }

// A BAM file opened as the viewer opens it.
struct TOpened {
    explicit TOpened(const fs::path& File) : Resource(OpenResourceFile(P(File))), Sprite(OpenSprite(Resource)) {}
    // Must stay declared before Sprite: members are built in this order, so the resource is ready
    // when OpenSprite takes it, and it is destroyed after the sprite.
    TOpenedResource Resource;
    std::unique_ptr<TSpriteSource> Sprite;
};

const TBackdrop Transparent{true, std::nullopt};

// Every cycle of Y draws as X's, canvas for canvas and index for index, on the same
// palette, with the same hot spots. With KeyGreenAllowed, Y's transparent entry may be in
// key green where X's is not (a picture's palette is made to follow the engine's key).
void ExpectSameCycles(TSpriteSource& X, TSpriteSource& Y, bool KeyGreenAllowed) {
    const TSpriteTables &x = X.Tables(), &y = Y.Tables();
    ASSERT_EQ(x.Cycles.size(), y.Cycles.size());
    for (size_t c = 0; c < x.Cycles.size(); ++c) {
        SCOPED_TRACE("cycle " + std::to_string(c));
        const TSpriteCycle &a = x.Cycles[c], &b = y.Cycles[c];
        ASSERT_EQ(a.Frames.size(), b.Frames.size());
        EXPECT_EQ(std::vector<int>({a.Width, a.Height, a.MaxCenterX, a.MaxCenterY}),
                  std::vector<int>({b.Width, b.Height, b.MaxCenterX, b.MaxCenterY}));
        for (size_t p = 0; p < a.Frames.size(); ++p) {
            // Comparing whole canvases rather than stored frames lets the two files differ in how
            // frames are trimmed, ordered or shared, as long as what is drawn stays the same.
            const TPngImage want = X.CanvasPicture(int(c), int(p), Transparent);
            const TPngImage got = Y.CanvasPicture(int(c), int(p), Transparent);
            EXPECT_EQ(std::vector<uint8_t>(want.Pixels.begin(), want.Pixels.end()),
                      std::vector<uint8_t>(got.Pixels.begin(), got.Pixels.end()))
                << "position " << p;
            // This copy of the expected palette is altered in one place at most: Y's transparent
            // entry, and just when Y has key green there. The other entries still have to match,
            // and the transparent index is compared on its own below.
            std::vector<TRGBQuad> palette = want.Palette;
            if (KeyGreenAllowed && got.TransparentIndex && got.Palette.at(*got.TransparentIndex) == KeyGreen)
                palette.at(*got.TransparentIndex) = KeyGreen;
            EXPECT_EQ(palette, got.Palette);
            EXPECT_EQ(want.TransparentIndex, got.TransparentIndex);
        }
    }
}

TInputSprite Read(const fs::path& File, TCenter Center = {}) { return ReadInputFile(P(File), Center, 128); }

TBuildReport Built(const std::vector<TInputSprite>& Inputs, const fs::path& Out, TBuildOptions Options = {}) {
    return BuildBAM(Inputs, Options, P(Out));
}

// Writer-made BAMs: both storage forms, data shared under two hot spots, frames repeated
// and listed by several cycles, an empty cycle, negative hot spots, a frame of no pixels.
rw::Bam Fixture() {
    rw::Bam bam;
    bam.RleIndex = 0;
    rw::SetColor(bam.Pal, 7, 200, 40, 10);
    // The same 16 pixels are stored under two hot spots, once in each storage form, so a build may
    // share the data but must keep both hot spots.
    const rw::Bytes letter = {0, 7, 7, 0, 7, 0, 0, 7, 7, 0, 7, 0, 9, 9, 0, 0};
    bam.Frames.push_back({.Width = 4, .Height = 4, .CenterX = 2, .CenterY = 3, .Pixels = letter});
    bam.Frames.push_back({.Width = 4, .Height = 4, .CenterX = -6, .CenterY = -1, .Pixels = letter, .Compressed = false});
    // The two marks below split the 600 pixels into zero runs of 5 and 593, with a non-zero pixel
    // at the very end.
    std::vector<uint8_t> wide(300 * 2, 0);  // runs longer than one code holds
    wide[5] = 200;
    wide[599] = 255;
    bam.Frames.push_back({.Width = 300, .Height = 2, .CenterX = 150, .CenterY = -4, .Pixels = wide});
    bam.Frames.push_back({.Width = 0, .Height = 0, .CenterX = 3, .CenterY = 3, .Pixels = {}});
    bam.Frames.push_back({.Width = 2, .Height = 2, .CenterX = 0, .CenterY = 0, .Pixels = {1, 2, 3, 4},
                          .Compressed = false});
    bam.Cycles = {{.Frames = {0, 1, 0, 2}}, {.Frames = {}}, {.Frames = {4, 3, 4, 1}}, {.Frames = {2}}};
    return bam;
}

class Build : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const testing::TTempDir temp;
        Demo = temp.Path;
        const std::string command = std::string(KADROGRAF_DEMO) + " '" + P(Demo) + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static fs::path Demo;
    testing::TTempDir Dir;
};
fs::path Build::Demo;

TEST_F(Build, RoundTripsKeepEveryCanvasIndexForIndex) {
    rw::SaveFile(P(Dir.Path / "fixture.bam"), rw::WriteBam(Fixture()));
    rw::SaveFile(P(Dir.Path / "fixture.bamc"), rw::WriteBamc(rw::WriteBam(Fixture())));
    const fs::path sources[] = {Dir.Path / "fixture.bam", Dir.Path / "fixture.bamc", Demo / "hero.bam",
                                Demo / "torch.bam", Demo / "bird.bam", Demo / "torch-packed.bam"};
    for (const fs::path& source : sources) {
        SCOPED_TRACE(P(source));
        TOpened x(source);
        // Two routes lead from each source: read and build directly, or export a sprite sheet and
        // build from its JSON. The built files have the same names on each turn and are
        // overwritten.
        const fs::path direct = Dir.Path / "direct.bam", sheet = Dir.Path / (source.stem().string() + ".png"),
                       fromSheet = Dir.Path / "sheet.bam";
        EXPECT_TRUE(Built({Read(source)}, direct).PaletteKept);
        // No cycle is named, so the sheet has to carry them all; the comparison below would fail
        // on a missing one.
        ExportSpriteSheet(*x.Sprite, std::nullopt, BuiltInDefaults(), P(sheet));
        EXPECT_TRUE(Built({Read(SheetJsonName(P(sheet)))}, fromSheet).PaletteKept);
        for (const fs::path& built : {direct, fromSheet}) {
            SCOPED_TRACE(P(built));
            TOpened y(built);
            // Key green is allowed in the transparent entry only for the sheet route, where the
            // colours pass through a PNG; a directly built BAM must match the source palette
            // exactly.
            ExpectSameCycles(*x.Sprite, *y.Sprite, built == fromSheet);
            // Run-length coding where it pays and shared data make it no larger.
            if (x.Resource.Container.empty()) {
                // Checked only for sources without a container. These builds are uncompressed, so
                // they may well be larger than a packed source.
                EXPECT_LE(fs::file_size(built), fs::file_size(source));
            }
        }
    }
}

TEST_F(Build, TrueColourCycleIsQuantisedAndItsErrorReported) {
    TOpened glow(Demo / "glow.bam");  // second generation: RGBA frames
    ASSERT_EQ(glow.Sprite->Generation(), TGeneration::Second);
    const fs::path out = Dir.Path / "glow.bam";
    const TBuildReport report = Built({Read(Demo / "glow.bam")}, out);
    EXPECT_FALSE(report.PaletteKept);
    ASSERT_TRUE(report.ColourError);
    EXPECT_GT(report.ColourError->Pixels, 0u);
    EXPECT_LT(report.ColourError->MeanDistance, 3.0);

    TOpened built(out);
    // The default options write a first-generation file even when the input is of the second,
    // which is why the colours had to be reduced to a palette.
    ASSERT_EQ(built.Sprite->Generation(), TGeneration::First);
    EXPECT_EQ(built.Sprite->Facts().BackgroundIndex, KeyIndex);
    EXPECT_EQ(built.Sprite->Tables().Cycles.size(), glow.Sprite->Tables().Cycles.size());
    const TPngImage frame = built.Sprite->FramePicture(0, Transparent);
    EXPECT_EQ(frame.Palette.at(KeyIndex), KeyGreen);
    // Counting starts behind entry 0, where the key sits. A second key green would be taken for
    // the key as well and make opaque pixels vanish.
    EXPECT_EQ(std::count(frame.Palette.begin() + 1, frame.Palette.end(), KeyGreen), 0);
}

}  // namespace
}  // namespace kadrograf
