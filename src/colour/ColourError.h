// How far a mapped picture's colours lie from its source's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/Pixels.h"
#include "formats/PngImage.h"

namespace kadrograf {

struct TColourError {
    double MeanDistance = 0;  // the mean Euclidean RGB distance of a pixel
    double Psnr = 0;          // dB: 255² over the mean squared error of a channel; infinite when equal
    size_t Pixels = 0;        // the pixels measured
};

// Result against Source (same size, any layouts) over the pixels of Source whose alpha
// reaches AlphaThreshold. Raises EInvalidGraphicOperation when the sizes differ.
TColourError MeasureColourError(const TPngImage& Source, const TPngImage& Result,
                                uint8_t AlphaThreshold = DefaultAlphaThreshold);

// The error of several pictures together, gathered from each one's.
class TColourErrorSum {
public:
    void Add(const TColourError& Error);
    // As MeasureColourError would give over every pixel added.
    TColourError Mean() const;

private:
    double FDistance = 0;
    double FSquaredError = 0;  // per channel
    size_t FPixels = 0;
};

}  // namespace kadrograf
