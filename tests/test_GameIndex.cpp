/*
 * Checks the index of a game: the key file is read into tables of archives and resources, loose
 * files in the override folder are laid over them, and a name and type is then located and opened
 * wherever it lives. The tests write a small game folder to disk, build TGame from its key and
 * compare places, reasons and contents. ReadKey is also tested by itself on patched bytes. Folder
 * contents must be in place before TGame is built, as it takes its listing from them. A resource
 * that cannot be reached stays listed as missing with a reason, and opening it raises an error.
 */
#include "formats/GameIndex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "KeyWriter.h"
#include "PvrzWriter.h"
#include "V2Writer.h"
#include "Raises.h"
#include "Samples.h"
#include "TempDir.h"
#include "formats/v2/ImagesV2.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// A BAM of one 2 x 1 frame of the given colours, so that every fixture resource differs.
rw::Bytes TinyBam(uint8_t A, uint8_t B) {
    rw::Bam bam;
    bam.Frames.push_back({.Width = 2, .Height = 1, .Pixels = {A, B}});
    bam.Cycles.push_back({.Frames = {0}});
    return rw::WriteBam(bam);
}

// A 4 x 4 texture page of one opaque colour, exact in DXT.
rw::Bytes Page(uint8_t Red, uint8_t Green, uint8_t Blue) {
    rw::Bytes rgba;
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {Red, Green, Blue, 255});
    return rw::WritePvrz({.Width = 4, .Height = 4, .Rgba = rgba});
}

// The bytes of an opened resource from its offset.
rw::Bytes Content(const TOpenedResource& Resource, size_t Size) {
    // Size is the caller's expected length, so a comparison covers that many bytes and would not
    // notice more after them. The call moves the position of the resource's stream.
    rw::Bytes bytes(Size);
    Resource.Stream->Seek(Resource.Offset, TSeekOrigin::soBeginning);
    Resource.Stream->ReadBuffer(bytes.data(), Size);
    return bytes;
}

// A folder of its own under the temporary folder, holding the game folder "game".
struct TGameFolder {
    // Root has to be declared before Game, whose path is made from it during construction.
    const testing::TTempDir Root;
    const fs::path Game = Root.Path / "game";
    TGameFolder() { fs::create_directories(Game); }
    void Write(const std::string& Name, const rw::Bytes& Bytes) const {
        // Parent folders are made on the way, so a name such as "cd2/Data/oncd.bif" needs no
        // preparation.
        fs::create_directories((Game / Name).parent_path());
        rw::SaveFile((Game / Name).string(), Bytes);
    }
    // The returned path is what TGame is opened with. Writing again replaces the key, which lets a
    // loop try many keys in one folder.
    std::string Key(const rw::Key& K) const {
        Write("chitin.key", rw::WriteKey(K));
        return (Game / "chitin.key").string();
    }
};

