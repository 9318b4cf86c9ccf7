// An area's picture: overlay 0 of its map, each cell drawn with its first tile (an
// animated cell's first frame), at full size (64 pixels a tile). The picture is made
// tile by tile straight into the output: only the picture and the tile being drawn are
// held, and the decoded texture pages of a second-generation tileset in their cache.
//
// Our choices where the format leaves room: the base layer is drawn opaque, every
// palette index with its own colour (index 0 is transparent only for tiles drawn over
// others, and real base tiles use it as a dark colour); a closed door's cell shows its
// secondary tile, and keeps its primary tile where it has none (NoSecondaryTile).
// Tiles that cannot be drawn because their tileset or their page is missing are filled
// with MissingTileColour, and the picture's notes say what was missing: the rest of the
// area is still worth seeing. A damaged tileset or map is an error instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/PngImage.h"
#include "formats/area/Tis.h"
#include "formats/area/Wed.h"
#include "formats/v2/PageCache.h"

namespace kadrograf {

// The colour of tiles whose tileset or page is missing: magenta, which no area uses.
constexpr uint8_t MissingTileColour[3] = {255, 0, 255};

struct TAreaOptions {
    // Draw every door closed; otherwise every door is drawn open (the tileset's own
    // tiles), whatever state the map stores.
    bool DoorsClosed = false;
};

// What the area is drawn from. Pages are those of a tileset of page tiles, numbered as
// its tiles number them (TilesetPageName gives their files' names).
struct TAreaTiles {
    TTileset* Tileset = nullptr;     // null when the tileset is missing
    std::string TilesetMissing;      // then: why, naming it
    TPageCache* Pages = nullptr;     // for page tiles; null when there are none to draw from
};

struct TAreaPicture {
    TPngImage Picture;               // RGB, Width x 64 by Height x 64 of overlay 0
    std::vector<std::string> Notes;  // what was missing, one line each; empty when nothing was
};

// Renders overlay 0. Raises, before drawing, EOutOfMemory for a picture past
// MaxBitmapPixels and EFormatError for a cell naming a tile past the tileset; while
// drawing, EFormatError for a page tile lying outside its page, and what the tileset's
// stream raises.
TAreaPicture RenderArea(const TWed& Wed, const TAreaTiles& Tiles, const TAreaOptions& Options = {});

// A tileset alone (Tiles.Tileset, not null): its tiles in order, in rows of Columns
// (fewer for a smaller tileset), the rest of the last row black. Raises as RenderArea.
TAreaPicture RenderTileset(const TAreaTiles& Tiles, uint32_t Columns = 16);

}  // namespace kadrograf
