#include "DemoArea.h"

#include "AreaWriter.h"
#include "DemoLandscape.h"

namespace {

// Tile (Column, Row) of the landscape with its own palette.
rw::TisTile LandscapeTile(const rw::Mos& Valley, int Column, int Row) {
    rw::TisTile tile{.Pal = Valley.Palettes[size_t(Row) * ((Valley.Width + 63) / 64) + size_t(Column)]};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tile.Pixels[size_t(y) * 64 + x] = Valley.Pixels[size_t(Row * 64 + y) * Valley.Width + Column * 64 + x];
    return tile;
}

// The tile with its colours scaled by Percent, and blue raised by Blue.
rw::TisTile Tinted(rw::TisTile Tile, int Percent, int Blue = 0) {
    for (size_t i = 0; i < 256; ++i)
        for (size_t c = 0; c < 3; ++c) {
            const int v = Tile.Pal[4 * i + c] * Percent / 100 + (c == 0 ? Blue : 0);  // blue is the first byte
            Tile.Pal[4 * i + c] = uint8_t(v > 255 ? 255 : v);
        }
    return Tile;
}

// The closed gate: dark wooden bars over the tile.
rw::TisTile Barred(rw::TisTile Tile) {
    rw::SetColor(Tile.Pal, 255, 70, 45, 25);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x % 16 < 5 || y % 32 < 4) Tile.Pixels[size_t(y) * 64 + x] = 255;
    return Tile;
}

}  // namespace

DemoArea MakeDemoArea() {
    const rw::Mos valley = LandscapeMos();
    std::vector<rw::TisTile> tiles;
    for (int row = 0; row < DemoAreaRows; ++row)
        for (int column = 0; column < DemoAreaColumns; ++column) tiles.push_back(LandscapeTile(valley, column, row));
    rw::Wed wed{.Overlays = {rw::GridOverlay(DemoAreaColumns, DemoAreaRows, "AR0100")}};
    rw::WedOverlay& base = wed.Overlays[0];
    for (const int cell : DemoDoorCells) {
        base.Cells[cell].Secondary = uint16_t(tiles.size());
        tiles.push_back(Barred(tiles[cell]));
    }
    // The animated cell's frames follow the grid's entries in the lookup table.
    base.Cells[DemoAnimatedCell] = {.Start = uint16_t(base.Lookup.size()), .Count = 2};
    base.Lookup.push_back(uint16_t(DemoAnimatedCell));
    base.Lookup.push_back(uint16_t(tiles.size()));
    tiles.push_back(Tinted(tiles[DemoAnimatedCell], 70, 40));
    wed.Doors.push_back({.Name = "DOOR0100", .Cells = {uint16_t(DemoDoorCells[0]), uint16_t(DemoDoorCells[1])}});
    return {rw::WriteWed(wed), rw::WriteTis(tiles)};
}
