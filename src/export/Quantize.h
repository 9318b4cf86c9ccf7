// One palette for many true-colour pictures: a median cut over a histogram of their
// colours (5 bits a channel), each entry the mean of the colours its box holds. For the
// GIF of a second-generation cycle, whose frames share one palette.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Colors.h"

namespace kadrograf {

class TColorHistogram {
public:
    TColorHistogram();
    // Counts one colour, 0x00RRGGBB.
    void Add(uint32_t Color);
    // Up to MaxColors entries (fewer when the pictures hold fewer distinct cells).
    std::vector<TRGBQuad> MedianCut(int MaxColors) const;

private:
    struct TCell {
        uint64_t Count = 0;
        uint64_t Red = 0, Green = 0, Blue = 0;  // sums, for the mean
    };
    std::vector<TCell> FCells;  // 32 x 32 x 32
};

}  // namespace kadrograf
