// Tiles each with a palette of its own, as MOS V1 pictures and palette tilesets keep
// them: a tile of no more colours than the options allow keeps them exactly, one of
// more goes through the quantiser.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "builder/BuildOptions.h"
#include "colour/ColourError.h"
#include "colour/Quantize.h"
#include "platform/Parallel.h"

namespace kadrograf {

// Count tiles, tile i made of the picture Tile(i) (opaque RGBA) on every core, each with
// a palette of its own of at most Options.Colors entries (dithered with Options.Dither);
// the mean colour error of all of them goes into Error.
template <typename TTile, typename TMakeTile>
std::vector<TTile> OwnPaletteTiles(size_t Count, const TMakeTile& Tile, const TBuildOptions& Options,
                                   std::optional<TColourError>& Error) {
    std::vector<TTile> tiles(Count);
    std::vector<TColourError> errors(Count);
    ParallelFor(Count, [&](size_t i) {
        const TPngImage picture = Tile(i);
        const TPngImage mapped = OwnPalettePicture(picture, int(Options.Colors), Options.Dither);
        errors[i] = MeasureColourError(picture, mapped, 0);
        std::copy(mapped.Palette.begin(), mapped.Palette.end(), tiles[i].Palette.begin());
        if constexpr (requires { tiles[i].Pixels.resize(size_t()); }) tiles[i].Pixels.resize(mapped.Pixels.size());
        std::copy(mapped.Pixels.begin(), mapped.Pixels.end(), tiles[i].Pixels.begin());
    });
    TColourErrorSum sum;
    for (const TColourError& e : errors) sum.Add(e);
    Error = sum.Mean();
    return tiles;
}

}  // namespace kadrograf
