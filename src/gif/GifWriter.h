// The GIF stream writer's public helper; the writing operations are members of
// TGIFImage (WriteGIFStream, SaveStream, SaveFile in GifImage.h).
#pragma once

#include <cstdint>

namespace kadrograf {

// k for Count = 2^k, k = 1..8, comparing only the low 16 bits of Count; any other
// value raises "Wrong number of colors; must be a power of 2".
uint8_t BitsForCount(int32_t Count);

}  // namespace kadrograf
