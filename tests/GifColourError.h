// How well a cycle's GIF keeps the colours of a sprite with alpha: the mean distance
// (Euclidean, in RGB) of each pixel the GIF shows from the frame drawn over the export
// background. Measured from the file as giflib decodes it, so that it checks what the
// export wrote; pixels the GIF leaves transparent are not counted.
#pragma once

#include <gif_lib.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/SpriteSource.h"
#include "formats/v2/ImagesV2.h"

namespace kadrograf::testing {

// The error of the GIF File, cycle Cycle of Source drawn over Background; nullopt when
// giflib cannot read the file or its frames are not the cycle's.
inline std::optional<double> GifColourError(const std::string& File, TSpriteSource& Source, int Cycle,
                                            TColor Background) {
    int status = 0;
    GifFileType* gif = DGifOpenFileName(File.c_str(), &status);
    if (!gif) return std::nullopt;
    const auto close = [&] { DGifCloseFile(gif, &status); };
    const auto count = int(Source.Tables().Cycle(Cycle).Frames.size());
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount != count) return close(), std::nullopt;
    double sum = 0;
    uint64_t pixels = 0;
    for (int i = 0; i < count; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        const TBitmap flat = Flattened(Source.ShownFrame(Cycle, i), Background);
        if (!map || image.ImageDesc.Width != flat.Width() || image.ImageDesc.Height != flat.Height())
            return close(), std::nullopt;
        for (int y = 0; y < flat.Height(); ++y)
            for (int x = 0; x < flat.Width(); ++x) {
                const int index = image.RasterBits[y * flat.Width() + x];
                if (index == control.TransparentColor) continue;
                const GifColorType got = map->Colors[index];
                const TColor want = flat.Pixel(x, y);
                const double dr = GetRValue(want) - got.Red, dg = GetGValue(want) - got.Green,
                             db = GetBValue(want) - got.Blue;
                sum += std::sqrt(dr * dr + dg * dg + db * db);
                ++pixels;
            }
    }
    close();
    return pixels ? sum / double(pixels) : 0;
}

}  // namespace kadrograf::testing
