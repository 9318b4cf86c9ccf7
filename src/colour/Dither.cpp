/*
 * Turns a picture into palette indexes in one pass, holding the diffused error in two row buffers
 * that trade places after each row. Map picks among its own colours, and Entries turns that
 * position into the index written, so it needs one element per Map colour.
 */
#include "colour/Dither.h"

#include <algorithm>
#include <array>
#include <vector>

#include "colour/Pixels.h"

namespace kadrograf {

void DitherOnto(const TPngImage& Picture, uint8_t AlphaThreshold, TNearestColorMap& Map,
                std::span<const uint8_t> Entries, uint8_t Transparent, TPngImage& Out) {
    // Errors carried to this row and the next, in sixteenths, three channels a pixel,
    // with a spare pixel at each end so the edges need no test.
    const size_t width = Picture.Width;
    std::vector<int> here((width + 2) * 3, 0), below((width + 2) * 3, 0);
    for (size_t y = 0; y < Picture.Height; ++y) {
        // After the swap this buffer still holds the finished row's errors, which would otherwise
        // be added again.
        std::fill(below.begin(), below.end(), 0);
        for (size_t x = 0; x < width; ++x) {
            const size_t at = y * width + x;
            const TRgba p = PixelAt(Picture, at);
            if (p.Alpha < AlphaThreshold) {
                Out.Pixels[at] = Transparent;
                continue;
            }
            int* carried = &here[(x + 1) * 3];
            const std::array<int, 3> source{p.Red, p.Green, p.Blue};
            std::array<int, 3> wanted{};
            // Adding 8 rounds to the nearest whole step: a carried 24 gives 32 >> 4 = 2, and -24
            // gives -1. The clamp keeps each channel within its 8 bits of the key.
            for (int k = 0; k < 3; ++k) wanted[k] = std::clamp(source[k] + ((carried[k] + 8) >> 4), 0, 255);
            const uint8_t entry = Map.Nearest(uint32_t(wanted[0]) << 16 | uint32_t(wanted[1]) << 8 | uint32_t(wanted[2]));
            Out.Pixels[at] = Entries[entry];
            const TRGBQuad got = Map.Palette()[entry];
            // Measured from the clamped colour, so whatever the clamp cut off is dropped, not
            // passed on.
            const std::array<int, 3> error{wanted[0] - got.Red, wanted[1] - got.Green, wanted[2] - got.Blue};
            for (int k = 0; k < 3; ++k) {
                here[(x + 2) * 3 + k] += error[k] * 7;
                below[x * 3 + k] += error[k] * 3;
                below[(x + 1) * 3 + k] += error[k] * 5;
                below[(x + 2) * 3 + k] += error[k];
            }
        }
        std::swap(here, below);
    }
}

}  // namespace kadrograf
