// The builder window's project: saved as a description that names the picture files in
// its folder and keeps the other frames as PNGs of their own, read back to the same
// frames and options, and checked against what a BAM holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Raises.h"
#include "ResourceWriter.h"
#include "TempDir.h"
#include "builder/Build.h"
#include "builder/Project.h"
#include "export/PngWriting.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A 3 x 2 RGBA picture whose pixels all differ, Shade telling pictures apart.
TPngImage Picture(uint8_t Shade) {
    TPngImage picture = MakePngImage(3, 2, TPngLayout::RGBA);
    for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = uint8_t(Shade + i * 9);
    return picture;
}

std::string TextOf(const fs::path& File) {
    const std::vector<uint8_t> bytes = ReadFileBytes(File.string(), 1 << 20, "a test file");
    return std::string(bytes.begin(), bytes.end());
}

void ExpectSameFrames(const TProject& Want, const TProject& Got) {
    ASSERT_EQ(Want.Cycles.size(), Got.Cycles.size());
    for (size_t c = 0; c < Want.Cycles.size(); ++c) {
        ASSERT_EQ(Want.Cycles[c].size(), Got.Cycles[c].size()) << "cycle " << c;
        for (size_t f = 0; f < Want.Cycles[c].size(); ++f) {
            const TInputFrame &want = Want.Cycles[c][f], &got = Got.Cycles[c][f];
            EXPECT_EQ(std::vector<int>({want.CenterX, want.CenterY}), std::vector<int>({got.CenterX, got.CenterY}));
            EXPECT_EQ(std::vector<uint8_t>(want.Image.Pixels.begin(), want.Image.Pixels.end()),
                      std::vector<uint8_t>(got.Image.Pixels.begin(), got.Image.Pixels.end()))
                << "cycle " << c << " frame " << f;
        }
    }
}

TEST(Project, SavesAsADescriptionAndReadsBackTheSame) {
    const testing::TTempDir dir;
    fs::create_directories(dir.Path / "work" / "art");
    fs::create_directories(dir.Path / "elsewhere");
    SavePng(Picture(10), (dir.Path / "work" / "art" / "a.png").string());
    SavePng(Picture(50), (dir.Path / "elsewhere" / "b.png").string());
    rw::SaveFile((dir.Path / "work" / "game.pal").string(), rw::Bytes(768, 7));

    // A picture in the folder, one outside it, and a frame of no file, twice over.
    using enum TOption;
    TProject project{.Options = {{Colors, 64u}, {Dither, true}, {Shadow, false}, {AlphaThreshold, 3u},
                                 {Palette, (dir.Path / "work" / "game.pal").string()}, {Compress, true},
                                 {SecondGeneration, true}, {FirstPage, 1200u},
                                 {Game, (dir.Path / "games" / "chitin.key").string()}}};
    project.Cycles = {
        {{Picture(10), 1, 2, (dir.Path / "work" / "art" / "a.png").string()},
         {Picture(50), -3, 40, (dir.Path / "elsewhere" / "b.png").string()},
         {Picture(90), 7, 0}},
        {},
        {{Picture(10), 0, -1, (dir.Path / "work" / "art" / "a.png").string()}}};
    const fs::path file = dir.Path / "work" / "walk.json";
    TProject saved = project;
    SaveProject(saved, file.string());

    const TDescription description = ParseDescription(TextOf(file));
    EXPECT_EQ(description.Options.at(Palette), TOptionValue("game.pal"));
    EXPECT_EQ(description.Options.at(FirstPage), TOptionValue(1200u));
    // A game may lie anywhere: it is named by its whole path when outside the folder.
    EXPECT_EQ(description.Options.at(Game), TOptionValue((dir.Path / "games" / "chitin.key").string()));
    EXPECT_EQ(description.Cycles[0][0].Image, "art/a.png");
    EXPECT_EQ(description.Cycles[0][1].Image, "walk-frames/1.png");
    EXPECT_EQ(description.Cycles[0][2].Image, "walk-frames/2.png");
    EXPECT_EQ(description.Cycles[2][0].Image, "art/a.png");

    const TProject read = ReadProject(file.string());
    EXPECT_EQ(read.Options, project.Options);
    ExpectSameFrames(project, read);

    // Saved again, the frames written the first time are files of the folder now.
    SaveProject(saved, file.string());
    EXPECT_EQ(ParseDescription(TextOf(file)), description);
    EXPECT_FALSE(fs::exists(dir.Path / "work" / "walk-frames" / "3.png"));
}

