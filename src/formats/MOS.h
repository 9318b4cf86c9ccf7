// MOS pictures: a grid of square 8-bit tiles, each with its own palette, assembled into
// one true-colour bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/BmpHeader.h"
#include "platform/Streams.h"

namespace kadrograf {

// Laid out as in the file (no padding is needed).
struct TMosHeader {
    char Signature[4];
    char Version[4];
    uint16_t Width;          // picture W, pixels
    uint16_t Height;         // picture H, pixels
    uint16_t Columns;        // tile grid
    uint16_t Rows;
    uint32_t BlockSize;      // tile edge B, pixels
    uint32_t PaletteOffset;  // the tile palettes, then the tile data offsets
};
static_assert(sizeof(TMosHeader) == 24);

// A tile of the MOS as its tables give it: where its data lies, its palette, its size.
struct TMOSTileEntry {
    uint32_t DataOffset = 0;  // from the start of the tile data
    TPalette256 Palette = {};
    uint16_t Width = 0;       // B, or what is left of the picture in the last column
    uint16_t Height = 0;      // B, or what is left in the last row
};

// The header of the MOS last assembled (all zero before the first).
extern thread_local TMosHeader MosHeader;
// The tiles of the MOS last assembled, by row then column: the tiles that cover some of
// the picture. Tiles of the grid wholly outside the picture are neither read nor kept.
extern thread_local std::vector<std::vector<TMOSTileEntry>> MosTiles;

// Reads the MOS at Offset in Src and puts a BMP of the whole picture, at
// DisplayPixelFormat, into Dest (empty), positioned at 0; parts no tile covers are white.
// The tables are read non-raising (what lies past the end reads as zero), the tile rows
// raising. Raises EDivByZero ("Division by zero") for BlockSize 0, EReadError ("Stream
// read error") when tile data runs past the end of Src, EOutOfMemory naming the size for
// a picture too large to hold; Dest stays empty then.
void AssembleMOS(TStream& Src, TMemoryStream& Dest, int32_t Offset);

}  // namespace kadrograf
