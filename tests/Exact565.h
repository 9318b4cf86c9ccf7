// Colours DXT blocks hold exactly, for fixtures that round trips through texture pages
// keep unchanged.
#pragma once

#include <array>
#include <cstdint>

namespace kadrograf::testing {

// A colour DXT blocks hold exactly: 5-6-5 bits widened to 8 as the decoders widen them.
inline std::array<uint8_t, 3> Exact565(unsigned R5, unsigned G6, unsigned B5) {
    R5 &= 31, G6 &= 63, B5 &= 31;
    return {uint8_t(R5 << 3 | R5 >> 2), uint8_t(G6 << 2 | G6 >> 4), uint8_t(B5 << 3 | B5 >> 2)};
}

}  // namespace kadrograf::testing
