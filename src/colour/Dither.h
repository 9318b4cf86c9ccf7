// Floyd–Steinberg error diffusion onto a palette.
#pragma once

#include <cstdint>
#include <span>

#include "formats/PngImage.h"
#include "platform/NearestColor.h"

namespace kadrograf {

// Writes Out's pixels (Picture's size, indexed) row by row from the left: each opaque
// pixel takes the entry of Map nearest its colour plus the error carried to it, written
// as Entries[that entry], and passes its own error on: 7/16 right, 3/16 below left, 5/16
// below, 1/16 below right. Pixels with alpha below AlphaThreshold take Transparent and
// neither take nor pass error.
void DitherOnto(const TPngImage& Picture, uint8_t AlphaThreshold, TNearestColorMap& Map,
                std::span<const uint8_t> Entries, uint8_t Transparent, TPngImage& Out);

}  // namespace kadrograf
