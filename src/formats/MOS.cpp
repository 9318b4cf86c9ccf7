#include "formats/MOS.h"

#include <algorithm>
#include <cstring>

#include "platform/Bitmap.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

thread_local TMosHeader MosHeader = {};
thread_local std::vector<std::vector<TMOSTileEntry>> MosTiles;

namespace {

constexpr uint64_t MosHeaderSize = sizeof(TMosHeader);
constexpr uint64_t PaletteSize = sizeof(TPalette256);
// Each tile has a palette and a 32-bit data offset before the tile data starts.
constexpr uint64_t TableBytesPerTile = PaletteSize + 4;

// Tiles of Block pixels along an axis of Length pixels that cover some of it, at most Count.
uint32_t TilesInPicture(uint32_t Count, uint32_t Length, uint32_t Block) {
    return uint32_t(std::min<uint64_t>(Count, (uint64_t(Length) + Block - 1) / Block));
}

// Edge of tile Index along the axis: Block, or what is left of Length in the last tile.
uint16_t TileEdge(uint32_t Index, uint32_t Length, uint32_t Block) {
    return uint16_t(std::min<uint64_t>(Block, Length - uint64_t(Index) * Block));
}

// Palettes and data offsets of the tiles in the picture; they lie in tile order over
// the whole grid. Non-raising reads: what the source lacks stays zero.
void ReadTileTables(TStream& Src, int64_t Base, uint32_t Columns, uint32_t Rows) {
    const TMosHeader& h = MosHeader;
    const uint64_t gridTiles = uint64_t(h.Columns) * h.Rows;
    const int64_t palettesAt = Base + h.PaletteOffset;
    const int64_t offsetsAt = palettesAt + int64_t(PaletteSize * gridTiles);
    std::vector<uint8_t> palettes(PaletteSize * Columns);
    std::vector<uint32_t> offsets(Columns);

    MosTiles.assign(Rows, std::vector<TMOSTileEntry>(Columns));
    if (Columns == 0) return;
    for (uint32_t r = 0; r < Rows; ++r) {
        const uint64_t firstTile = uint64_t(r) * h.Columns;
        std::fill(palettes.begin(), palettes.end(), 0);
        std::fill(offsets.begin(), offsets.end(), 0);
        Src.Seek(palettesAt + int64_t(PaletteSize * firstTile), TSeekOrigin::soBeginning);
        Src.Read(palettes.data(), palettes.size());
        Src.Seek(offsetsAt + int64_t(4 * firstTile), TSeekOrigin::soBeginning);
        Src.Read(offsets.data(), 4 * offsets.size());
        for (uint32_t c = 0; c < Columns; ++c) {
            TMOSTileEntry& tile = MosTiles[r][c];
            tile.DataOffset = offsets[c];
            std::memcpy(tile.Palette, palettes.data() + PaletteSize * c, PaletteSize);
            tile.Width = TileEdge(c, h.Width, h.BlockSize);
            tile.Height = TileEdge(r, h.Height, h.BlockSize);
        }
    }
}

// Wraps one tile as an upright 8-bit BMP in Bmp: its rows lie top-down at DataAt in
// Src and are read bottom row first, each with one seek and one raising read.
void ReadTileBmp(TStream& Src, int64_t DataAt, const TMOSTileEntry& Tile, TMemoryStream& Bmp) {
    const uint32_t tw = Tile.Width, th = Tile.Height;
    const uint64_t stride = tw + RowPadding(tw);
    Bmp.Clear();
    WriteBmpHeader(Bmp, tw, th, Tile.Palette);
    Bmp.SetSize(int64_t(BmpPixelOffset + stride * th));  // the padding bytes start zero
    uint8_t* row = Bmp.Memory() + BmpPixelOffset;
    for (uint32_t k = th; k-- > 0; row += stride) {
        Src.Seek(DataAt + int64_t(uint64_t(tw) * k), TSeekOrigin::soBeginning);
        Src.ReadBuffer(row, tw);
    }
}

}  // namespace

void AssembleMOS(TStream& Src, TMemoryStream& Dest, int32_t Offset) {
    const int64_t base = Offset;
    MosHeader = {};
    Src.Seek(base, TSeekOrigin::soBeginning);
    Src.Read(&MosHeader, sizeof MosHeader);
    const TMosHeader& h = MosHeader;
    if (h.BlockSize == 0) {
        MosTiles.clear();
        throw EDivByZero();
    }

    RequirePicture("A MOS picture", h.Width, h.Height, MaxMOSPixels);
    TBitmap picture;
    picture.SetSize(h.Width, h.Height);  // starts white

    const uint32_t columns = TilesInPicture(h.Columns, h.Width, h.BlockSize);
    const uint32_t rows = TilesInPicture(h.Rows, h.Height, h.BlockSize);
    const int64_t tileDataAt = base + int64_t(MosHeaderSize + TableBytesPerTile * h.Columns * h.Rows);
    // Every tile's data lies at or after the start of the tile data: when that is past
    // the end of the source, the first tile row read fails. Failing here spares reading
    // (and holding) tables of a grid the source cannot hold.
    if (uint64_t(columns) * rows != 0 && tileDataAt >= Src.Size()) {
        MosTiles.clear();
        throw EReadError();
    }
    ReadTileTables(Src, base, columns, rows);

    TMemoryStream tileBmp;
    TBitmap tilePicture;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const TMOSTileEntry& tile = MosTiles[r][c];
            ReadTileBmp(Src, tileDataAt + tile.DataOffset, tile, tileBmp);
            tileBmp.SetPosition(0);
            tilePicture.LoadFromStream(tileBmp);
            picture.CopyRect(int(c * h.BlockSize), int(r * h.BlockSize), tilePicture, {0, 0, tile.Width, tile.Height});
        }

    Dest.Clear();
    picture.SaveToStream(Dest);
    Dest.SetPosition(0);
}

}  // namespace kadrograf
