// GIF data sub-blocks: a length byte (1..255) followed by that many bytes. Both the
// LZW data and the extension blocks are written through this one routine.
#pragma once

#include <cstdint>

#include "platform/Streams.h"

namespace kadrograf {

inline void PutSubBlock(TStream& Dest, const uint8_t* Data, uint8_t Count) {
    Dest.WriteBuffer(&Count, 1);
    Dest.WriteBuffer(Data, Count);
}

// The zero-length block that ends a list of sub-blocks.
inline void PutBlockTerminator(TStream& Dest) {
    const uint8_t zero = 0;
    Dest.WriteBuffer(&zero, 1);
}

}  // namespace kadrograf
