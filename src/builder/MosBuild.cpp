// Building a MOS of either generation from one picture.
#include <algorithm>
#include <string>
#include <vector>

#include "builder/Build.h"
#include "builder/PageNumbers.h"
#include "colour/ColourError.h"
#include "colour/Quantize.h"
#include "formats/Compressed.h"
#include "formats/FrameComposing.h"
#include "formats/MosWriter.h"
#include "formats/v2/MosV2Writer.h"
#include "platform/Exceptions.h"
#include "platform/Parallel.h"
#include "platform/Streams.h"

namespace kadrograf {

namespace {

// Tile (Column, Row) of Picture (RGBA), opaque: a MOS V1 shows key green where nothing is
// to be seen.
TPngImage OpaqueTile(const TPngImage& Picture, uint32_t Column, uint32_t Row, uint8_t AlphaThreshold) {
    TPngImage tile = CropPngImage(Picture, Column * MosTileSide, Row * MosTileSide,
                                  MosTileExtent(Picture.Width, Column), MosTileExtent(Picture.Height, Row));
    for (size_t i = 0; i < tile.Pixels.size(); i += 4) {
        uint8_t* pixel = &tile.Pixels[i];
        if (pixel[3] < AlphaThreshold) {
            pixel[0] = KeyGreen.Red;
            pixel[1] = KeyGreen.Green;
            pixel[2] = KeyGreen.Blue;
        }
        pixel[3] = 255;
    }
    return tile;
}

// Tile as indexes into a palette of its own, and their colour error.
TMosTile PalettedTile(const TPngImage& Tile, const TBuildOptions& Options, TColourError& Error) {
    const TPngImage mapped = OwnPalettePicture(Tile, int(Options.Colors), Options.Dither);
    Error = MeasureColourError(Tile, mapped, 0);
    TMosTile tile;
    std::copy(mapped.Palette.begin(), mapped.Palette.end(), tile.Palette.begin());
    tile.Pixels.assign(mapped.Pixels.begin(), mapped.Pixels.end());
    return tile;
}

}  // namespace

TBuildReport BuildMOS(const TPngImage& Picture, const TBuildOptions& Options, const std::string& FileName) {
    if (!Options.PaletteFile.empty()) throw EFormatError("a MOS's tiles have palettes of their own: a fixed palette is for a BAM");
    if (Options.Shadow) throw EFormatError("a MOS has no shadow entry: that is for a BAM");
    if (Options.Colors < 2 || Options.Colors > 256)
        throw EFormatError(std::to_string(Options.Colors) + " colours asked: a MOS tile's palette holds 2 to 256");
    TBuildReport report;
    const TPngImage rgba = RgbaOf(Picture);
    if (Options.SecondGeneration) {
        const TMOSV2Layout layout(rgba);
        SaveOnPages(layout.PageCount(), [&](const TPageOptions& Pages) { return layout.Write(Pages); }, Options,
                    FileName, report);
        return report;
    }
    const uint32_t columns = MosTileCount(rgba.Width), rows = MosTileCount(rgba.Height);
    CheckMosPicture(rgba.Width, rgba.Height);  // before any tile is made
    std::vector<TMosTile> tiles(size_t(columns) * rows);
    std::vector<TColourError> errors(tiles.size());
    ParallelFor(tiles.size(), [&](size_t i) {
        const TPngImage tile = OpaqueTile(rgba, uint32_t(i % columns), uint32_t(i / columns), Options.AlphaThreshold);
        tiles[i] = PalettedTile(tile, Options, errors[i]);
    });
    TColourErrorSum error;
    for (const TColourError& e : errors) error.Add(e);
    report.ColourError = error.Mean();
    std::vector<uint8_t> mos = WriteMOS(rgba.Width, rgba.Height, tiles);
    if (Options.Compress) mos = CompressResource("MOSC", mos);
    WriteFileAtomic(FileName, [&](TStream& Dest) { Dest.WriteBuffer(mos.data(), mos.size()); });
    return report;
}

}  // namespace kadrograf
