// Colour-table helpers of frame encoding; the encoding operations themselves are
// members of TGIFImage and TGIFFrame (GifImage.h).
#pragma once

#include <cstdint>

#include "gif/GifImage.h"
#include "platform/Colors.h"

namespace kadrograf {

// Clears Table, then fills min(Count, 256) entries from a BMP colour table.
void LoadColorTable(TRGBTable& Table, const TRGBQuad* Quads, int32_t Count);

// The first entry holding Color exactly, or -1 (always for clNone, and for any value
// with a non-zero top byte).
int32_t IndexOfColor(const TRGBTable& Table, TColor Color);

}  // namespace kadrograf