// The fixture game: a plain archive named in another case than its file, a BIFC holding
// a compressed BAM, an archive found as its .cbf twin, one on a CD, one that is not there,
// and an override folder with a file in place of an archived one, one the key does not
// name, a page, and files that are not resources.
class GameIndex : public ::testing::Test {
protected:
    void SetUp() override {
        Bytes["HERO.BAM"] = TinyBam(1, 2);  // the override file; the archive holds another
        Bytes["VALLEY.MOS"] = samples::Mos();
        // These map keys must be spelt just as ResourceFileName gives them, because tests look the
        // expected contents up by that name.
        Bytes["NOTES (type 0x03F4)"] = {'h', 'i'};
        Bytes["MOS0001.PVRZ"] = Page(255, 0, 0);
        Bytes["MOS0002.PVRZ"] = Page(0, 0, 255);  // the override file; the archive's is green
        Bytes["TORCH.BAM"] = TinyBam(3, 4);
        Bytes["BIRD.BAM"] = TinyBam(5, 6);
        Bytes["DISC.MOS"] = rw::WriteMos({.Width = 3, .Height = 1, .BlockSize = 2, .Pixels = {7, 8, 9}});
        Bytes["EXTRA.MOS"] = rw::WriteMos({.Width = 1, .Height = 1, .Pixels = {10}});
        // 8 x 4: page 1 (red, archived) on the left, page 2 (blue, the override file) on the right.
        Bytes["AR9000.MOS"] = rw::WriteMosV2({.Width = 8, .Height = 4,
                                              .Blocks = {{.Page = 1, .Width = 4, .Height = 4},
                                                         {.Page = 2, .Width = 4, .Height = 4, .TargetX = 4}}});

        // The order of entries fixes the file indices that the key refers to: 0 is the archived
        // hero, 1 the valley, 2 the notes, 3 and 4 the pages. Entries 0 and 4 differ from their
        // override files, so reading the wrong copy shows.
        Dir.Write("DATA/area.bif", rw::WriteBif({{rw::ResTypeBam, TinyBam(9, 9)},
                                                 {rw::ResTypeMos, Bytes["VALLEY.MOS"]},
                                                 {rw::ResTypeText, Bytes["NOTES (type 0x03F4)"]},
                                                 {rw::ResTypePvrz, Bytes["MOS0001.PVRZ"]},
                                                 {rw::ResTypePvrz, Page(0, 255, 0)}}));
        // Two layers of compression: the BAM is packed by itself, and the archive holding it is
        // packed again. Opening TORCH has to undo both.
        Dir.Write("DATA/packed.bif",
                  rw::WriteBifc(rw::WriteBif({{rw::ResTypeBam, rw::WriteBamc(Bytes["TORCH.BAM"])}}), 64));
        // The key asks for "Twin.bif", and no file of that name is written; the extension and the
        // case both differ.
        Dir.Write("DATA/twin.CBF", rw::WriteCbf(rw::WriteBif({{rw::ResTypeBam, Bytes["BIRD.BAM"]}})));
        Dir.Write("cd2/Data/oncd.bif", rw::WriteBif({{rw::ResTypeMos, Bytes["DISC.MOS"]}}));
        Dir.Write("DATA/v2.bif", rw::WriteBif({{rw::ResTypeMos, Bytes["AR9000.MOS"]}}));
        Dir.Write("Override/hero.BAM", Bytes["HERO.BAM"]);
        Dir.Write("Override/Extra.mos", Bytes["EXTRA.MOS"]);
        Dir.Write("Override/MOS0002.pvrz", Bytes["MOS0002.PVRZ"]);
        Dir.Write("Override/notes.txt", {1});
        Dir.Write("Override/LONGERNAME.bam", TinyBam(0, 0));  // no name of 8 bytes asks for it

        rw::Key key;
        // Positions in this list are the archive numbers in the locators below. Number 3,
        // "Gone.bif", is deliberately never written, and number 4 is to be looked for on the
        // second CD.
        key.Archives = {{.Name = "data\\Area.BIF"},   {.Name = "data\\Packed.bif"},
                        {.Name = "data\\Twin.bif"},   {.Name = "data\\Gone.bif"},
                        {.Name = "data\\OnCD.bif", .Location = rw::KeyLocationCD(2)}, {.Name = "data\\v2.bif"}};
        // Locator takes the archive number, then the file index in it. HERO and MOS0002 are listed
        // here and also lie in the override folder; EXTRA lies only there.
        key.Resources = {
            {"hero", rw::ResTypeBam, rw::Locator(0, 0)},     {"VALLEY", rw::ResTypeMos, rw::Locator(0, 1)},
            {"NOTES", rw::ResTypeText, rw::Locator(0, 2)},   {"MOS0001", rw::ResTypePvrz, rw::Locator(0, 3)},
            {"MOS0002", rw::ResTypePvrz, rw::Locator(0, 4)}, {"Torch", rw::ResTypeBam, rw::Locator(1, 0)},
            {"BIRD", rw::ResTypeBam, rw::Locator(2, 0)},     {"DISC", rw::ResTypeMos, rw::Locator(4, 0)},
            {"GHOST", rw::ResTypeBam, rw::Locator(3, 0)},    {"AR9000", rw::ResTypeMos, rw::Locator(5, 0)}};
        // The game itself is not opened here: each test builds its own TGame from this path, so it
        // can still replace an archive beforehand.
        KeyFile = Dir.Key(key);
    }

    TGameFolder Dir;
    std::string KeyFile;
    std::map<std::string, rw::Bytes> Bytes;  // by the name the listing shows
};

// "archive 2", "override", "missing": where a listing line says the resource lives.
std::string Where(const TGameResource& R) {
    // There is no default case, so a compiler can warn when a new place is added without a text
    // here; the "?" is for a value outside the three.
    switch (R.Place) {
        case TResourcePlace::Archive: return "archive " + std::to_string(R.Archive());
        case TResourcePlace::Override: return "override";
        case TResourcePlace::Missing: return "missing";
    }
    return "?";
}

TEST_F(GameIndex, ListsEveryResourceSortedWithWhereItLives) {
    const TGame game(KeyFile);
    std::vector<std::string> lines;
    for (const TGameResource& r : game.Resources()) lines.push_back(ResourceFileName(r) + " " + Where(r));
    // Ten names come from the key and EXTRA from the override folder. HERO and MOS0002 have one
    // line, not two, and neither "notes.txt" nor the ten-letter LONGERNAME gives a line.
    EXPECT_THAT(lines, ::testing::ElementsAre("AR9000.MOS archive 5", "BIRD.BAM archive 2", "DISC.MOS archive 4",
                                              "EXTRA.MOS override", "GHOST.BAM missing", "HERO.BAM override",
                                              "MOS0001.PVRZ archive 0", "MOS0002.PVRZ override",
                                              "NOTES (type 0x03F4) archive 0", "TORCH.BAM archive 1",
                                              "VALLEY.MOS archive 0"));
}

