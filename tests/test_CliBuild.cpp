// `build` as a process: every SOURCE form is an input, what was made is told on stdout
// and the inputs' notes on stderr, and failures name their file, leaving nothing written.
#include "AreaWriter.h"
#include "CliTesting.h"
#include "FifoTesting.h"
#include "PngTesting.h"
#include "export/PngWriting.h"

namespace kadrograf::clitest {
namespace {

using pngtest::ImageOf;

TEST_F(Cli, BuildTakesAnArchiveEntryAsItTakesTheFile) {
    const fs::path fromFile = Dir / "a.bam", fromEntry = Dir / "b.bam";
    const TRun file = Run({"build", P(Bam), "-o", P(fromFile)});
    EXPECT_EQ(file.Code, 0) << file.Err;
    EXPECT_EQ(file.Out, P(fromFile) + ": 3 frames in 3 cycles, the inputs' palette and indexes kept\n");
    EXPECT_EQ(Run({"build", Entry(0), "-o", P(fromEntry)}).Code, 0);
    EXPECT_EQ(ReadBytes(fromFile), ReadBytes(fromEntry));
    // Drawn as the source draws: the same frames, on the same canvases.
    for (const int frame : {1, 2, 3}) {
        const std::string n = std::to_string(frame);
        Run({"frame", P(Bam), "--cycle", "1", "--frame", n, "-o", P(Dir / ("x" + n + ".png"))});
        Run({"frame", P(fromFile), "--cycle", "1", "--frame", n, "-o", P(Dir / ("y" + n + ".png"))});
        EXPECT_EQ(ReadBytes(Dir / ("x" + n + ".png")), ReadBytes(Dir / ("y" + n + ".png"))) << frame;
    }
}

TEST_F(Cli, BuildTellsTheColourErrorAndAFrameWithoutPixels) {
    const fs::path seen = Dir / "seen.png", blank = Dir / "blank.png", out = Dir / "two.bam";
    SavePng(ImageOf(2, 1, TPngLayout::RGBA, {250, 10, 10, 255, 10, 10, 250, 255}), P(seen));
    SavePng(ImageOf(2, 1, TPngLayout::RGBA, {0, 0, 0, 0, 0, 0, 0, 3}), P(blank));
    const TRun run = Run({"build", P(seen), P(blank), "--center", "1,-2", "-o", P(out)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, P(out) + ": 2 frames in 1 cycle, colours mapped onto a palette of their own: mean colour "
                                "error 0.00 (PSNR infinite: exact) over 2 pixels\n");
    EXPECT_EQ(run.Err, "kadrograf-cli: " + P(blank) + ": no visible pixel; written as a transparent frame of 2 x 1\n");
    EXPECT_NE(Run({"info", P(out)}).Out.find("2x1, centre 1,-2"), std::string::npos);
    // Alone, it is a transparent frame too.
    const TRun alone = Run({"build", P(blank), "-o", P(Dir / "blank.bam")});
    EXPECT_EQ(alone.Code, 0) << alone.Err;
    EXPECT_NE(Run({"info", P(Dir / "blank.bam")}).Out.find("0: 2x1"), std::string::npos);
}

TEST_F(Cli, BuildFailuresNameTheFileAndWriteNothing) {
    const std::string out = P(Dir / "out.bam"), mos = P(Dir / "out.mos");
    Save("MOS1000.PVRZ", {'o'});
    Save("bad.key", {'k'});
    const struct {
        std::vector<std::string> Args;
        int Code;
        std::string Message;
    } cases[] = {
        {{"build", P(Dir / "none.png"), "-o", out}, 1, P(Dir / "none.png") + ": Cannot open file"},
        {{"build", P(Bam), Entry(1), "-o", out}, 1, Entry(1) + ": a MOS, not a BAM"},
        {{"build", P(Mos), "-o", out}, 1, P(Mos) + ": a MOS picture, not a sprite or a picture to build from"},
        {{"build", P(Bam), "-o", P(Dir / "no" / "x.bam")}, 1, P(Dir / "no" / "x.bam") + ": Cannot create"},
        {{"build", P(Bam), "-o", out, "--colors", "300"}, 2, "--colors"},
        {{"build", P(Bam), "-o", out, "--colors", "16", "--palette", P(Bam)}, 2, "excludes"},
        {{"build", P(Bam), "-o", out, "--center", "3"}, 2, "expects X,Y"},
        {{"build", P(Bam), "-o", out, "--alpha-threshold", "256"}, 2, "--alpha-threshold"},
        {{"build", "-o", out}, 2, "INPUT is required"},
        {{"build", P(Bam), "-o", out, "--v2", "--colors", "16"}, 2, "--colors is not for a BAM V2"},
        {{"build", P(Bam), "-o", out, "--pvrz-start", "1000"}, 2, "--pvrz-start is not for a BAM V1"},
        {{"build", P(Bam), "-o", out, "--v2", "--dxt", "dxt3"}, 2, "--dxt"},
        {{"build", P(Bam), "-o", out, "--v2", "--pvrz-start", "1000"}, 1,
         P(Dir / "out.bam") + ": the page " + P(Dir / "MOS1000.PVRZ") + " is there already"},
        {{"build", P(Bam), "-o", out, "--v2", "--pvrz-start", "next"}, 2, "--pvrz-start"},
        {{"build", P(Bam), "-o", out, "--v2", "--game", P(Dir / "none.key")}, 2, "--game"},
        // A file an option names is told at fault, not the output.
        {{"build", P(Bam), "-o", out, "--v2", "--game", P(Dir / "bad.key")}, 1,
         "kadrograf-cli: " + P(Dir / "bad.key") + ": the key is 1 bytes"},
        {{"build", P(Bam), "-o", mos}, 1, P(Bam) + ": a BAM, not a picture to build a MOS from"},
        {{"build", P(Mos), P(Mos), "-o", mos}, 2, "a MOS is built from one picture; 2 inputs were given"},
        {{"build", P(Mos), "-o", mos, "--shadow"}, 2, "--shadow is not for a MOS V1"},
        {{"build", P(Mos), "-o", mos, "--v2", "--pvrz-start", "10000"}, 2, "--pvrz-start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.Code, c.Code);
        EXPECT_EQ(run.Err.rfind("kadrograf-cli: ", 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(mos));
    }
}

// A FIFO on the command line, as an input or as the palette, is refused by its name at
// once: as an input it was once taken for a SOURCE and waited on.
TEST_F(Cli, BuildRefusesAFifoWithoutWaiting) {
    const fs::path fifo = Dir / "pipe.png";
    ASSERT_TRUE(testing::MadeFifo(fifo));
    const std::string out = P(Dir / "out.bam"), refused = "Cannot open file \"" + P(fifo) + "\". It is not a regular file";
    const std::vector<std::string> commands[] = {{"build", P(fifo), "-o", out},
                                                 {"build", P(fifo), "-o", P(Dir / "out.mos")},
                                                 {"build", P(Bam), "--palette", P(fifo), "-o", out}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const TRun run = testing::Unblocked(fifo, [&] { return Run(args); });
        EXPECT_EQ(run.Code, 1);
        EXPECT_NE(run.Err.find(refused), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// A description may keep a hot spot a BAM cannot: the build refuses it naming the
// description and the frame, where it named the output.
TEST_F(Cli, BuildNamesTheDescribedFrameOfABadHotSpot) {
    SavePng(ImageOf(2, 1, TPngLayout::RGBA, {250, 10, 10, 255, 10, 10, 250, 255}), P(Dir / "a.png"));
    const std::string text =
        R"({"cycles": [{"frames": [{"image": "a.png"}, {"image": "a.png", "center": {"x": 1, "y": 40000}}]}]})";
    const fs::path walk = Save("walk.json", rw::Bytes(text.begin(), text.end()));
    const TRun run = Run({"build", P(walk), "-o", P(Dir / "walk.bam")});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "kadrograf-cli: " + P(walk) +
                           ": cycles[0].frames[1]'s hot spot 1, 40000 lies outside the -32768 to 32767 a BAM frame entry holds\n");
}

TEST_F(Cli, BuildOfTheSecondGenerationWritesItsPagesBeside) {
    Save("MOS1000.PVRZ", {'o'});
    const fs::path out = Dir / "WALK.BAM";
    const TRun run = Run({"build", P(Bam), "--v2", "--quality", "fast", "-o", P(out)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, P(out) + ": 3 frames in 3 cycles, on page MOS1001.PVRZ\n");
    EXPECT_EQ(ReadText(Dir / "MOS1000.PVRZ"), "o");
    const TRun info = Run({"info", P(out)});
    EXPECT_NE(info.Out.find("BAM V2, 5 frames, 3 cycles"), std::string::npos) << info.Out;
}

// An output named as a page is no page of its own: the first page number passes over it,
// and a first page given that would write it is refused, forced too, leaving it as it was.
TEST_F(Cli, BuildOfAnOutputNamedAsAPageWritesNoPageOverIt) {
    const fs::path out = Dir / "MOS1000.PVRZ";
    const TRun run = Run({"build", P(Bam), "--v2", "--quality", "fast", "-o", P(out)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, P(out) + ": 3 frames in 3 cycles, on page MOS1001.PVRZ\n");
    const std::string built = ReadText(out);
    const TRun refused = Run({"build", P(Bam), "--v2", "--pvrz-start", "1000", "--force", "-o", P(out)});
    EXPECT_EQ(refused.Code, 1);
    EXPECT_EQ(refused.Err, "kadrograf-cli: " + P(out) + ": the output " + P(out) + " is one of its own pages\n");
    EXPECT_EQ(ReadText(out), built);
}

TEST_F(Cli, BuildMakesAMosOfEitherGenerationFromAPictureOrAMos) {
    // The fixture's tiles of 32 become tiles of 64, every colour kept.
    const fs::path v1 = Dir / "LAND.MOS", v2 = Dir / "LAND2.MOS", back = Dir / "BACK.MOS";
    TRun run = Run({"build", Entry(1), "-o", P(v1), "--compress"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, P(v1) + ": 70 x 37 pixels, colours mapped onto a palette for each tile: mean colour error "
                               "0.00 (PSNR infinite: exact) over 2590 pixels\n");
    EXPECT_NE(Run({"info", P(v1)}).Out.find("MOSC V1"), std::string::npos);
    EXPECT_NE(Run({"info", P(v1)}).Out.find("2x1 tiles of 64x64"), std::string::npos);
    run = Run({"build", P(v1), "--v2", "--pvrz-start", "auto", "-o", P(v2)});
    EXPECT_EQ(run.Out, P(v2) + ": 70 x 37 pixels, on page MOS1000.PVRZ\n") << run.Err;
    run = Run({"build", P(v2), "-o", P(back)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    for (const fs::path& mos : {Mos, v1, back}) Run({"mos", P(mos), "-o", P(mos.string() + ".bmp")});
    EXPECT_EQ(ReadBytes(Mos.string() + ".bmp"), ReadBytes(v1.string() + ".bmp"));
}

TEST_F(Cli, BuildConvertsATilesetBetweenTheGenerations) {
    fs::create_directory(Dir / "classic");
    const fs::path v1 = Dir / "classic" / "AR0100.TIS", v2 = Dir / "AR0200.TIS", back = Dir / "AR0300.TIS";
    rw::SaveFile(P(v1), rw::WriteTis({rw::PlainTile(255, 0, 0), rw::PlainTile(0, 0, 0), rw::PlainTile(0, 0, 255)}));
    TRun run = Run({"build", P(v1), "--v2", "-o", P(v2)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, P(v2) + ": 3 tiles, on page A020000.PVRZ\n");
    run = Run({"build", P(v2), "-o", P(back)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, P(back) + ": 3 tiles, colours mapped onto a palette for each tile: mean colour error 0.00 "
                                 "(PSNR infinite: exact) over 12288 pixels\n");

    const std::string out = P(Dir / "AR0400.TIS");
    Save("a040000.pvrz", {'o'});
    const struct {
        std::vector<std::string> Args;
        int Code;
        std::string Message;
    } cases[] = {
        {{"build", P(v1), P(v2), "-o", out}, 2, "a tileset is converted from one tileset; 2 inputs were given"},
        {{"build", P(v1), "-o", out, "--palette", P(Bam)}, 2, "--palette is not for a TIS V1"},
        {{"build", P(v1), "-o", out, "--center", "1,1"}, 2, "--center is not for a TIS V1"},
        {{"build", P(v1), "-o", out, "--v2", "--pvrz-start", "0"}, 2, "--pvrz-start is not for a TIS V2"},
        {{"build", P(v1), "-o", out, "--v2", "--game", P(Bam)}, 2, "--game is not for a TIS V2"},
        {{"build", P(Bam), "-o", out}, 1, P(Bam) + ": not a tileset"},
        {{"build", P(v1), "-o", out, "--v2"}, 1, out + ": the page " + P(Dir / "a040000.pvrz") + " is there already"},
        {{"build", P(v1), "-o", P(Dir / "TILES.TIS"), "--v2"}, 1, "\"TILES\" has no page names"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        run = Run(c.Args);
        EXPECT_EQ(run.Code, c.Code);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(Cli, DescriptionAsksForTheSecondGenerationAndItsFirstPage) {
    SavePng(MakePngImage(2, 2, TPngLayout::RGB), P(Dir / "dot.png"));
    const std::string text = R"({"options": {"v2": true, "firstPage": 42}, "cycles": [{"frames": [{"image": "dot.png"}]}]})";
    Save("dot.json", rw::Bytes(text.begin(), text.end()));
    const fs::path out = Dir / "DOT.BAM";
    const TRun run = Run({"build", P(Dir / "dot.json"), "-o", P(out)});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, P(out) + ": 1 frame in 1 cycle, on page MOS0042.PVRZ\n");
    // The command line's first page wins over the description's
    const TRun given = Run({"build", P(Dir / "dot.json"), "--v2", "--pvrz-start", "7", "-o", P(out)});
    EXPECT_EQ(given.Out, P(out) + ": 1 frame in 1 cycle, on page MOS0007.PVRZ\n") << given.Err;
}

}  // namespace
}  // namespace kadrograf::clitest
