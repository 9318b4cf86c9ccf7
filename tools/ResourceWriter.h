// Writer of game resource bytes: BAM animations, MOS pictures and BIF archives, for
// test fixtures, benchmarks, fuzz seeds and the demo folder. It knows nothing of the
// readers and writers in the core and depends on the standard library only, so that
// tests hold each against the other: it writes the odd and broken files the core's BAM
// writer never would.
//
// A fixture in a few lines:
//
//     rw::Bam bam;                                   // grey palette, RleIndex 0
//     bam.Frames.push_back({.Width = 3, .Height = 2, .Pixels = {1, 0, 0, 0, 7, 8}});
//     bam.Cycles.push_back({.Frames = {0}});
//     std::vector<uint8_t> bytes = rw::WriteBam(bam);
//
//     std::vector<uint8_t> bif = rw::WriteBif({{rw::ResTypeBam, bytes}, {rw::ResTypeMos, mos}});
//
// All numbers are written little-endian. Where a test needs a file the format forbids
// (a truncated frame, a patched data word), it edits the returned bytes: PutU16 and
// PutU32 write a number at a byte position, and the layouts below say where things are.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rw {

using Bytes = std::vector<uint8_t>;

// ---- palettes ----

// 256 entries of 4 bytes in file order: blue, green, red, reserved (0).
using Palette = std::array<uint8_t, 1024>;

// Entry i is the grey (i, i, i).
Palette GreyPalette();
void SetColor(Palette& Pal, uint8_t Index, uint8_t Red, uint8_t Green, uint8_t Blue);

// ---- BAM ----

struct BamFrame {
    uint16_t Width = 0;
    uint16_t Height = 0;
    int16_t CenterX = 0;
    int16_t CenterY = 0;
    Bytes Pixels;             // Width x Height palette indexes, top row first
    bool Compressed = true;   // stored run-length coded (data word bit 31 clear) or raw
    // Stored in place of the encoding of Pixels when set (odd or truncated codes).
    std::optional<Bytes> Data;
};

struct BamCycle {
    std::vector<uint16_t> Frames;  // frame numbers in playing order, copied into the lookup table
    // The cycle entry's FirstIndex; by default where its frames start in the lookup table.
    std::optional<uint16_t> FirstIndex;
};

struct Bam {
    uint8_t RleIndex = 0;
    Palette Pal = GreyPalette();
    std::vector<BamFrame> Frames;
    std::vector<BamCycle> Cycles;
};

// Layout written: header (24) | frame entries (12 each) at 24 | cycle entries (4 each)
// directly after | palette (1024) | lookup table (the cycles' frame lists, one after
// the other) | frame data, frame by frame in frame order (so truncating the file cuts
// the last frame's data first).
constexpr uint32_t BamFramesOffset = 24;
constexpr size_t BamFrameEntrySize = 12;
// Within a frame entry: the data word (its offset, bit 31 set for a frame not run-length coded).
constexpr size_t BamFrameDataWordOffset = 8;
Bytes WriteBam(const Bam& B);

// Run-length codes of Pixels: any byte but RleIndex stands for itself; a run of n
// RleIndex pixels (1 to 256) is RleIndex, n - 1. Runs are not split at row ends.
Bytes RleEncode(const Bytes& Pixels, uint8_t RleIndex);

// ---- MOS ----

struct Mos {
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint32_t BlockSize = 64;
    Bytes Pixels;                   // Width x Height palette indexes, top row first
    // One palette per tile in tile order; a single palette serves every tile.
    std::vector<Palette> Palettes = {GreyPalette()};
    // The tile grid; by default just enough tiles to cover the picture. A grid larger
    // than that gets empty tiles (DataOffset at the end of the data, no pixels).
    std::optional<uint16_t> Columns;
    std::optional<uint16_t> Rows;
};

// Layout written: header (24: "MOS V1  ", width, height, columns, rows, block size, palette
// offset) | palettes (1024 per tile) at 24 | DataOffset (4 per tile) | tile data at 24 +
// 1028 x tiles, tile after tile in tile order, rows top-down.
constexpr size_t MosWidthOffset = 8;
constexpr size_t MosHeightOffset = 10;
constexpr size_t MosColumnsOffset = 12;
constexpr size_t MosRowsOffset = 14;
constexpr size_t MosBlockSizeOffset = 16;
constexpr size_t MosPalettesOffset = 24;
constexpr size_t MosPaletteSize = 1024;
Bytes WriteMos(const Mos& M);

// ---- BIF ----

