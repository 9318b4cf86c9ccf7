// kadrograf-cli on a writer-made game: listing its chitin.key, resources named
// GAME/chitin.key:NAME.BAM in each place they can live, and export-all of the game.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CliTesting.h"
#include "KeyWriter.h"
#include "ResourceWriter.h"

namespace kadrograf {
namespace {

using namespace clitest;

// A one-frame BAM of two pixels, so that every resource of the game differs.
rw::Bytes TinyBam(uint8_t A, uint8_t B) {
    rw::Bam bam;
    bam.Frames.push_back({.Width = 2, .Height = 1, .Pixels = {A, B}});
    bam.Cycles.push_back({.Frames = {0}});
    return rw::WriteBam(bam);
}

// The game: data/Plain.BIF (the walker, the landscape, a text, a torch), data/packed.bif
// a BIFC holding a bird, an archive that is not there, and override/torch.bam in place of
// the archived torch. Its archive names are written in another case than the files.
class CliGame : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        fs::create_directories(Dir / "game" / "data");
        fs::create_directories(Dir / "game" / "override");
        Plain = Save("game/data/Plain.BIF", rw::WriteBif({{rw::ResTypeBam, rw::WriteBam(Walker())},
                                                          {rw::ResTypeMos, rw::WriteMos(Landscape())},
                                                          {rw::ResTypeText, rw::Bytes(Note.begin(), Note.end())},
                                                          {rw::ResTypeBam, TinyBam(1, 2)}}));
        Packed = Save("game/data/packed.bif", rw::WriteBifc(rw::WriteBif({{rw::ResTypeBam, TinyBam(5, 6)}}), 64));
        Torch = Save("game/override/torch.bam", TinyBam(3, 4));
        rw::Key key;
        key.Archives = {{.Name = "data\\plain.bif"}, {.Name = "DATA\\PACKED.BIF"}, {.Name = "data\\gone.bif"}};
        key.Resources = {{"HERO", rw::ResTypeBam, rw::Locator(0, 0)},  {"valley", rw::ResTypeMos, rw::Locator(0, 1)},
                         {"NOTE", rw::ResTypeText, rw::Locator(0, 2)}, {"TORCH", rw::ResTypeBam, rw::Locator(0, 3)},
                         {"BIRD", rw::ResTypeBam, rw::Locator(1, 0)},  {"GHOST", rw::ResTypeBam, rw::Locator(2, 0)}};
        Key = Save("game/chitin.key", rw::WriteKey(key));
    }

    std::string In(const std::string& Name) const { return P(Key) + ":" + Name; }

    fs::path Key, Plain, Packed, Torch;
};

TEST_F(CliGame, ListsNamesTypesAndWhereEachLives) {
    const TRun run = Run({"list", P(Key)});
    ASSERT_EQ(run.Code, 0) << run.Err;
    std::vector<std::tuple<std::string, std::string, std::string>> lines;
    std::istringstream in(run.Out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name, type, where;
        fields >> name >> type >> std::ws;
        std::getline(fields, where);
        lines.emplace_back(name, type, where);
    }
    using L = std::tuple<std::string, std::string, std::string>;
    ASSERT_EQ(lines.size(), 6u) << run.Out;
    EXPECT_EQ(lines[0], (L{"BIRD.BAM", "BAM", "archive data/packed.bif entry 0"}));
    EXPECT_EQ(std::get<0>(lines[1]), "GHOST.BAM");
    EXPECT_EQ(std::get<2>(lines[1]).rfind("missing: ", 0), 0u) << std::get<2>(lines[1]);
    EXPECT_NE(std::get<2>(lines[1]).find("gone.bif"), std::string::npos) << std::get<2>(lines[1]);
    EXPECT_EQ(lines[2], (L{"HERO.BAM", "BAM", "archive data/Plain.BIF entry 0"}));
    EXPECT_EQ(lines[3], (L{"NOTE", "0x03F4", "archive data/Plain.BIF entry 2"}));
    EXPECT_EQ(lines[4], (L{"TORCH.BAM", "BAM", "override override/torch.bam"}));
    EXPECT_EQ(lines[5], (L{"VALLEY.MOS", "MOS", "archive data/Plain.BIF entry 1"}));

    const TRun json = Run({"list", P(Key), "--json", "--type", "bam"});
    ASSERT_EQ(json.Code, 0) << json.Err;
    const QJsonArray resources = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out))["resources"].toArray();
    ASSERT_EQ(resources.size(), 4) << json.Out;
    EXPECT_EQ(resources[0]["place"].toString(), "archive");
    EXPECT_EQ(resources[0]["archive"].toString(), "data/packed.bif");
    EXPECT_EQ(resources[1]["place"].toString(), "missing");
    EXPECT_EQ(resources[3]["place"].toString(), "override");
    EXPECT_EQ(resources[3]["file"].toString(), "override/torch.bam");

    // A key under another name is told by its first bytes; --type is for games only.
    fs::copy_file(Key, Dir / "game" / "other.key");
    EXPECT_EQ(Run({"list", P(Dir / "game" / "other.key"), "--type", "mos"}).Out,
              "VALLEY.MOS     MOS     archive data/Plain.BIF entry 1\n");
    EXPECT_EQ(Run({"list", P(Plain), "--type", "bam"}).Code, 2);
}

