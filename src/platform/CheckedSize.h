// Size arithmetic for allocations whose numbers come from files: products are checked
// for overflow, and the limits of what we agree to hold are named here, in one place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

namespace kadrograf {

// The largest picture a bitmap holds: 2^28 pixels (1 GiB at 4 bytes a pixel), well
// above any real game picture (a 16384 x 16384 MOS is 2^28).
constexpr uint64_t MaxBitmapPixels = uint64_t(1) << 28;

// The largest BAM frame or cycle canvas: 2^24 pixels (4096 x 4096), far beyond any
// animation of the game. A canvas comes from hot spots, so a few damaged bytes can ask
// for 2^28 pixels and gigabytes of working memory per frame; past this they fail.
constexpr uint64_t MaxBAMPixels = uint64_t(1) << 24;

// The largest MOS picture: 2^26 pixels (8192 x 8192), several times the largest area
// map of the game. Its 24-byte header alone can ask for a picture of 65535 x 65535;
// past this it fails instead of taking gigabytes to show a white picture.
constexpr uint64_t MaxMOSPixels = uint64_t(1) << 26;

// The widest and tallest sprite sheet atlas: 16384 pixels, the largest texture today's
// graphics cards load, so that an engine can take the sheet as it is; 2^28 pixels at
// most, MaxBitmapPixels.
constexpr uint32_t MaxSheetSide = 16384;

// a * b, raising EOutOfMemory with the given description when it overflows 64 bits.
inline uint64_t CheckedProduct(uint64_t a, uint64_t b, const char* What) {
    uint64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) throw EOutOfMemory(std::string(What) + " is too large");
    return result;
}

// Raises EOutOfMemory ("What of Width x Height pixels is too large") for a picture past
// Limit pixels (MaxBAMPixels, MaxMOSPixels), or with a side past MaxSide, before anything
// is allocated for it.
inline void RequirePicture(const char* What, uint64_t Width, uint64_t Height, uint64_t Limit,
                           uint64_t MaxSide = UINT32_MAX) {
    if (Width > MaxSide || Height > MaxSide || Width * Height > Limit)  // both below 2^32: no overflow
        throw EOutOfMemory(std::string(What) + " of " + std::to_string(Width) + " x " + std::to_string(Height) +
                           " pixels is too large");
}

}  // namespace kadrograf
