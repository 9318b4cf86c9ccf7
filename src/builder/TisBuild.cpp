// Converting a tileset between the generations: palette tiles to page tiles on texture
// pages named after the tileset, and back.
#include <algorithm>
#include <bit>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "builder/Build.h"
#include "builder/OwnPaletteTiles.h"
#include "builder/PageNumbers.h"
#include "formats/FrameComposing.h"
#include "formats/area/Tis.h"
#include "formats/v2/PageCache.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {

namespace {

namespace fs = std::filesystem;

// A full page holds 16 x 16 tiles: 1024 x 1024 pixels, the largest page the games read.
constexpr uint32_t PageColumns = MaxGamePageSide / TileSide;
constexpr uint32_t TilesPerPage = PageColumns * PageColumns;
// The source tileset is drawn in rows of this many tiles.
constexpr uint32_t DrawnColumns = 16;

uint32_t DrawnLeft(uint32_t Tile) { return Tile % DrawnColumns * TileSide; }
uint32_t DrawnTop(uint32_t Tile) { return Tile / DrawnColumns * TileSide; }

bool IsKeyGreen(const uint8_t* Rgb) {
    return Rgb[0] == KeyGreen.Red && Rgb[1] == KeyGreen.Green && Rgb[2] == KeyGreen.Blue;
}

// Palette tiles mark where the overlays beneath show through in key green, page tiles by
// alpha; the see-through pixels (alpha below half) of Source's page tiles, all drawn in
// Drawn already, are made key green there, as palette tiles have them.
void GreenWhereSeeThrough(const TAreaTiles& Source, TPngImage& Drawn) {
    if (Source.Tileset->Kind() != TTileKind::Page) return;
    for (uint32_t i = 0; i < Source.Tileset->Count(); ++i) {
        const TPageTile& tile = Source.Tileset->PageTile(i);
        if (tile.Page == SolidBlackPage) continue;
        const std::shared_ptr<const TTexturePage> page = Source.Pages->Page(tile.Page);
        for (uint32_t y = 0; y < TileSide; ++y) {
            const uint8_t* in = page->Row(tile.Y + y) + size_t(tile.X) * 4;
            uint8_t* out = Drawn.Row(DrawnTop(i) + y) + size_t(DrawnLeft(i)) * 3;
            for (uint32_t x = 0; x < TileSide; ++x, in += 4, out += 3)
                if (in[3] < 128) out[0] = KeyGreen.Red, out[1] = KeyGreen.Green, out[2] = KeyGreen.Blue;
        }
    }
}

// The whole tileset drawn in rows of DrawnColumns tiles (RGB), key green where it shows
// the overlays beneath; EStreamError naming the pages that could not be drawn from.
TPngImage DrawnTiles(const TAreaTiles& Source) {
    TAreaPicture drawn = RenderTileset(Source, DrawnColumns);
    if (!drawn.Notes.empty()) {
        std::string why = drawn.Notes.front();
        for (size_t i = 1; i < drawn.Notes.size(); ++i) why += "; " + drawn.Notes[i];
        throw EStreamError(why);
    }
    GreenWhereSeeThrough(Source, drawn.Picture);
    return std::move(drawn.Picture);
}

// Drawn (RGB) as page tiles' pixels: opaque, and transparent where key green marks an
// overlay's showing through.
TPngImage PagePixels(const TPngImage& Drawn) {
    TPngImage rgba = RgbaOf(Drawn);
    for (size_t i = 0; i < rgba.Pixels.size(); i += 4)
        if (IsKeyGreen(&rgba.Pixels[i])) rgba.Pixels[i + 3] = 0;
    return rgba;
}

// Whether tile Index of Tileset is solid black: a SolidBlackPage tile, or a palette tile
// whose every pixel's colour is black.
bool SolidBlack(TTileset& Tileset, uint32_t Index, TPaletteTile& Tile) {
    if (Tileset.Kind() == TTileKind::Page) return Tileset.PageTile(Index).Page == SolidBlackPage;
    Tileset.ReadPaletteTile(Index, Tile);
    return std::all_of(Tile.Pixels.begin(), Tile.Pixels.end(), [&](uint8_t i) {
        const TRGBQuad& c = Tile.Palette[i];
        return (c.Red | c.Green | c.Blue) == 0;
    });
}

// The tiles of Tileset that are not solid black, refused (before any is drawn) when
// more than the pages a tileset's page names number hold.
std::vector<uint32_t> ShownTiles(TTileset& Tileset) {
    std::vector<uint32_t> shown;
    TPaletteTile tile;
    for (uint32_t i = 0; i < Tileset.Count(); ++i)
        if (!SolidBlack(Tileset, i, tile)) shown.push_back(i);
    const size_t pages = (shown.size() + TilesPerPage - 1) / TilesPerPage;
    if (pages > MaxTilesetPage + 1)
        throw EFormatError("the tileset's " + std::to_string(shown.size()) + " tiles that are not solid black need " +
                           std::to_string(pages) + " pages of " + std::to_string(TilesPerPage) +
                           " tiles; page names number " + std::to_string(MaxTilesetPage + 1) + " at most");
    return shown;
}

// The columns of a page of Count tiles (1 to TilesPerPage): the fewest power-of-two
// columns and rows that hold them, as near square as can be, rows no more than columns.
uint32_t PageColumnsFor(uint32_t Count) {
    const uint32_t cells = std::bit_ceil(Count);
    return uint32_t(1) << ((std::countr_zero(cells) + 1) / 2);
}

// The packing that puts the Shown tiles of a tileset drawn in rows of DrawnColumns, in
// order, on pages of TilesPerPage: one block for each, of the one picture drawn; and the
// page tiles of all Count tiles, the others solid black.
TPacking PlaceTiles(const std::vector<uint32_t>& Shown, uint32_t Count, std::vector<TPageTile>& Tiles) {
    Tiles.assign(Count, TPageTile{SolidBlackPage, 0, 0});
    const size_t pages = (Shown.size() + TilesPerPage - 1) / TilesPerPage;
    TPacking packing;
    packing.Blocks.resize(1);
    for (size_t page = 0; page < pages; ++page) {
        const auto count = uint32_t(std::min<size_t>(TilesPerPage, Shown.size() - page * TilesPerPage));
        const uint32_t columns = PageColumnsFor(count), rows = std::bit_ceil(count) / columns;
        packing.Pages.push_back({columns * TileSide, rows * TileSide});
        for (uint32_t slot = 0; slot < count; ++slot) {
            const uint32_t tile = Shown[page * TilesPerPage + slot];
            const TPackedBlock block{uint32_t(page),     slot % columns * TileSide, slot / columns * TileSide,
                                     DrawnLeft(tile),    DrawnTop(tile),            TileSide,
                                     TileSide};
            packing.Blocks[0].push_back(block);
            Tiles[tile] = {block.Page, block.PageX, block.PageY};
        }
    }
    return packing;
}

// Where page Name goes in Folder: over a file of that name in any case, which only
// Options.Force allows, else under Name itself.
std::string PagePath(const fs::path& Folder, const std::string& Name, const TBuildOptions& Options) {
    const std::string there = FindFileAnyCase(Folder.string(), Name);
    if (there.empty()) return (Folder / Name).string();
    if (!Options.Force) throw EFormatError("the page " + there + " is there already; it is written over only when forced");
    return there;
}

TBuildReport SaveOnTilesetPages(const TAreaTiles& Source, const TBuildOptions& Options, const std::string& FileName) {
    const std::string tileset = fs::path(FileName).stem().string();
    TilesetPageName(tileset, 0);  // a name pages can be named after, before any work
    std::vector<TPageTile> tiles;
    const TPacking packing = PlaceTiles(ShownTiles(*Source.Tileset), Source.Tileset->Count(), tiles);

    fs::path folder = fs::path(FileName).parent_path();
    if (folder.empty()) folder = ".";
    std::vector<std::string> paths;
    for (uint32_t page = 0; page < packing.Pages.size(); ++page)
        paths.push_back(PagePath(folder, TilesetPageName(tileset, page), Options));

    const TPngImage drawn = PagePixels(DrawnTiles(Source));
    TWrittenFiles files;
    files.Pages = WritePackedPages(packing, {&drawn}, {0, Options.Dxt, Options.Quality});
    TMemoryStream tis;
    WritePageTileset(tis, tiles);
    files.Resource = tis.Bytes();
    WriteWithPages(FileName, files, [&](uint32_t Number) { return paths[Number]; });

    TBuildReport report;
    for (const TWrittenPage& page : files.Pages) report.Pages.push_back(page.Number);
    return report;
}

TBuildReport SavePaletteTiles(const TAreaTiles& Source, const TBuildOptions& Options, const std::string& FileName) {
    TBuildReport report;
    std::vector<TPaletteTile> tiles(Source.Tileset->Count());
    if (Source.Tileset->Kind() == TTileKind::Palette) {
        for (uint32_t i = 0; i < tiles.size(); ++i) Source.Tileset->ReadPaletteTile(i, tiles[i]);
    } else {
        const TPngImage drawn = DrawnTiles(Source);
        const auto tile = [&](size_t i) {
            return CropPngImage(drawn, DrawnLeft(uint32_t(i)), DrawnTop(uint32_t(i)), TileSide, TileSide);
        };
        tiles = OwnPaletteTiles<TPaletteTile>(tiles.size(), tile, Options, report.ColourError);
    }
    WriteFileAtomic(FileName, [&](TStream& Dest) { WritePaletteTileset(Dest, tiles); });
    return report;
}

}  // namespace

TBuildReport BuildTileset(const TAreaTiles& Source, const TBuildOptions& Options, const std::string& FileName) {
    CheckOptions(Options.SecondGeneration ? TBuildTarget::TisV2 : TBuildTarget::TisV1, Options);
    return Options.SecondGeneration ? SaveOnTilesetPages(Source, Options, FileName)
                                    : SavePaletteTiles(Source, Options, FileName);
}

}  // namespace kadrograf