TEST(Project, RectangleOfAPictureStaysARectangle) {
    const testing::TTempDir dir;
    SavePng(Picture(10), (dir.Path / "atlas.png").string());
    const std::string text =
        R"({"cycles": [{"frames": [{"image": "atlas.png", "rect": {"x": 1, "y": 0, "w": 2, "h": 2}}]}]})";
    rw::SaveFile((dir.Path / "in.json").string(), rw::Bytes(text.begin(), text.end()));
    TProject project = ReadProject((dir.Path / "in.json").string());
    ASSERT_EQ(project.Cycles.at(0).size(), 1u);
    EXPECT_EQ(project.Cycles[0][0].Image.Width, 2u);
    SaveProject(project, (dir.Path / "out.json").string());
    EXPECT_EQ(ParseDescription(TextOf(dir.Path / "out.json")), ParseDescription(text));
}

// A frame a description lists twice is one input frame, which the project keeps at each
// place it is listed, pixels and all.
TEST(Project, AFrameListedTwiceIsKeptAtBothPlaces) {
    const testing::TTempDir dir;
    SavePng(Picture(10), (dir.Path / "a.png").string());
    const std::string text = R"({"cycles": [{"frames": [{"image": "a.png"}, {"image": "a.png"}]},
                                            {"frames": [{"image": "a.png"}]}]})";
    rw::SaveFile((dir.Path / "in.json").string(), rw::Bytes(text.begin(), text.end()));
    TProject project = ReadProject((dir.Path / "in.json").string());
    TProject want;
    want.Cycles = {{{Picture(10), 0, 0}, {Picture(10), 0, 0}}, {{Picture(10), 0, 0}}};
    ExpectSameFrames(want, project);
    SaveProject(project, (dir.Path / "out.json").string());
    EXPECT_EQ(ParseDescription(TextOf(dir.Path / "out.json")), ParseDescription(text));
}

TEST(Project, RefusesWhatABamCannotHoldAndFilesItCannotKeep) {
    const testing::TTempDir dir;
    TProject project;
    project.Cycles = {{{Picture(1), 0, 0}, {Picture(2), 40000, 0}}};
    EXPECT_RAISES(EFormatError, "cycle 1 frame 2's hot spot 40000, 0 lies outside the -32768 to 32767 a BAM frame entry holds",
                  CheckProject(project));
    project.Cycles = {{{MakePngImage(65536, 1, TPngLayout::RGBA), 0, 0}}};
    EXPECT_RAISES(EFormatError, HasSubstr("cycle 1 frame 1 is 65536 x 1 pixels"), CheckProject(project));
    project.Cycles.assign(256, {});
    EXPECT_RAISES(EFormatError, "256 cycles: a BAM holds at most 255", CheckProject(project));
    project.Cycles.assign(255, {});
    EXPECT_NO_THROW(CheckProject(project));

    project = {.Options = {{TOption::Palette, (dir.Path / "game.pal").string()}}};
    EXPECT_RAISES(EFormatError, HasSubstr("lies outside the folder"), SaveProject(project, (dir.Path / "sub" / "p.json").string()));
    EXPECT_RAISES(EFormatError, HasSubstr("not a description"), [&] {
        rw::SaveFile((dir.Path / "sheet.json").string(), {'{', '}'});
        ReadProject((dir.Path / "sheet.json").string());
    }());
}

}  // namespace
}  // namespace kadrograf
