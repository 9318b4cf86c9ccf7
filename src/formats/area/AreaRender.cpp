#include "formats/area/AreaRender.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

// The tileset index each cell of Overlay shows.
std::vector<uint16_t> CellTiles(const TWed& Wed, const TAreaOptions& Options) {
    const TWedOverlay& base = Wed.Overlays.front();
    std::vector<uint16_t> tiles;
    tiles.reserve(base.Cells.size());
    for (const TWedCell& cell : base.Cells) tiles.push_back(base.FirstTile(cell));
    if (Options.DoorsClosed)
        for (const TWedDoor& door : Wed.Doors)
            for (const uint16_t cell : door.Cells)
                if (base.Cells[cell].Secondary != NoSecondaryTile) tiles[cell] = base.Cells[cell].Secondary;
    return tiles;
}

void CheckTiles(const std::vector<uint16_t>& Tiles, uint32_t Width, uint32_t Count) {
    for (size_t i = 0; i < Tiles.size(); ++i)
        if (Tiles[i] >= Count)
            throw EFormatError("cell (" + std::to_string(i % Width) + ", " + std::to_string(i / Width) +
                               ") of overlay 0 shows tile " + std::to_string(Tiles[i]) + ", past the tileset's " +
                               std::to_string(Count) + " tiles");
}

// Draws tiles into a picture, one at a time.
class TTileDrawer {
public:
    TTileDrawer(const TAreaTiles& Tiles, TAreaPicture& Out) : FTiles(Tiles), FOut(Out) {}

    void Draw(uint32_t Tile, uint32_t Left, uint32_t Top) {
        if (!FTiles.Tileset)
            Fill(Left, Top, MissingTileColour);
        else if (FTiles.Tileset->Kind() == TTileKind::Palette)
            DrawPaletteTile(Tile, Left, Top);
        else
            DrawPageTile(Tile, Left, Top);
    }

    void Fill(uint32_t Left, uint32_t Top, const uint8_t (&Rgb)[3]) {
        for (uint32_t y = 0; y < TileSide; ++y) {
            uint8_t* out = At(Left, Top + y);
            for (uint32_t x = 0; x < TileSide; ++x, out += 3) std::memcpy(out, Rgb, 3);
        }
    }

    static constexpr uint8_t Black[3] = {0, 0, 0};

private:
    uint8_t* At(uint32_t X, uint32_t Y) { return FOut.Picture.Row(Y) + size_t(X) * 3; }

    void DrawPaletteTile(uint32_t Tile, uint32_t Left, uint32_t Top) {
        FTiles.Tileset->ReadPaletteTile(Tile, FTile);
        uint8_t colours[256][3];
        for (size_t i = 0; i < 256; ++i) {
            colours[i][0] = FTile.Palette[i].Red;
            colours[i][1] = FTile.Palette[i].Green;
            colours[i][2] = FTile.Palette[i].Blue;
        }
        const uint8_t* index = FTile.Pixels.data();
        for (uint32_t y = 0; y < TileSide; ++y) {
            uint8_t* out = At(Left, Top + y);
            for (uint32_t x = 0; x < TileSide; ++x, out += 3) std::memcpy(out, colours[*index++], 3);
        }
    }

    void DrawPageTile(uint32_t Tile, uint32_t Left, uint32_t Top) {
        const TPageTile& tile = FTiles.Tileset->PageTile(Tile);
        if (tile.Page == SolidBlackPage) return Fill(Left, Top, Black);
        const std::shared_ptr<const TTexturePage> page = Page(tile.Page);
        if (!page) return Fill(Left, Top, MissingTileColour);
        if (tile.X > page->Width || page->Width - tile.X < TileSide || tile.Y > page->Height ||
            page->Height - tile.Y < TileSide)
            throw EFormatError("tile " + std::to_string(Tile) + " at (" + std::to_string(tile.X) + ", " +
                               std::to_string(tile.Y) + ") lies outside its page " + std::to_string(tile.Page) +
                               " of " + std::to_string(page->Width) + " x " + std::to_string(page->Height) +
                               " pixels");
        for (uint32_t y = 0; y < TileSide; ++y) {
            const uint8_t* in = page->Row(tile.Y + y) + size_t(tile.X) * 4;
            uint8_t* out = At(Left, Top + y);
            for (uint32_t x = 0; x < TileSide; ++x, in += 4, out += 3) std::memcpy(out, in, 3);
        }
    }

    // The page, or null when it is missing: the first failure is noted, and not retried.
    std::shared_ptr<const TTexturePage> Page(uint32_t Number) {
        if (FMissingPages.contains(Number)) return nullptr;
        if (!FTiles.Pages) {
            NoteMissingPage(Number, "page " + std::to_string(Number) + " is missing: no pages to draw from");
            return nullptr;
        }
        try {
            return FTiles.Pages->Page(Number);
        } catch (const EStreamError& e) {  // not found, or not readable
            NoteMissingPage(Number, e.Message());
            return nullptr;
        }
    }

    void NoteMissingPage(uint32_t Number, const std::string& Why) {
        FMissingPages.insert(Number);
        FOut.Notes.push_back(Why);
    }

    const TAreaTiles& FTiles;
    TAreaPicture& FOut;
    TPaletteTile FTile;
    std::set<uint32_t> FMissingPages;
};

}  // namespace

TAreaPicture RenderTileset(const TAreaTiles& Tiles, uint32_t Columns) {
    const uint32_t count = Tiles.Tileset->Count();
    const uint32_t columns = std::min(std::max(Columns, 1u), count), rows = columns ? (count + columns - 1) / columns : 0;
    RequirePicture("a tileset", uint64_t(columns) * TileSide, uint64_t(rows) * TileSide, MaxBitmapPixels);
    TAreaPicture out;
    out.Picture = MakePngImage(columns * TileSide, rows * TileSide, TPngLayout::RGB);
    TTileDrawer drawer(Tiles, out);
    for (uint32_t i = 0; i < columns * rows; ++i) {
        const uint32_t left = i % columns * TileSide, top = i / columns * TileSide;
        if (i < count)
            drawer.Draw(i, left, top);
        else
            drawer.Fill(left, top, TTileDrawer::Black);
    }
    return out;
}

TAreaPicture RenderArea(const TWed& Wed, const TAreaTiles& Tiles, const TAreaOptions& Options) {
    const TWedOverlay& base = Wed.Overlays.front();
    RequirePicture("an area", uint64_t(base.Width) * TileSide, uint64_t(base.Height) * TileSide, MaxBitmapPixels);
    const std::vector<uint16_t> tiles = CellTiles(Wed, Options);
    if (Tiles.Tileset) CheckTiles(tiles, base.Width, Tiles.Tileset->Count());

    TAreaPicture out;
    out.Picture = MakePngImage(base.Width * TileSide, base.Height * TileSide, TPngLayout::RGB);
    if (!Tiles.Tileset) out.Notes.push_back(Tiles.TilesetMissing);
    TTileDrawer drawer(Tiles, out);
    for (uint32_t y = 0; y < base.Height; ++y)
        for (uint32_t x = 0; x < base.Width; ++x) drawer.Draw(tiles[size_t(y) * base.Width + x], x * TileSide, y * TileSide);
    return out;
}

}  // namespace kadrograf
