/*
 * Checks how archives are opened: their counts, file rows and tileset rows, and how single files
 * are recognised by their first bytes. The tests build an archive in memory, patch or cut its
 * bytes where damage is wanted, save it in a temporary folder and open it with TFileBIFF. Rows
 * that the file is too short to hold read as zeros, while a count far beyond the file raises an
 * error. Expected offsets are worked out from the layout of a 20-byte header, 16 bytes a file row
 * and 20 bytes a tileset row, followed by the contents.
 */
#include "formats/FileBIFF.h"

#include <gtest/gtest.h>

#include <string>

#include "FormatsTesting.h"
#include "formats/Key.h"
#include "Raises.h"
#include "TempDir.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

class FileBIFF : public ::testing::Test {
protected:
    // With the default name a second call replaces the first file, so a test must finish with an
    // opened archive before it saves the next under that name.
    std::string Save(const rw::Bytes& Bytes, const std::string& Name = "test.bif") {
        const std::string path = (Dir.Path / Name).string();
        rw::SaveFile(path, Bytes);
        return path;
    }
    const testing::TTempDir Dir;
};

TEST_F(FileBIFF, ReadsEntriesAndTellsTheirKinds) {
    const struct { uint32_t ResType; uint16_t Kind; } cases[] = {
        {1000, KindBAM}, {1004, KindMOS}, {1001, KindNone}, {1008, KindNone},
        {1000 | 0x10000, KindNone},  // the whole 32-bit value counts, not its low half
        {1004 | 0x1000000, KindNone}, {0, KindNone},
    };
    std::vector<rw::BifEntry> entries;
    for (const auto& c : cases) entries.push_back({c.ResType, rw::Bytes(3, 7)});
    TFileBIFF bif(Save(rw::WriteBif(entries)));

    ASSERT_EQ(bif.FileCount, std::size(cases));
    for (uint32_t i = 0; i < bif.FileCount; ++i) {
        EXPECT_EQ(bif.EntryKind(i), cases[i].Kind) << "type " << cases[i].ResType;
        EXPECT_EQ(bif.Entry(i).Locator, i);
        // Seven rows put the contents at 20 + 16 * 7 = 132; with 3 bytes an entry, entry 2 starts
        // at 138.
        EXPECT_EQ(bif.Entry(i).Offset, 20 + 16 * std::size(cases) + 3 * i);
        EXPECT_EQ(bif.Entry(i).Size, 3u);
        EXPECT_EQ(bif.Entry(i).ResType, cases[i].ResType);
    }
    // The count itself is the first index out of range.
    EXPECT_THROW(bif.EntryKind(bif.FileCount), EListError);
}

TEST_F(FileBIFF, EmptyArchiveHasNoEntries) {
    TFileBIFF bif(Save(rw::WriteBif({})));
    EXPECT_EQ(bif.FileCount, 0u);
    EXPECT_THROW(bif.Entry(0), EListError);
}

TEST_F(FileBIFF, ShortArchiveKeepsZeroRows) {
    // Five entries announced, the file ends after the third.
    rw::Bytes bytes = rw::WriteBif({{1000, {}}, {1004, {}}, {1000, {}}});
    // Just the count is changed; the three rows written before stay as they were.
    rw::PutU32(bytes, rw::BifFileCountOffset, 5);
    TFileBIFF bif(Save(bytes));
    ASSERT_EQ(bif.FileCount, 5u);
    EXPECT_EQ(bif.EntryKind(2), KindBAM);
    // Zeroed rows have resource type 0, which is no picture kind, so they are passed over as
    // KindNone instead of raising an error.
    for (uint32_t i : {3u, 4u}) {
        EXPECT_EQ(bif.Entry(i).Offset, 0u);
        EXPECT_EQ(bif.Entry(i).ResType, 0u);
        EXPECT_EQ(bif.EntryKind(i), KindNone);
    }

    // The count is made of the bytes the file holds.
    EXPECT_EQ(TFileBIFF(Save(rw::Bytes(bytes.begin(), bytes.begin() + 10))).FileCount, 5u);
    // The count starts at byte 8, after signature and version. Ten bytes keep its low half, 5 and
    // 0, so it still reads 5; seven bytes end before it and it reads 0.
    EXPECT_EQ(TFileBIFF(Save(rw::Bytes(bytes.begin(), bytes.begin() + 7))).FileCount, 0u);
}

TEST_F(FileBIFF, CountFarBeyondTheFileFailsBeforeAllocating) {
    rw::Bytes bytes = rw::WriteBif({{1000, {1, 2, 3}}});
    // 0xFFFFFFF0 rows of 16 bytes would take nearly 64 GiB, so the count has to be held against
    // the file's size first.
    rw::PutU32(bytes, rw::BifFileCountOffset, 0xFFFFFFF0);
    EXPECT_RAISES(EOutOfMemory, ::testing::HasSubstr("4294967280 entries"), TFileBIFF bif(Save(bytes)));
}

