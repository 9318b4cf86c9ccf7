// WED maps: the input read as a map, then its base layer drawn over a sample tileset of
// four palette tiles, doors open and closed. A map read must keep its doors inside
// overlay 0, its cells inside their lookup tables (held for overlay 0 alone) and its
// tilesets' names free of paths; the area must come out at the overlay's size, and each
// tile row drawn alone as the whole picture has it.
#include <algorithm>
#include <string>
#include <vector>

#include "AreaWriter.h"
#include "FuzzSupport.h"
#include "Targets.h"
#include "formats/area/AreaRender.h"
#include "formats/area/Wed.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

namespace {

// Overlays of more cells take the same paths as smaller ones and would only slow the run down.
constexpr uint64_t FuzzCells = 64;

}  // namespace

void kadrograf::fuzz::FuzzWed(const uint8_t* Data, size_t Size) {
    TWed wed;
    if (!Guarded([&] { wed = ReadWed(std::span(Data, Size)); })) return;
    Check(!wed.Overlays.empty(), "a map without a base layer");
    for (const TWedOverlay& overlay : wed.Overlays) {
        const bool base = &overlay == &wed.Overlays.front();
        Check(overlay.Cells.size() == (base ? size_t(overlay.Width) * overlay.Height : 0),
              base ? "a tilemap of another size" : "an overlay past the first holding its cells");
        const std::string& name = overlay.Tileset;
        Check(name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos,
              "a tileset named by a path");
        for (const TWedCell& cell : overlay.Cells) Check(cell.Start < overlay.Lookup.size(), "a cell past its lookup table");
    }
    const TWedOverlay& base = wed.Overlays.front();
    for (const TWedDoor& door : wed.Doors)
        for (const uint16_t cell : door.Cells) Check(cell < base.Cells.size(), "a door outside overlay 0");
    if (base.Cells.size() > FuzzCells) return;

    static const rw::Bytes tiles = rw::WriteTis({rw::PlainTile(1, 2, 3), rw::PlainTile(4, 5, 6), rw::TisTile{},
                                                 rw::PlainTile(7, 8, 9)});
    for (const bool closed : {false, true}) {
        TTileset tileset(tiles);
        TAreaPicture area;
        if (!Guarded([&] { area = RenderArea(wed, {.Tileset = &tileset}, {.DoorsClosed = closed}); })) continue;
        Check(area.Picture.Width == base.Width * TileSide && area.Picture.Height == base.Height * TileSide,
              "an area of another size than its overlay");
        // Drawn a row at a time, from the bottom up, as a BMP is written: the same rows.
        TTileRows rows = AreaRows(wed, {.Tileset = &tileset}, {.DoorsClosed = closed});
        TPngImage band;
        for (uint32_t row = rows.Rows(); row-- > 0;) {
            rows.Draw(row, 1, band);
            Check(std::equal(band.Pixels.begin(), band.Pixels.end(), area.Picture.Row(row * TileSide)),
                  "a row drawn alone unlike the whole picture's");
        }
    }
}