// Override file names may hold any byte but "/": listed escaped as resource names are,
// so that no control sequence reaches the terminal and the JSON stays UTF-8.
TEST_F(CliGame, ListsOverrideFileNamesEscaped) {
    Save("game/override/\x1b[2J.bam", TinyBam(7, 8));
    Save("game/override/caf\xc9.bam", TinyBam(9, 10));
    const TRun run = Run({"list", P(Key), "--type", "bam"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("override override/\\x1B[2J.bam\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("override override/caf\\xC9.bam\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find('\x1b'), std::string::npos);

    const TRun json = Run({"list", P(Key), "--json", "--type", "bam"});
    ASSERT_EQ(json.Code, 0) << json.Err;
    EXPECT_TRUE(std::all_of(json.Out.begin(), json.Out.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); }))
        << json.Out;
    std::set<QString> files;
    for (const QJsonValue r : QJsonDocument::fromJson(QByteArray::fromStdString(json.Out))["resources"].toArray())
        files.insert(r["file"].toString());
    EXPECT_TRUE(files.count("override/\\x1B[2J.bam") && files.count("override/caf\\xC9.bam")) << json.Out;
}

// Each resource by its name converts to the same bytes as the file or entry it lives in.
TEST_F(CliGame, AResourceByNameIsTheFileOrEntryItLivesIn) {
    const struct {
        std::string Name, Direct;
        const char* Command;
    } cases[] = {
        {"HERO.BAM", P(Plain) + ":0", "gif"},    // a plain archive
        {"bird.bam", P(Packed) + ":0", "gif"},   // a compressed one, the name in any case
        {"TORCH.BAM", P(Torch), "gif"},          // the override file, not the archived torch
        {"VALLEY.MOS", P(Plain) + ":1", "mos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto convert = [&](const std::string& Source, const std::string& Output) {
            std::vector<std::string> args = {c.Command, Source, "-o", P(Dir / Output)};
            if (std::string(c.Command) == "gif") args.insert(args.end(), {"--cycle", "1"});
            const TRun run = Run(args);
            EXPECT_EQ(run.Code, 0) << run.Err;
            return ReadBytes(Dir / Output);
        };
        const std::vector<uint8_t> named = convert(In(c.Name), "named"), direct = convert(c.Direct, "direct");
        EXPECT_FALSE(named.empty());
        EXPECT_EQ(named, direct);
    }
    const TRun info = Run({"info", In("hero.bam")});
    ASSERT_EQ(info.Code, 0) << info.Err;
    EXPECT_EQ(info.Out.rfind(In("hero.bam") + ": BAM, 3 frames, 3 cycles", 0), 0u) << info.Out;
    const TRun frame = Run({"frame", In("HERO.BAM"), "--cycle", "3", "--frame", "1", "-o", P(Dir / "f.bmp")});
    EXPECT_EQ(frame.Code, 0) << frame.Err;
}