TEST_F(FileBIFF, OpeningReadsOnlyTheHeaderAndTheTable) {
    // The contents come to 500,000 bytes against 160,016 of header and table, so a reader that
    // touched them would show in the byte count below.
    std::vector<rw::BifEntry> entries(10000, rw::BifEntry{rw::ResTypeBam, rw::Bytes(50, 1)});
    TFileBIFF bif(Save(rw::WriteBif(entries)));
    ASSERT_EQ(bif.FileCount, 10000u);
    // The signature, the file and tileset counts, then the entries
    EXPECT_EQ(dynamic_cast<TFileStream&>(*bif.Stream).BytesRead(), 8u + 8u + 16u * 10000u);
    EXPECT_EQ(bif.Entry(9999).Offset, 20u + 16u * 10000u + 50u * 9999u);
}

// The tileset table follows the file table, in plain and compressed archives alike.
TEST_F(FileBIFF, ReadsTheTilesetTableAfterTheFileTable) {
    const rw::Bytes plain = rw::WriteBif({{1000, rw::Bytes(3, 7)}, {1004, rw::Bytes(5, 1)}},
                                         {{rw::Bytes(2 * 5120, 9)}, {rw::Bytes(3 * 12, 4), 12}});
    // Offsets are expected alike for the three forms, since they count in the unpacked archive and
    // not in the compressed file.
    for (const rw::Bytes& bytes : {plain, rw::WriteBifc(plain, 64), rw::WriteCbf(plain)}) {
        TFileBIFF bif(Save(bytes));
        ASSERT_EQ(bif.FileCount, 2u);
        ASSERT_EQ(bif.TilesetCount, 2u);
        EXPECT_EQ(bif.Entry(1).Size, 5u);
        // 20 + 32 + 40 + 3 + 5 = 100: tiles follow both tables and the contents of the two files.
        // The second tileset starts after two tiles of 5120 bytes, at 10340.
        const uint32_t tiles = 20 + 16 * 2 + 20 * 2 + 3 + 5;
        const struct { uint32_t Offset, Count, Size; } expected[] = {{tiles, 2, 5120}, {tiles + 2 * 5120, 3, 12}};
        for (uint32_t i = 0; i < 2; ++i) {
            const TBIFFTilesetEntry e = bif.TilesetEntry(i);
            // Tileset numbers in locators start at 1, so row 0 carries 1.
            EXPECT_EQ(LocatorTileset(e.Locator), i + 1);
            EXPECT_EQ(e.Offset, expected[i].Offset);
            EXPECT_EQ(e.TileCount, expected[i].Count);
            EXPECT_EQ(e.TileSize, expected[i].Size);
            EXPECT_EQ(e.ResType, 0x3EBu);
        }
        EXPECT_THROW(bif.TilesetEntry(2), EListError);
    }
}

// A cut tileset table keeps its rows zero-filled, as the file table does; one running far
// past the end of the file fails before anything is allocated.
TEST_F(FileBIFF, ShortTilesetTableKeepsZeroRowsAndAHugeOneFails) {
    rw::Bytes bytes = rw::WriteBif({{1000, {}}}, {{rw::Bytes(5120, 1)}});
    rw::PutU32(bytes, rw::BifTilesetCountOffset, 3);
    // The cut falls after the first tileset row: of the three rows announced one is left, and the
    // tile data is gone.
    bytes.resize(rw::BifTilesetEntryAt(1, 1));
    for (const rw::Bytes& cut : {bytes, rw::WriteBifc(bytes, 16)}) {
        TFileBIFF bif(Save(cut));
        ASSERT_EQ(bif.TilesetCount, 3u);
        EXPECT_EQ(bif.TilesetEntry(0).TileCount, 1u);
        EXPECT_EQ(bif.TilesetEntry(1).Locator, 0u);
        EXPECT_EQ(bif.TilesetEntry(2).TileSize, 0u);
    }
    rw::PutU32(bytes, rw::BifTilesetCountOffset, 0xFFFFFFF0);
    EXPECT_RAISES(EOutOfMemory, ::testing::HasSubstr("4294967280 tileset entries"), TFileBIFF bif(Save(bytes)));
}

TEST_F(FileBIFF, MissingFileCannotBeOpened) {
    const std::string path = (Dir.Path / "missing.bif").string();
    const std::string message = "Cannot open file \"" + path + "\". No such file or directory";
    EXPECT_RAISES(EFOpenError, message, TFileBIFF bif(path));
    EXPECT_RAISES(EFOpenError, message, DetectImageType(path));
}

TEST_F(FileBIFF, DetectImageTypeLooksAtTheFirstFourBytesOnlyAndKnowsCompressedResources) {
    // The fourth byte decides: "BAM " and "BAMC" are known, "BAM" alone is one byte short. "MOS Z"
    // shows that the version is not looked at, and lower case is not accepted.
    const struct { std::string Content; uint16_t Kind; } cases[] = {
        {"BAM V1  rest", KindBAM}, {"MOS V1  rest", KindMOS}, {"BAM ", KindBAM}, {"MOS Z", KindMOS},
        {"BAMCV1  ", KindBAM},     {"MOSC", KindMOS},         {"BIFC", KindNone}, {"bam V1  ", KindNone},    {"mos V1", KindNone}, {"BAM", KindNone},
        {"", KindNone},            {"BIFFV1  ", KindNone},
    };
    for (const auto& c : cases) {
        const std::string path = Save(rw::Bytes(c.Content.begin(), c.Content.end()), "loose.bin");
        EXPECT_EQ(DetectImageType(path), c.Kind) << '"' << c.Content << '"';
    }
}

}  // namespace
}  // namespace kadrograf
