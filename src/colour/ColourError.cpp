/*
 * Sums squared and Euclidean RGB differences over the source pixels that are opaque enough, then
 * turns them into a mean distance and a PSNR. To combine pictures, the accumulator converts those
 * averages back into totals weighted by pixel count, so a large picture counts for more than a
 * small one.
 */
#include "colour/ColourError.h"

#include <cmath>
#include <limits>

#include "platform/Exceptions.h"

namespace kadrograf {

TColourError MeasureColourError(const TPngImage& Source, const TPngImage& Result, uint8_t AlphaThreshold) {
    if (Source.Width != Result.Width || Source.Height != Result.Height)
        throw EInvalidGraphicOperation("The pictures compared differ in size");
    TColourError error;
    double distances = 0, squares = 0;
    const size_t count = size_t(Source.Width) * Source.Height;
    for (size_t i = 0; i < count; ++i) {
        const TRgba s = PixelAt(Source, i);
        // Only the source's alpha decides; a pixel that became transparent in Result is still
        // measured.
        if (s.Alpha < AlphaThreshold) continue;
        const TRgba r = PixelAt(Result, i);
        const double dr = s.Red - r.Red, dg = s.Green - r.Green, db = s.Blue - r.Blue;
        const double square = dr * dr + dg * dg + db * db;
        distances += std::sqrt(square);
        squares += square;
        ++error.Pixels;
    }
    // Avoids dividing by zero below; MeanDistance stays 0.
    if (error.Pixels == 0 || squares == 0) {
        error.Psnr = std::numeric_limits<double>::infinity();
        return error;
    }
    error.MeanDistance = distances / double(error.Pixels);
    // squares spans three channels, hence the 3: one pixel off by (3, 4, 0) gives distance 5,
    // squares 25 and about 38.9 dB.
    error.Psnr = 10 * std::log10(255.0 * 255.0 * 3 * double(error.Pixels) / squares);
    return error;
}

void TColourErrorSum::Add(const TColourError& Error) {
    FDistance += Error.MeanDistance * double(Error.Pixels);
    // Decibels can't be averaged directly, so the PSNR is inverted: 20 dB gives 650.25 per pixel.
    // An infinite one adds no error, though its pixels still count.
    if (std::isfinite(Error.Psnr))
        FSquaredError += 255.0 * 255.0 / std::pow(10.0, Error.Psnr / 10) * double(Error.Pixels);
    FPixels += Error.Pixels;
}

TColourError TColourErrorSum::Mean() const {
    TColourError mean;
    mean.Pixels = FPixels;
    if (FPixels == 0) return mean;
    mean.MeanDistance = FDistance / double(FPixels);
    const double mse = FSquaredError / double(FPixels);
    mean.Psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : std::numeric_limits<double>::infinity();
    return mean;
}

}  // namespace kadrograf