TEST_F(CliGame, MissingOrUnknownResourcesFailWithTheirReason) {
    const struct {
        std::string Source;
        int Code;
        std::vector<std::string> Told;
    } cases[] = {
        {In("GHOST.BAM"), 1, {"GHOST.BAM is missing", "gone.bif"}},
        {In("NOBODY.BAM"), 1, {"NOBODY"}},
        {In("VALLEY.BAM"), 1, {"VALLEY"}},          // the game has VALLEY as a MOS only
        {In("HERO.TXT"), 2, {"NAME.BAM"}},          // no form of a resource name
        {In("LONGERNAME.BAM"), 2, {"8 characters"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source);
        const TRun run = Run({"gif", c.Source, "--cycle", "1", "-o", P(Dir / "out.gif")});
        EXPECT_EQ(run.Code, c.Code) << run.Err;
        for (const std::string& told : c.Told) EXPECT_NE(run.Err.find(told), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(Dir / "out.gif"));
    }
}

TEST_F(CliGame, ExportAllNamesFilesAfterTheResourcesAndWritesWhatSingleConversionsWrite) {
    const TRun run = Run({"export-all", P(Key), "-o", P(Dir / "out"), "--jobs", "2"});
    EXPECT_EQ(run.Code, 1) << run.Err;  // the ghost's archive is not there
    EXPECT_NE(run.Err.find("GHOST.BAM is missing"), std::string::npos) << run.Err;
    EXPECT_EQ(FileNames(Dir / "out"), (std::set<std::string>{"BIRD-cycle01.gif", "HERO-cycle01.gif",
                                                             "HERO-cycle03.gif", "TORCH-cycle01.gif", "VALLEY.bmp"}));
    for (const auto& [name, cycle] : {std::pair{"HERO", 3}, std::pair{"BIRD", 1}, std::pair{"TORCH", 1}}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(name) + "-cycle0" + std::to_string(cycle) + ".gif";
        ASSERT_EQ(Run({"gif", In(std::string(name) + ".BAM"), "--cycle", std::to_string(cycle), "-o",
                       P(Dir / "single.gif")})
                      .Code,
                  0);
        EXPECT_EQ(ReadBytes(Dir / "out" / file), ReadBytes(Dir / "single.gif"));
    }
    ASSERT_EQ(Run({"mos", In("VALLEY.MOS"), "-o", P(Dir / "single.bmp")}).Code, 0);
    EXPECT_EQ(ReadBytes(Dir / "out" / "VALLEY.bmp"), ReadBytes(Dir / "single.bmp"));

    // One resource of the game alone.
    const TRun one = Run({"export-all", In("valley.mos"), "-o", P(Dir / "one")});
    EXPECT_EQ(one.Code, 0) << one.Err;
    EXPECT_EQ(FileNames(Dir / "one"), (std::set<std::string>{"VALLEY.bmp"}));
}

// A resource of the game and a loose file of its name would write the same files: the
// later source is refused. A resource given twice (by name, in another case) is
// converted once.
TEST_F(CliGame, ExportAllRefusesALooseFileNamedAsAResourceAndConvertsEachResourceOnce) {
    const std::string loose = P(Save("HERO.BAM", rw::WriteBam(Walker())));
    const TRun run = Run({"export-all", In("HERO.BAM"), loose, In("hero.bam"), "-o", P(Dir / "out")});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find(loose + ": its output names would be those of " + In("HERO.BAM") + "; not exported"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(FileNames(Dir / "out"), (std::set<std::string>{"HERO-cycle01.gif", "HERO-cycle03.gif"}));
    EXPECT_NE(run.Out.find("Wrote 2 files into " + P(Dir / "out") + " from 1 resource"), std::string::npos) << run.Out;
}

// A key's names are any bytes: none of them may lead out of the output folder (the
// override torch belongs to the game too).
TEST_F(CliGame, ExportAllKeepsEveryNameInsideTheOutputFolder) {
    rw::Key key;
    key.Archives = {{.Name = "data\\plain.bif"}};
    key.Resources = {{"../UP", rw::ResTypeBam, rw::Locator(0, 3)}, {"A/B", rw::ResTypeMos, rw::Locator(0, 1)}};
    Save("game/chitin.key", rw::WriteKey(key));
    const TRun run = Run({"export-all", P(Key), "-o", P(Dir / "out" / "in")});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(FileNames(Dir / "out" / "in"), (std::set<std::string>{"%2E%2E%2FUP-cycle01.gif", "A%2FB.bmp", "TORCH-cycle01.gif"}));
    EXPECT_EQ(FileNames(Dir / "out"), (std::set<std::string>{"in"}));
}

}  // namespace
}  // namespace kadrograf
