// Building a MOS of either generation from one picture.
#include <algorithm>
#include <string>
#include <vector>

#include "builder/Build.h"
#include "builder/OwnPaletteTiles.h"
#include "builder/PageNumbers.h"
#include "formats/Compressed.h"
#include "formats/FrameComposing.h"
#include "formats/MosWriter.h"
#include "formats/v2/MosV2Writer.h"
#include "platform/Exceptions.h"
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

}  // namespace

TBuildReport BuildMOS(const TPngImage& Picture, const TBuildOptions& Options, const std::string& FileName) {
    CheckOptions(Options.SecondGeneration ? TBuildTarget::MosV2 : TBuildTarget::MosV1, Options);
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
    const auto tile = [&](size_t i) {
        return OpaqueTile(rgba, uint32_t(i % columns), uint32_t(i / columns), uint8_t(Options.AlphaThreshold));
    };
    const std::vector<TMosTile> tiles =
        OwnPaletteTiles<TMosTile>(size_t(columns) * rows, tile, Options, report.ColourError);
    std::vector<uint8_t> mos = WriteMOS(rgba.Width, rgba.Height, tiles);
    if (Options.Compress) mos = CompressResource("MOSC", mos);
    WriteFileAtomic(FileName, [&](TStream& Dest) { Dest.WriteBuffer(mos.data(), mos.size()); });
    return report;
}

}  // namespace kadrograf