TEST_F(GameIndex, FindsEachResourceByNameInEachPlace) {
    const TGame game(KeyFile);
    const struct {
        const char* Name;
        uint16_t Type;
        const char* Shown;
        const char* File;  // the file it is read from, under the game folder
        uint32_t Entry;
    } cases[] = {
        {"valley", ResTypeMOS, "VALLEY.MOS", "DATA/area.bif", 1},        // key "data\Area.BIF", any case
        {"Notes", rw::ResTypeText, "NOTES (type 0x03F4)", "DATA/area.bif", 2},       // a type the viewer does not show
        {"TORCH", ResTypeBAM, "TORCH.BAM", "DATA/packed.bif", 0},        // BIFC holding a BAMC
        {"bird", ResTypeBAM, "BIRD.BAM", "DATA/twin.CBF", 0},            // the .cbf twin of "Twin.bif"
        {"DiSc", ResTypeMOS, "DISC.MOS", "cd2/Data/oncd.bif", 0},        // on CD 2, as its flags say
        {"HERO", ResTypeBAM, "HERO.BAM", "Override/hero.BAM", 0},        // the loose file, not the archive's
        {"extra", ResTypeMOS, "EXTRA.MOS", "Override/Extra.mos", 0},     // loose, not in the key
        {"MOS0002", ResTypePVRZ, "MOS0002.PVRZ", "Override/MOS0002.pvrz", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        const TGameLocation where = game.Locate(c.Name, c.Type);
        ASSERT_NE(where.Place, TResourcePlace::Missing) << where.Reason;
        // The expected path has the case of the file on disk, not of the key: "data\Area.BIF" must
        // come back as "DATA/area.bif".
        EXPECT_EQ(fs::path(where.File), Dir.Game / c.File);
        // Entry numbers have a meaning in archives alone, so the zeros given for loose files are
        // not compared.
        if (where.Place == TResourcePlace::Archive) {
            EXPECT_EQ(where.Entry, c.Entry);
        }
        const TOpenedResource opened = game.Open(c.Name, c.Type);
        // What is compared is the unpacked content: for TORCH that is the plain BAM, not the BAMC
        // stored in the archive.
        EXPECT_EQ(Content(opened, Bytes[c.Shown].size()), Bytes[c.Shown]);
        EXPECT_EQ(opened.Kind, c.Type == ResTypeBAM ? KindBAM : c.Type == ResTypeMOS ? KindMOS : KindNone);
    }
    // The original container is still told after the content has been unpacked.
    EXPECT_EQ(game.Open("torch", ResTypeBAM).Container, "BAMC V1");
    // The BAM of the same name and another type is not it; neither is a longer name.
    EXPECT_EQ(game.Find("VALLEY", ResTypeBAM), nullptr);
    // Find takes the bare name; the extension is not split off but counts as part of it, which
    // makes ten characters here.
    EXPECT_EQ(game.Find("VALLEY.MOS", ResTypeMOS), nullptr);
    EXPECT_THAT(game.Locate("NOBODY", ResTypeBAM).Reason, HasSubstr("NOBODY.BAM is not in the game"));
    EXPECT_THAT(game.Locate("LONGERNAME", ResTypeBAM).Reason, HasSubstr("longer than 8"));
}

TEST_F(GameIndex, MissingOrDamagedArchiveMakesOnlyItsResourcesMissing) {
    // This is the start of a compressed archive, a size of 100 and three more bytes, so it is
    // recognised but cannot be unpacked. It has to replace the fixture's file before the game is
    // opened.
    Dir.Write("DATA/packed.bif", rw::Bytes{'B', 'I', 'F', 'C', 'V', '1', '.', '0', 100, 0, 0, 0, 1, 2, 3});
    const TGame game(KeyFile);
    // That the file is absent is known from building the index, before any resource is asked for.
    EXPECT_EQ(game.Archives()[3].Missing, TMissingReason::ArchiveNotFound);

    // Reasons show archive names escaped: the backslash of the key's name appears as the four
    // characters \x5C.
    const struct {
        const char* Name;
        TMissingReason Reason;
        const char* Says;
    } cases[] = {
        {"GHOST", TMissingReason::ArchiveNotFound, "\"data\\x5CGone.bif\" is not there"},
        {"TORCH", TMissingReason::ArchiveUnreadable, "\"data\\x5CPacked.bif\" cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGameLocation where = game.Locate(c.Name, ResTypeBAM);
        EXPECT_EQ(where.Place, TResourcePlace::Missing);
        EXPECT_EQ(where.Missing, c.Reason);
        EXPECT_THAT(where.Reason, AllOf(HasSubstr(std::string(c.Name) + ".BAM is missing"), HasSubstr(c.Says)));
        // Open must raise the very text that Locate gives, so a user reads the same reason either
        // way.
        EXPECT_RAISES(EStreamError, where.Reason, game.Open(c.Name, ResTypeBAM));
    }
    // An archive next to the damaged one still opens.
    EXPECT_EQ(Content(game.Open("BIRD", ResTypeBAM), Bytes["BIRD.BAM"].size()), Bytes["BIRD.BAM"]);
}

TEST_F(GameIndex, FindsPagesThroughTheIndexOverrideFirst) {
    const TGame game(KeyFile);
    TPageCache pages(game.Pages());
    // Bytes of a row run red, green, blue, so index 0 is red and index 2 is blue. The archived
    // page 2 is green, which is why its green byte must be 0 below.
    EXPECT_EQ(pages.Page(1)->Row(0)[0], 255);  // red, from the archive
    EXPECT_EQ(pages.Page(2)->Row(0)[2], 255);  // blue, the override file in place of the green
    EXPECT_EQ(pages.Page(2)->Row(0)[1], 0);
    // Page 7 is neither in the key nor loose; the error names the file looked for, with the number
    // padded to four digits.
    EXPECT_RAISES(EStreamError, HasSubstr("MOS0007.PVRZ"), pages.Page(7));
}

TEST_F(GameIndex, SecondGenerationResourcesDrawPagesThroughTheGame) {
    // Declared outside the inner block so that it outlives the game it is opened from.
    TOpenedResource mos;
    {
        const TGame game(KeyFile);
        mos = game.Open("AR9000", ResTypeMOS);
        // Resources share the game's one page cache rather than each getting its own.
        EXPECT_EQ(mos.Pages, game.PageCache());
    }  // closed: what was opened from it still draws
    ASSERT_EQ(mos.Generation, TGeneration::Second);
    // Drawing happens after the game is gone, so it works only if the resource itself keeps its
    // stream and its pages alive.
    const TBitmap picture = AssembleMOSV2(ReadMOSV2(*mos.Stream, mos.Offset), *mos.Pages);
    // Pixels are alpha, red, green, blue. Column 1 lies in the left block, from page 1, and column
    // 6 is column 2 of the block placed at x 4, from page 2.
    EXPECT_EQ(picture.ScanLine(1)[1], 0xFFFF0000u);
    EXPECT_EQ(picture.ScanLine(2)[6], 0xFF0000FFu);
}

TEST_F(GameIndex, OpensFromSeveralThreadsAtOnce) {
    // One game is shared by the four threads, so opening archives, reading and unpacking all run
    // against the same object.
    const TGame game(KeyFile);
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Missing resources are skipped, since opening them would raise. The lookup uses at()
            // because operator[] may insert, and a std::map can be read from several threads only
            // while none changes it. An exception leaving a thread would end the whole program.
            for (const TGameResource& r : game.Resources())
                if (r.Place != TResourcePlace::Missing &&
                    Content(game.Open(r), Bytes.at(ResourceFileName(r)).size()) != Bytes.at(ResourceFileName(r)))
                    ++wrong;
        });
    // Joining comes before the count is read, and before the locals that the threads use by
    // reference go away.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
}

