#include "formats/MOS.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FormatsTesting.h"
#include "Raises.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

using testing::ColorAt;
using testing::PaletteColor;
using testing::ReadBmp;
using testing::StreamOf;

// A W x H picture of B-pixel tiles with no symmetry, each tile with a palette of its own
// (so a tile drawn in the wrong place, mirrored or upside down shows).
rw::Mos Picture(uint16_t Width, uint16_t Height, uint32_t Block) {
    rw::Mos mos{.Width = Width, .Height = Height, .BlockSize = Block};
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) mos.Pixels.push_back(uint8_t(x * 7 + y * 13 + x * y));
    const size_t tiles = size_t((Width + Block - 1) / Block) * ((Height + Block - 1) / Block);
    mos.Palettes.clear();
    for (size_t t = 0; t < tiles; ++t) {
        rw::Palette pal{};
        for (int i = 0; i < 256; ++i) rw::SetColor(pal, uint8_t(i), uint8_t(i), uint8_t(t * 50 + i / 2), uint8_t(t * 30));
        mos.Palettes.push_back(pal);
    }
    return mos;
}

// Every pixel of the assembled picture against the source's tiles.
void ExpectPicture(const TMemoryStream& Dest, const rw::Mos& Mos) {
    const QImage image = ReadBmp(Dest);
    ASSERT_EQ(image.width(), Mos.Width);
    ASSERT_EQ(image.height(), Mos.Height);
    const int columns = int((Mos.Width + Mos.BlockSize - 1) / Mos.BlockSize);
    int wrong = 0;
    for (int y = 0; y < Mos.Height; ++y)
        for (int x = 0; x < Mos.Width; ++x) {
            const size_t tile = size_t(y / Mos.BlockSize) * columns + x / Mos.BlockSize;
            const TColor expected = PaletteColor(Mos.Palettes[tile], Mos.Pixels[size_t(y) * Mos.Width + x]);
            if (ColorAt(image, x, y) != expected && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel at " << x << ", " << y;
        }
    EXPECT_EQ(wrong, 0);
}

TMemoryStream Assemble(const rw::Bytes& Bytes, int32_t Offset = 0) {
    TMemoryStream src = StreamOf(Bytes);
    TMemoryStream dest;
    AssembleMOS(src, dest, Offset);
    EXPECT_EQ(dest.Position(), 0);
    return dest;
}

TEST(MOS, AssemblesTilesWithNarrowerLastColumnAndRow) {
    const rw::Mos mos = Picture(100, 70, 64);
    const TMemoryStream dest = Assemble(rw::WriteMos(mos));
    ExpectPicture(dest, mos);
    EXPECT_EQ(dest.Memory()[28], 24);  // a 24-bit BMP

    EXPECT_EQ(std::memcmp(MosHeader.Signature, "MOS ", 4), 0);
    EXPECT_EQ(MosHeader.Width, 100);
    EXPECT_EQ(MosHeader.Height, 70);
    EXPECT_EQ(MosHeader.Columns, 2);
    EXPECT_EQ(MosHeader.Rows, 2);
    EXPECT_EQ(MosHeader.BlockSize, 64u);
    EXPECT_EQ(MosHeader.PaletteOffset, 24u);
    ASSERT_EQ(MosTiles.size(), 2u);
    ASSERT_EQ(MosTiles[1].size(), 2u);
    const struct { int Row, Column, Width, Height; } sizes[] = {{0, 0, 64, 64}, {0, 1, 36, 64}, {1, 0, 64, 6}, {1, 1, 36, 6}};
    for (const auto& s : sizes) {
        EXPECT_EQ(MosTiles[s.Row][s.Column].Width, s.Width) << s.Row << ", " << s.Column;
        EXPECT_EQ(MosTiles[s.Row][s.Column].Height, s.Height) << s.Row << ", " << s.Column;
    }
    // Tile data starts at 24 + 1028 x 4 = 4136; the offsets count from there.
    EXPECT_EQ(MosTiles[0][0].DataOffset, 0u);
    EXPECT_EQ(MosTiles[0][1].DataOffset, 64u * 64u);
    EXPECT_EQ(std::memcmp(MosTiles[1][1].Palette, mos.Palettes[3].data(), 1024), 0);
}

TEST(MOS, PadsRowsOfANarrowLastColumn) {
    const rw::Mos mos = Picture(130, 3, 64);
    ExpectPicture(Assemble(rw::WriteMos(mos)), mos);
    EXPECT_EQ(MosHeader.Columns, 3);
    EXPECT_EQ(MosTiles[0][2].Width, 2);
    // The last tile wrapped was 2 x 3: each row 2 indexes and 2 zero bytes.
    EXPECT_EQ(int32_t(BmpHeaderTemplate.biWidth), 2);  // by value: the field is unaligned
    EXPECT_EQ(uint32_t(BmpHeaderTemplate.biSizeImage), 3u * 4u);
}

TEST(MOS, AssemblesExactTilesAtAnOffset) {
    const rw::Mos mos = Picture(128, 128, 64);
    rw::Bytes bytes(77, 0xEE);
    const rw::Bytes content = rw::WriteMos(mos);
    bytes.insert(bytes.end(), content.begin(), content.end());
    ExpectPicture(Assemble(bytes, 77), mos);
    for (const auto& row : MosTiles)
        for (const TMOSTileEntry& tile : row) {
            EXPECT_EQ(tile.Width, 64);
            EXPECT_EQ(tile.Height, 64);
        }
}

TEST(MOS, EmptyGridGivesAWhitePicture) {
    rw::Mos mos = Picture(5, 3, 64);
    mos.Columns = 0;
    const QImage image = ReadBmp(Assemble(rw::WriteMos(mos)));
    ASSERT_EQ(image.width(), 5);
    ASSERT_EQ(image.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(ColorAt(image, x, y), clWhite);
}

TEST(MOS, GridLargerThanThePictureSkipsOuterTiles) {
    // A 4 x 3 grid on a picture that needs 2 x 2; the outer tiles' offsets point past the
    // end of the file, and their palettes and offsets are not read either.
    rw::Mos mos = Picture(100, 70, 64);
    mos.Columns = 4;
    mos.Rows = 3;
    mos.Palettes.resize(12, mos.Palettes[0]);
    std::swap(mos.Palettes[2], mos.Palettes[4]);  // tile (1, 0) is tile 4 in a 4-column grid
    std::swap(mos.Palettes[3], mos.Palettes[5]);
    rw::Bytes bytes = rw::WriteMos(mos);
    const auto palette = [](int Tile) { return int64_t(rw::MosPalettesOffset + rw::MosPaletteSize * size_t(Tile)); };
    for (int t : {2, 3, 6, 7, 8, 9, 10, 11}) rw::PutU32(bytes, size_t(palette(12) + 4 * t), 0xFFFFFF00);

    testing::TRecordingStream src;
    src.WriteBuffer(bytes.data(), bytes.size());
    TMemoryStream dest;
    AssembleMOS(src, dest, 0);

    ASSERT_EQ(MosTiles.size(), 2u);
    ASSERT_EQ(MosTiles[0].size(), 2u);
    EXPECT_FALSE(src.ReadAny(palette(2), palette(4)));   // palettes of tiles 2, 3
    EXPECT_FALSE(src.ReadAny(palette(6), palette(12)));  // palettes of tiles 6 to 11
    mos.Palettes = {mos.Palettes[0], mos.Palettes[1], mos.Palettes[4], mos.Palettes[5]};
    ExpectPicture(dest, mos);
}

TEST(MOS, HugeGridOnAnEmptyPictureReadsNoTile) {
    rw::Bytes bytes = rw::WriteMos({.Width = 0, .Height = 0, .BlockSize = 1, .Palettes = {}, .Columns = 0, .Rows = 0});
    rw::PutU16(bytes, rw::MosColumnsOffset, 65535);
    rw::PutU16(bytes, rw::MosRowsOffset, 65535);
    const TMemoryStream dest = Assemble(bytes);
    EXPECT_EQ(dest.Size(), 0);  // an empty picture saves as an empty stream
    EXPECT_TRUE(MosTiles.empty());
}

TEST(MOS, BlockSizeZeroIsADivisionByZero) {
    rw::Bytes bytes = rw::WriteMos(Picture(100, 70, 64));
    rw::PutU32(bytes, rw::MosBlockSizeOffset, 0);
    TMemoryStream src = StreamOf(bytes);
    TMemoryStream dest;
    EXPECT_RAISES(EDivByZero, "Division by zero", AssembleMOS(src, dest, 0));
    EXPECT_EQ(MosHeader.Width, 100);  // the header is kept all the same
    EXPECT_EQ(dest.Size(), 0);
}

TEST(MOS, CutShortIsAStreamReadError) {
    const rw::Bytes bytes = rw::WriteMos(Picture(100, 70, 64));
    const struct { const char* Name; size_t Length; } cases[] = {
        {"in the last tile", bytes.size() - 1},
        {"in the first tile", 4136 + 100},
        {"in the tables", 24 + 1024 + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream src = StreamOf(rw::Bytes(bytes.begin(), bytes.begin() + c.Length));
        TMemoryStream dest;
        EXPECT_RAISES(EReadError, "Stream read error", AssembleMOS(src, dest, 0));
        EXPECT_EQ(dest.Size(), 0);
    }
}

TEST(MOS, ShortHeaderLeavesNothingOfThePreviousOne) {
    Assemble(rw::WriteMos(Picture(100, 70, 64)));
    rw::Bytes bytes = rw::WriteMos(Picture(3, 2, 64));
    bytes.resize(12);  // up to Height; Columns, Rows, BlockSize and PaletteOffset missing
    TMemoryStream src = StreamOf(bytes);
    TMemoryStream dest;
    EXPECT_THROW(AssembleMOS(src, dest, 0), EDivByZero);
    EXPECT_EQ(MosHeader.Width, 3);
    EXPECT_EQ(MosHeader.Columns, 0);
}

TEST(MOS, PictureTooLargeToHoldIsRefusedByName) {
    rw::Bytes bytes = rw::WriteMos(Picture(100, 70, 64));
    rw::PutU16(bytes, rw::MosWidthOffset, 65535);
    rw::PutU16(bytes, rw::MosHeightOffset, 65535);
    TMemoryStream src = StreamOf(bytes);
    TMemoryStream dest;
    EXPECT_RAISES(EOutOfMemory, "A MOS picture of 65535 x 65535 pixels is too large", AssembleMOS(src, dest, 0));
    EXPECT_EQ(dest.Size(), 0);
    // 16384 x 16384 would still fit a bitmap, but not from a 24-byte header.
    rw::PutU16(bytes, rw::MosWidthOffset, 16384);
    rw::PutU16(bytes, rw::MosHeightOffset, 16384);
    src = StreamOf(bytes);
    EXPECT_THROW(AssembleMOS(src, dest, 0), EOutOfMemory);
}

}  // namespace
}  // namespace kadrograf