constexpr uint32_t ResTypeBam = 1000;
constexpr uint32_t ResTypeMos = 1004;
constexpr uint32_t ResTypeText = 1012;  // a kind of resource the viewer does not show

struct BifEntry {
    uint32_t ResType = 0;
    Bytes Data;
};

// A tileset entry's tiles, without a TIS header: Tiles.size() / TileSize tiles.
struct BifTileset {
    Bytes Tiles;
    uint32_t TileSize = 5120;  // 5120 for palette tiles, 12 for page tiles
};

// Layout written: signature and version "BIFFV1  " | FileCount | TilesetCount | 20 |
// entries (16 each: locator = entry number, offset, size, type) at 20 | tileset entries
// (20 each: locator = tileset number from 1 in bits 14 to 19, offset, tile count, tile
// size, type 0x3EB, 2 zero bytes) | the resources back to back | the tilesets' tiles.
constexpr size_t BifFileCountOffset = 8;
constexpr size_t BifTilesetCountOffset = 12;
constexpr uint32_t BifEntriesOffset = 20;
constexpr size_t BifEntrySize = 16;
constexpr size_t BifTilesetEntrySize = 20;
// Within a tileset entry.
constexpr size_t BifTilesetLocator = 0;
constexpr size_t BifTilesetOffset = 4;
constexpr size_t BifTilesetTileCount = 8;
constexpr size_t BifTilesetTileSize = 12;
// Where tileset entry Index lies in an archive of FileCount file entries.
constexpr size_t BifTilesetEntryAt(size_t FileCount, size_t Index) {
    return BifEntriesOffset + BifEntrySize * FileCount + BifTilesetEntrySize * Index;
}
Bytes WriteBif(const std::vector<BifEntry>& Entries, const std::vector<BifTileset>& Tilesets = {});

// ---- compressed containers (zlib) ----

// "BAMC" or "MOSC", "V1  ", the size of Inner, then Inner as one zlib stream.
constexpr size_t CompressedVersionOffset = 4;
constexpr size_t CompressedSizeOffset = 8;
constexpr size_t CompressedStreamOffset = 12;
Bytes WriteCompressedResource(const char (&Signature)[5], const Bytes& Inner);
inline Bytes WriteBamc(const Bytes& Bam) { return WriteCompressedResource("BAMC", Bam); }
inline Bytes WriteMosc(const Bytes& Mos) { return WriteCompressedResource("MOSC", Mos); }

// "BIFC", "V1.0", the size of Bif, then Bif cut into blocks of BlockSize bytes (the last
// may be shorter), each: inflated size, compressed size, one zlib stream.
constexpr size_t BifcSizeOffset = 8;
constexpr size_t BifcBlocksOffset = 12;
// Within a block: after its inflated size (at 0), its compressed size, then its stream.
constexpr size_t BifcBlockCompressedSizeOffset = 4;
constexpr size_t BifcBlockStreamOffset = 8;
Bytes WriteBifc(const Bytes& Bif, uint32_t BlockSize = 8192);

// "BIF ", "V1.0", the length of Name with its zero, Name, the size of Bif, the size of
// the stream, then Bif as one zlib stream (a ".cbf" archive).
constexpr size_t CbfNameLengthOffset = 8;
constexpr size_t CbfNameOffset = 12;
Bytes WriteCbf(const Bytes& Bif, const std::string& Name = "data.bif");

// One zlib stream of Data at the best compression.
Bytes Deflate(const Bytes& Data);

// One zlib stream of Piece repeated Times times, made without holding the content: each
// copy ends on a full flush, so every copy deflates to the same bytes, written once and
// repeated. For content of gigabytes (decompression bombs, huge archives).
Bytes DeflateRepeated(const Bytes& Piece, uint64_t Times);

// Bytes placed at an offset of content that is zero elsewhere.
struct Placed {
    uint64_t Offset = 0;
    Bytes Data;
};

// A BIFC as WriteBifc writes it, of Size bytes of content that are zero but for the
// Placed bytes, made without holding the content: blocks of zeros are deflated once.
Bytes WriteSparseBifc(uint32_t Size, const std::vector<Placed>& Content, uint32_t BlockSize = 1 << 20);

// ---- helpers ----

void PutU16(Bytes& Data, size_t Position, uint16_t Value);
void PutU32(Bytes& Data, size_t Position, uint32_t Value);

// Writes Data to the file; throws std::runtime_error naming the file on failure.
void SaveFile(const std::string& FileName, const Bytes& Data);

}  // namespace rw