// An archive let go is opened again when next needed, while what was opened from it reads
// on; a failure to open one is told alike before and after.
TEST_F(GameIndex, AnArchiveLetGoIsOpenedAgainWhenNeeded) {
    rw::Bytes unsupported = rw::WriteBifc(rw::WriteBif({{rw::ResTypeBam, rw::WriteBamc(Bytes["TORCH.BAM"])}}));
    // Overwrites the four version bytes after the signature, leaving the rest of the packed
    // archive as it was.
    std::copy_n("V1  ", 4, unsupported.begin() + 4);
    Dir.Write("DATA/packed.bif", unsupported);
    const TGame game(KeyFile);
    const TOpenedResource bird = game.Open("BIRD", ResTypeBAM);  // read through the .cbf's content
    // Held until the end of the test: while the first object lives, a newly opened one cannot get
    // the same address, so the comparison of pointers below is meaningful.
    const std::shared_ptr<const TFileBIFF> first = game.OpenArchive(2);
    game.ReleaseArchive(2);
    // The resource was opened before the release and must still read its content.
    EXPECT_EQ(Content(bird, Bytes["BIRD.BAM"].size()), Bytes["BIRD.BAM"]);
    EXPECT_NE(game.OpenArchive(2), first);
    EXPECT_EQ(Content(game.Open("BIRD", ResTypeBAM), Bytes["BIRD.BAM"].size()), Bytes["BIRD.BAM"]);
    // The second round runs after a release and must fail with the same reason and the same kind
    // of error. Releasing archive 1 is also done here although it never opened successfully.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_THAT(game.Locate("TORCH", ResTypeBAM).Reason, HasSubstr("BIFC version \"V1  \" is not supported"));
        EXPECT_THROW(game.OpenArchive(1), EFormatError);
        game.ReleaseArchive(1);
    }
}

// ---- bad keys ----

rw::Key SmallKey() {
    // Needs no files on disk, since ReadKey works on bytes. THREE points at archive 1, file 1, so
    // that both numbers differ from 0 when read back.
    rw::Key key;
    key.Archives = {{.Name = "data\\A.bif"}, {.Name = "data\\B.bif"}};
    key.Resources = {{"ONE", rw::ResTypeBam, rw::Locator(0, 0)}, {"TWO", rw::ResTypeMos, rw::Locator(1, 0)},
                     {"THREE", rw::ResTypeBam, rw::Locator(1, 1)}};
    return key;
}

TEST(KeyReader, ReadsTheTables) {
    const TKey key = ReadKey(rw::WriteKey(SmallKey()));
    ASSERT_EQ(key.Archives.size(), 2u);
    EXPECT_EQ(key.Archives[1].Name, "data\\B.bif");
    EXPECT_EQ(key.Archives[1].Location, KeyLocationData);
    ASSERT_EQ(key.Resources.size(), 3u);
    EXPECT_EQ(NameBytes(key.Resources[2].Name), "THREE");
    EXPECT_EQ(key.Resources[2].Type, ResTypeBAM);
    EXPECT_EQ(key.Resources[2].ArchiveIndex(), 1u);
    EXPECT_EQ(key.Resources[2].FileIndex(), 1u);

    // Names folded to upper case in ASCII letters only; bytes past the first zero are padding.
    const struct {
        // The first name holds the neighbours of the letters in ASCII: "`" and "{" stand beside a
        // and z, "@" and "[" beside A and Z, which catches a range one character too wide.
        // Literals are split after \xFA because a following b would be read as a hex digit. Names
        // with a zero byte need their length given, or the string would end at it. Eight letters
        // fill the field with no zero left to end it.
        std::string Written;
        std::string Read;
    } names[] = {{"az`{@[", "AZ`{@["}, {"\xE1\xFA" "b\x7F", "\xE1\xFA" "B\x7F"}, {std::string("ab\0cd", 5), "AB"},
                 {"abcdefgh", "ABCDEFGH"}, {std::string("\0z", 2), ""}};
    rw::Key named;
    for (const auto& n : names) named.Resources.push_back({n.Written, 1, 0});
    const TKey read = ReadKey(rw::WriteKey(named));
    for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(NameBytes(read.Resources[i].Name), names[i].Read);
    // Comparing the stored name as a whole shows that the bytes after the zero, "cd" here, were
    // cleared and not just hidden by NameBytes.
    EXPECT_EQ(read.Resources[2].Name, (TResourceName{'A', 'B'}));

    // 4095, 16383 and 63 are the largest values of 12, 14 and 6 bits, which together fill the 32
    // bits of a locator. A mask too narrow or too wide by one bit would give another number.
    rw::Key full;
    full.Resources = {{"X", 7, rw::Locator(4095, 16383, 63)}};
    const TKey one = ReadKey(rw::WriteKey(full));
    const TKeyResource& x = one.Resources[0];
    EXPECT_EQ(x.ArchiveIndex(), 4095u);
    EXPECT_EQ(x.TilesetIndex(), 63u);
    EXPECT_EQ(x.FileIndex(), 16383u);
    // A key with no archives and no resources is valid.
    EXPECT_TRUE(ReadKey(rw::WriteKey({})).Resources.empty());
}

