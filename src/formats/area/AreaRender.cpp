#include "formats/area/AreaRender.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

// The tileset index each cell of overlay 0 shows.
std::vector<uint32_t> CellTiles(const TWed& Wed, const TAreaOptions& Options) {
    const TWedOverlay& base = Wed.Overlays.front();
    std::vector<uint32_t> tiles;
    tiles.reserve(base.Cells.size());
    for (const TWedCell& cell : base.Cells) tiles.push_back(base.FirstTile(cell));
    if (Options.DoorsClosed)
        for (const TWedDoor& door : Wed.Doors)
            for (const uint16_t cell : door.Cells)
                if (base.Cells[cell].Secondary != NoSecondaryTile) tiles[cell] = base.Cells[cell].Secondary;
    return tiles;
}

void CheckTiles(const std::vector<uint32_t>& Tiles, uint32_t Width, uint32_t Count) {
    for (size_t i = 0; i < Tiles.size(); ++i)
        if (Tiles[i] >= Count)
            throw EFormatError("cell (" + std::to_string(i % Width) + ", " + std::to_string(i / Width) +
                               ") of overlay 0 shows tile " + std::to_string(Tiles[i]) + ", past the tileset's " +
                               std::to_string(Count) + " tiles");
}

}  // namespace

// Draws tiles into a picture, one at a time, and notes what is missing.
class TTileRows::TDrawer {
public:
    explicit TDrawer(const TAreaTiles& Tiles) : FTiles(Tiles) {
        if (!FTiles.Tileset) FNotes.push_back(FTiles.TilesetMissing);
    }

    const std::vector<std::string>& Notes() const { return FNotes; }

    // Tile (or BlackCell) with its top left at (Left, Top) of Picture.
    void Draw(uint32_t Tile, uint32_t Left, uint32_t Top, TPngImage& Picture) {
        FPicture = &Picture;
        if (Tile == BlackCell)
            Fill(Left, Top, Black);
        else if (!FTiles.Tileset)
            Fill(Left, Top, MissingTileColour);
        else if (FTiles.Tileset->Kind() == TTileKind::Palette)
            DrawPaletteTile(Tile, Left, Top);
        else
            DrawPageTile(Tile, Left, Top);
    }

private:
    static constexpr uint8_t Black[3] = {0, 0, 0};

    void Fill(uint32_t Left, uint32_t Top, const uint8_t (&Rgb)[3]) {
        for (uint32_t y = 0; y < TileSide; ++y) {
            uint8_t* out = At(Left, Top + y);
            for (uint32_t x = 0; x < TileSide; ++x, out += 3) std::memcpy(out, Rgb, 3);
        }
    }

    uint8_t* At(uint32_t X, uint32_t Y) { return FPicture->Row(Y) + size_t(X) * 3; }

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
        FNotes.push_back(Why);
    }

    const TAreaTiles FTiles;
    TPngImage* FPicture = nullptr;  // the one being drawn into
    TPaletteTile FTile;
    std::set<uint32_t> FMissingPages;
    std::vector<std::string> FNotes;
};

TTileRows::TTileRows(const TAreaTiles& Tiles, std::vector<uint32_t> Cells, uint32_t Columns, uint32_t Rows,
                     const char* What)
    : FCells(std::move(Cells)), FColumns(Columns), FRows(Rows) {
    RequirePicture(What, uint64_t(Columns) * TileSide, uint64_t(Rows) * TileSide, MaxBitmapPixels);
    FDrawer = std::make_unique<TDrawer>(Tiles);
}

TTileRows::TTileRows(TTileRows&&) noexcept = default;
TTileRows::~TTileRows() = default;

const std::vector<std::string>& TTileRows::Notes() const { return FDrawer->Notes(); }

void TTileRows::Draw(uint32_t First, uint32_t Count, TPngImage& Band) {
    if (Band.Width != Width() || Band.Height != Count * TileSide || Band.Layout != TPngLayout::RGB)
        Band = MakePngImage(Width(), Count * TileSide, TPngLayout::RGB);
    for (uint32_t y = 0; y < Count; ++y)
        for (uint32_t x = 0; x < FColumns; ++x)
            FDrawer->Draw(FCells[size_t(First + y) * FColumns + x], x * TileSide, y * TileSide, Band);
}

TTileRows AreaRows(const TWed& Wed, const TAreaTiles& Tiles, const TAreaOptions& Options) {
    const TWedOverlay& base = Wed.Overlays.front();
    std::vector<uint32_t> tiles = CellTiles(Wed, Options);
    if (Tiles.Tileset) CheckTiles(tiles, base.Width, Tiles.Tileset->Count());
    return TTileRows(Tiles, std::move(tiles), base.Width, base.Height, "an area");
}

TTileRows TilesetRows(const TAreaTiles& Tiles, uint32_t Columns) {
    const uint32_t count = Tiles.Tileset->Count();
    const uint32_t columns = std::min(std::max(Columns, 1u), count), rows = columns ? (count + columns - 1) / columns : 0;
    std::vector<uint32_t> cells(size_t(columns) * rows, BlackCell);
    for (uint32_t i = 0; i < count; ++i) cells[i] = i;
    return TTileRows(Tiles, std::move(cells), columns, rows, "a tileset");
}

namespace {

// Rows drawn as one picture.
TAreaPicture Whole(TTileRows Rows) {
    TAreaPicture out;
    Rows.Draw(0, Rows.Rows(), out.Picture);
    out.Notes = Rows.Notes();
    return out;
}

}  // namespace

TAreaPicture RenderArea(const TWed& Wed, const TAreaTiles& Tiles, const TAreaOptions& Options) {
    return Whole(AreaRows(Wed, Tiles, Options));
}

TAreaPicture RenderTileset(const TAreaTiles& Tiles, uint32_t Columns) { return Whole(TilesetRows(Tiles, Columns)); }

}  // namespace kadrograf