TEST(KeyReader, RejectsTablesAndNamesPastTheEnd) {
    const rw::Bytes good = rw::WriteKey(SmallKey());
    const uint32_t size = uint32_t(good.size());
    // The second archive's row, so that the error about its name length must say archive 1 and not
    // 0.
    const size_t secondArchive = rw::KeyArchivesOffset + rw::KeyArchiveEntrySize;
    // Several cases aim at the arithmetic of the bounds check. An offset of size - 4 lies inside
    // the file, but the table runs past its end. An offset near 2^32 would wrap if a length were
    // added in 32 bits: 0xFFFFFFF0 + 32 gives 16, which looks like a place in the file. A name
    // offset equal to the size is the first byte past the end.
    const struct {
        const char* What;
        std::function<void(rw::Bytes&)> Edit;
        const char* Says;
    } cases[] = {
        {"cut in the header", [](rw::Bytes& b) { b.resize(20); }, "shorter than its 24-byte header"},
        {"another signature", [](rw::Bytes& b) { b[3] = 'Z'; }, "not a KEY V1 file"},
        {"another version", [](rw::Bytes& b) { b[5] = '2'; }, "not a KEY V1 file"},
        {"archive count", [](rw::Bytes& b) { rw::PutU32(b, rw::KeyArchiveCountOffset, 1000); }, "archive table"},
        {"archive table offset", [&](rw::Bytes& b) { rw::PutU32(b, rw::KeyArchivesAtOffset, size - 4); },
         "archive table"},
        {"resource count of 2^32 - 1", [](rw::Bytes& b) { rw::PutU32(b, rw::KeyResourceCountOffset, 0xFFFFFFFF); },
         "resource table"},
        {"resource table offset near 2^32",
         [](rw::Bytes& b) { rw::PutU32(b, rw::KeyResourcesAtOffset, 0xFFFFFFF0); }, "resource table"},
        {"cut in the last resource", [](rw::Bytes& b) { b.pop_back(); }, "resource table"},
        {"name offset", [&](rw::Bytes& b) { rw::PutU32(b, rw::KeyArchivesOffset + rw::KeyArchiveNameOffset, size); },
         "name of archive 0"},
        {"name length", [&](rw::Bytes& b) { rw::PutU16(b, secondArchive + rw::KeyArchiveNameLength, 0xFFFF); },
         "name of archive 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh copy for each case keeps one edit from hiding the next.
        rw::Bytes bytes = good;
        c.Edit(bytes);
        EXPECT_RAISES(EFormatError, HasSubstr(c.Says), ReadKey(bytes));
    }
    const TGameFolder dir;
    // The same damage met through TGame must raise the format error, while a key that is not there
    // raises the error of opening a file.
    dir.Write("chitin.key", rw::Bytes(good.begin(), good.end() - 3));
    EXPECT_THROW(TGame((dir.Game / "chitin.key").string()), EFormatError);
    EXPECT_THROW(TGame((dir.Game / "none.key").string()), EFOpenError);
}

TEST(KeyReader, ShowsNamesOutsidePrintableAsciiEscaped) {
    const TGameFolder dir;
    dir.Write("data/a.bif", rw::WriteBif({{rw::ResTypeBam, TinyBam(1, 1)}}));
    rw::Key key;
    // The second name holds an escape byte that starts a terminal command, so printing it raw
    // would act on the terminal.
    key.Archives = {{.Name = "data\\a.bif"}, {.Name = "data\\\x1b[2Jevil.bif"}};
    // The name is split into pieces because a hex escape takes all the hex digits after it, and a,
    // b, c and d are hex digits.
    key.Resources = {{"\x01" "ab\xFF" "cd", rw::ResTypeBam, rw::Locator(0, 0)},
                     {"BAD", rw::ResTypeBam, rw::Locator(1, 0)}};
    const TGame game(dir.Key(key));

    const TGameResource* odd = game.Find("\x01" "AB\xFF" "cd", ResTypeBAM);
    ASSERT_NE(odd, nullptr);
    // Letters are shown folded to upper case and the two odd bytes as \x01 and \xFF; such a name
    // is still found and placed in its archive.
    EXPECT_EQ(ResourceFileName(*odd), "\\x01AB\\xFFCD.BAM");
    EXPECT_EQ(odd->Place, TResourcePlace::Archive);

    const TGameResource* bad = game.Find("BAD", ResTypeBAM);
    ASSERT_NE(bad, nullptr);
    // The archive is refused for its name, which is told apart from a file that was looked for and
    // not found.
    EXPECT_EQ(bad->Missing, TMissingReason::ArchiveRefused);
    EXPECT_THAT(game.MissingReason(*bad),
                AllOf(HasSubstr("data\\x5C\\x1B[2Jevil.bif"), HasSubstr("outside printable ASCII"),
                      Not(HasSubstr("\x1b"))));
    // The backslash is escaped too, so a name that really contains the characters \x7F cannot be
    // mistaken for one with the byte 0x7F.
    EXPECT_EQ(EscapedName("a\\b\x7f"), "a\\x5Cb\\x7F");
}

TEST(KeyReader, RefusesArchiveNamesLeadingOutOfTheGameFolder) {
    const TGameFolder dir;
    // Where the refused names would lead, there are archives to find.
    const rw::Bytes bif = rw::WriteBif({{rw::ResTypeBam, TinyBam(1, 1)}});
    // "..\x.bif" in the key would lead from the game folder to this file. As it exists, a missing
    // resource can only come from the refusal and not from a failed search.
    rw::SaveFile((dir.Root.Path / "x.bif").string(), bif);
    dir.Write("data/x.bif", bif);
    const std::string outside = (dir.Root.Path / "x.bif").string();
    // Both kinds of slash part a name: "data/../../x.bif" climbs out just like its backslash form.
    // "c:data\x.bif" is relative but still names a drive, and ".\." has nothing left once the dots
    // are taken away.
    const struct {
        std::string Name;
        const char* Says;
    } cases[] = {
        {"..\\x.bif", "\"..\""},        {"data\\..\\..\\x.bif", "\"..\""}, {"data/../../x.bif", "\"..\""},
        {"\\x.bif", "absolute path"},   {outside, "absolute path"},       {"C:\\x.bif", "names a drive"},
        {"c:data\\x.bif", "names a drive"}, {"", "no name"},          {".\\.", "no name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rw::Key key;
        key.Archives = {{.Name = c.Name}};
        key.Resources = {{"X", rw::ResTypeBam, rw::Locator(0, 0)}};
        const TGame game(dir.Key(key));
        // No path is kept for a refused archive, so nothing later can open it by mistake.
        EXPECT_TRUE(game.Archives()[0].Path.empty());
        const TGameLocation where = game.Locate("X", ResTypeBAM);
        EXPECT_EQ(where.Missing, TMissingReason::ArchiveRefused);
        EXPECT_THAT(where.Reason, AllOf(HasSubstr("X.BAM is missing"), HasSubstr("is refused"), HasSubstr(c.Says)));
        EXPECT_THROW(game.Open("X", ResTypeBAM), EStreamError);
    }
}

TEST(KeyReader, LocatorsToArchivesOrEntriesThatDoNotExistAreMissing) {
    const TGameFolder dir;
    dir.Write("data/a.bif", rw::WriteBif({{rw::ResTypeBam, TinyBam(1, 1)}, {rw::ResTypeBam, TinyBam(2, 2)}}));
    rw::Key key;
    key.Archives = {{.Name = "data\\a.bif"}};
    // HOLE asks for file index 50 of an archive with two entries. TILE has file index 0, which
    // does exist, but its tileset index 1 makes it a tileset locator, and it must not fall back to
    // file entry 0.
    key.Resources = {{"FAR", rw::ResTypeBam, rw::Locator(7, 0)},
                     {"HOLE", rw::ResTypeBam, rw::Locator(0, 50)},
                     {"TILE", rw::ResTypeBam, rw::Locator(0, 0, 1)},
                     {"FINE", rw::ResTypeBam, rw::Locator(0, 1)}};
    const TGame game(dir.Key(key));
    const struct {
        const char* Name;
        TMissingReason Reason;
        const char* Says;
    } cases[] = {
        {"FAR", TMissingReason::NoSuchArchive, "names archive 7, and the key lists 1"},
        {"HOLE", TMissingReason::NoSuchEntry, "no entry of file index 50 (it has 2 entries)"},
        {"TILE", TMissingReason::NoSuchTileset, "no tileset entry of tileset index 1 (it has 0 tileset entries)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGameLocation where = game.Locate(c.Name, ResTypeBAM);
        EXPECT_EQ(where.Missing, c.Reason);
        EXPECT_THAT(where.Reason, AllOf(HasSubstr(std::string(c.Name) + ".BAM is missing"), HasSubstr(c.Says)));
        EXPECT_THROW(game.Open(c.Name, ResTypeBAM), EStreamError);
    }
    // Lies in the same archive as HOLE and TILE, which shows that a bad locator spoils its own
    // resource alone.
    EXPECT_EQ(Content(game.Open("FINE", ResTypeBAM), TinyBam(2, 2).size()), TinyBam(2, 2));
}

TEST(KeyReader, MatchesTheFileIndexAgainstTheLowBitsOfEntryLocators) {
    const TGameFolder dir;
    rw::Bytes bif = rw::WriteBif({{rw::ResTypeBam, TinyBam(1, 1)}, {rw::ResTypeBam, TinyBam(2, 2)},
                                  {rw::ResTypeBam, TinyBam(3, 3)}});
    // Entries out of order, their high bits set as some archives have them.
    const uint32_t locators[] = {0xABC00002, 0x00000000, 0x00100001};
    // Replaces the locator at the start of each row. The low 14 bits of the three are 2, 0 and 1,
    // so position and file index agree for none of them.
    for (size_t i = 0; i < 3; ++i) rw::PutU32(bif, rw::BifEntriesOffset + rw::BifEntrySize * i, locators[i]);
    dir.Write("data/a.bif", bif);
    rw::Key key;
    key.Archives = {{.Name = "data\\a.bif"}};
    key.Resources = {{"A", rw::ResTypeBam, rw::Locator(0, 0)}, {"B", rw::ResTypeBam, rw::Locator(0, 1)},
                     {"C", rw::ResTypeBam, rw::Locator(0, 2)}};
    const TGame game(dir.Key(key));
    // A has file index 0, which the second row carries, so it is entry 1; B has 1, in the third
    // row, entry 2; C has 2, in the first row, entry 0. Taking the index as a position would give
    // each of them the wrong content.
    const struct {
        const char* Name;
        uint32_t Entry;
        rw::Bytes Bytes;
    } cases[] = {{"A", 1, TinyBam(2, 2)}, {"B", 2, TinyBam(3, 3)}, {"C", 0, TinyBam(1, 1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(game.Locate(c.Name, ResTypeBAM).Entry, c.Entry);
        EXPECT_EQ(Content(game.Open(c.Name, ResTypeBAM), c.Bytes.size()), c.Bytes);
    }
}

TEST(KeyReader, OfDuplicateNamesTheFirstListedWins) {
    const TGameFolder dir;
    dir.Write("data/a.bif", rw::WriteBif({{rw::ResTypeBam, TinyBam(1, 1)}, {rw::ResTypeBam, TinyBam(2, 2)}}));
    rw::Key key;
    key.Archives = {{.Name = "data\\a.bif"}};
    // ZED comes first in the key and last in the listing. "HERO" and "hero" are one name after
    // folding, so the third row is dropped, while the MOS of that name stays.
    key.Resources = {{"ZED", rw::ResTypeBam, rw::Locator(0, 1)},
                     {"HERO", rw::ResTypeBam, rw::Locator(0, 1)},
                     {"hero", rw::ResTypeBam, rw::Locator(0, 0)},
                     {"HERO", rw::ResTypeMos, rw::Locator(0, 0)}};  // another type: its own resource
    const TGame game(dir.Key(key));
    std::vector<std::string> lines;
    for (const TGameResource& r : game.Resources()) lines.push_back(ResourceFileName(r));
    EXPECT_THAT(lines, ::testing::ElementsAre("HERO.BAM", "HERO.MOS", "ZED.BAM"));
    // Entry 1 is that of the row listed first; the dropped row would give 0.
    EXPECT_EQ(game.Locate("hero", ResTypeBAM).Entry, 1u);
}

// A key of thousands of resources in no order, many named twice (in another case, or with
// another type), with bytes outside ASCII and types past 0x7FF, and loose files beside
// it: the listing is what a table by name and type makes of them when it is given the
// loose files first, then the key's resources in the key's order, keeping the first of each.
TEST(GameListing, IsSortedByNameAndTypeKeepingTheLooseFileOrTheFirstListed) {
    const TGameFolder dir;
    // Few different bytes make repeated names likely. Those from 0x80 up are negative where char
    // is signed, so a comparison of plain chars would sort them before the letters.
    const char bytes[] = {'a', 'A', 'z', 'Z', 'm', '0', '_', '\x7F', '\x80', '\xFF'};
    // 0x07FF and 0x0800 are neighbours, and the last two have the top bit set, which would put
    // them first if types were compared as signed numbers.
    const uint16_t types[] = {0x0001, 0x03E8, 0x03EC, 0x0404, 0x07FF, 0x0800, 0x8001, 0xFFFF};
    // A fixed start makes the same key on every run, so a failure can be repeated. It must not be
    // 0, from which these shifts and exclusive ors would never get away.
    uint32_t random = 2463534242u;
    const auto next = [&] {
        random ^= random << 13, random ^= random >> 17, random ^= random << 5;
        return random;
    };
    rw::Key key;
    key.Resources.push_back({"mZ", rw::ResTypeBam, rw::Locator(1, 0)});  // the loose MZ.bam takes its place
    for (uint32_t i = 1; i < 4000; ++i) {
        // Lengths run from 0 to 8, so empty names and names filling the whole field both occur.
        std::string name(next() % 9, ' ');
        for (char& c : name) c = bytes[next() % std::size(bytes)];
        // The file index is the row's own number, so the locator tells later which of several
        // equal names was kept; 3999 still fits in its 14 bits.
        key.Resources.push_back({name, types[next() % std::size(types)], rw::Locator(1, i)});  // no such archive
    }
    // The files are empty because the listing goes by their names. Of "m0.BAM" and "M0.bam" the
    // second wins, as upper-case letters come first in byte order.
    for (const char* file : {"MZ.bam", "m0.BAM", "M0.bam", "_.pvrz"}) dir.Write(std::string("override/") + file, {});

    using TLine = std::pair<std::pair<std::string, uint16_t>, std::string>;  // name and type: where it lives
    // The map sorts by name and then type, and std::string compares its bytes as unsigned, so it
    // gives the expected order without using any of the tested code. Loose files are entered
    // first, which makes them win.
    std::map<TLine::first_type, std::string> table = {{{"MZ", ResTypeBAM}, "override MZ.bam"},
                                                      {{"M0", ResTypeBAM}, "override M0.bam"},
                                                      {{"_", ResTypePVRZ}, "override _.pvrz"}};
    for (const rw::KeyResource& r : key.Resources) {
        std::string name = r.Name;
        for (char& c : name) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        // try_emplace leaves an existing line alone, so a later row of the same name and type
        // changes nothing.
        table.try_emplace({name, r.Type}, "key " + std::to_string(r.Locator));
    }
    const TGame game(dir.Key(key));
    std::vector<TLine> lines;
    for (const TGameResource& r : game.Resources())
        lines.push_back({{std::string(NameBytes(r.Name)), r.Type},
                         r.Place == TResourcePlace::Override
                             ? "override " + fs::path(game.OverrideFile(r)).filename().string()
                             : "key " + std::to_string(r.Locator)});
    const std::vector<TLine> expected(table.begin(), table.end());
    // The sizes must agree before the loop below may index both lists.
    ASSERT_EQ(lines.size(), expected.size());
    // Stops at the first line that differs; one extra line would otherwise shift and report
    // thousands.
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i;
}

// Each part of an archive's name is matched against the entries of its kind, so a file
// named like a folder in another case hides nothing; a link is taken for what it leads
// to, and a broken one is passed over.
TEST(GameListing, FindsEntriesOfTheirKindThroughLinks) {
    const TGameFolder dir;
    // The file "DATA" and the folder "data" have to exist side by side, so this test needs a file
    // system that tells upper and lower case apart.
    dir.Write("DATA", {1});  // a file, named like the folder below
    dir.Write("data/plain.bif", rw::WriteBif({{rw::ResTypeBam, TinyBam(1, 1)}}));
    rw::SaveFile((dir.Root.Path / "store.bif").string(), rw::WriteBif({{rw::ResTypeBam, TinyBam(2, 2)}}));
    // The first argument is what the link leads to, the second the link itself. The next one leads
    // to a file that is never made, which the call allows.
    fs::create_symlink(dir.Root.Path / "store.bif", dir.Game / "data/linked.bif");
    fs::create_symlink(dir.Root.Path / "nothing.bif", dir.Game / "data/broken.bif");
    fs::create_directories(dir.Root.Path / "disc/Data");
    rw::SaveFile((dir.Root.Path / "disc/Data/oncd.bif").string(), rw::WriteBif({{rw::ResTypeBam, TinyBam(3, 3)}}));
    // The whole CD folder is a link here, so the search has to pass through it to reach
    // "Data/oncd.bif".
    fs::create_directory_symlink(dir.Root.Path / "disc", dir.Game / "CD3");
    dir.Write("Override/TWIN.bam", TinyBam(4, 4));  // before "twin.BAM" in byte order: it wins
    dir.Write("Override/twin.BAM", TinyBam(5, 5));
    // A folder with the name of a resource; it must not be listed.
    fs::create_directories(dir.Game / "Override/FOLDER.bam");
    rw::SaveFile((dir.Root.Path / "loose.mos").string(), {});
    fs::create_symlink(dir.Root.Path / "loose.mos", dir.Game / "Override/Linked.mos");
    fs::create_symlink(dir.Root.Path / "nothing.mos", dir.Game / "Override/broken.mos");

    rw::Key key;
    key.Archives = {{.Name = "data\\Plain.bif"},
                    {.Name = "data\\Linked.bif"},
                    {.Name = "data\\OnCD.bif", .Location = rw::KeyLocationCD(3)},
                    {.Name = "data\\Broken.bif"}};
    key.Resources = {{"PLAIN", rw::ResTypeBam, rw::Locator(0, 0)}, {"LINKED", rw::ResTypeBam, rw::Locator(1, 0)},
                     {"ONCD", rw::ResTypeBam, rw::Locator(2, 0)}, {"BROKEN", rw::ResTypeBam, rw::Locator(3, 0)}};
    const TGame game(dir.Key(key));
    const std::vector<TGameArchive>& archives = game.Archives();
    EXPECT_EQ(archives[0].Path, (dir.Game / "data/plain.bif").string());
    // The path stays that of the link in the game folder and is not replaced by the file it leads
    // to.
    EXPECT_EQ(archives[1].Path, (dir.Game / "data/linked.bif").string());
    EXPECT_EQ(archives[2].Path, (dir.Game / "CD3/Data/oncd.bif").string());
    // A broken link counts as no file at all, the same as an archive that was never there.
    EXPECT_EQ(archives[3].Missing, TMissingReason::ArchiveNotFound);

    std::vector<std::string> lines;
    for (const TGameResource& r : game.Resources()) lines.push_back(ResourceFileName(r) + " " + Where(r));
    // LINKED appears twice because its BAM comes from the key and its MOS from the override
    // folder. The folder "FOLDER.bam" and the broken "broken.mos" leave no line.
    EXPECT_THAT(lines, ::testing::ElementsAre("BROKEN.BAM missing", "LINKED.BAM archive 1", "LINKED.MOS override",
                                              "ONCD.BAM archive 2", "PLAIN.BAM archive 0", "TWIN.BAM override"));
    // Each archive and loose file was given its own pixel values, so equal contents prove which
    // file was read: 3, 3 is the one behind the CD link and 4, 4 is "TWIN.bam".
    EXPECT_EQ(Content(game.Open("ONCD", ResTypeBAM), TinyBam(3, 3).size()), TinyBam(3, 3));
    EXPECT_EQ(Content(game.Open("TWIN", ResTypeBAM), TinyBam(4, 4).size()), TinyBam(4, 4));
}

}  // namespace
}  // namespace kadrograf
