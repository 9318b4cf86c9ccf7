/*
 * Computes a square picture from formulas alone, so equal sides give equal bytes. Each pixel
 * starts from a gradient, is pulled towards the colour of each blob in turn, then gets noise and
 * is clamped to bytes.
 */
#include "PaintedPicture.h"

#include <algorithm>
#include <cmath>

namespace {

double Hash(int X, int Y) {
    uint32_t h = uint32_t(X) * 374761393u + uint32_t(Y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h ^ (h >> 16)) / 4294967296.0;
}

struct Blob {
    double X, Y, Radius;  // in parts of the side
    double R, G, B;
};

// Soft shapes of strong hues; each fades out over its radius.
constexpr Blob Blobs[] = {
    {0.25, 0.30, 0.22, 230, 40, 30},  {0.70, 0.25, 0.18, 250, 210, 40}, {0.55, 0.65, 0.25, 30, 70, 220},
    {0.20, 0.75, 0.15, 200, 40, 190}, {0.85, 0.80, 0.20, 20, 180, 160}, {0.45, 0.45, 0.10, 255, 140, 20},
};

}  // namespace

std::vector<uint8_t> PaintedRgb(int Side) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(Side) * size_t(Side) * 3);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            // Positions are fractions of the side, so shapes scale with the picture while the
            // grain stays one pixel fine.
            const double u = (x + 0.5) / Side, v = (y + 0.5) / Side;
            // A sky to earth gradient across, a warm to cool one along.
            double c[3] = {40 + 150 * u * (1 - v) + 60 * v, 90 + 100 * (1 - v) * (1 - u), 200 * (1 - v) + 40 * u};
            for (const Blob& b : Blobs) {
                const double d = std::hypot(u - b.X, v - b.Y) / b.Radius;
                // At the blob's radius the first factor is down to exp(-3), about 0.05; the sine
                // varies the strength between 0.5 and 1.
                const double weight = std::exp(-3 * d * d) * (0.75 + 0.25 * std::sin(12 * u + 9 * v));
                c[0] += (b.R - c[0]) * weight, c[1] += (b.G - c[1]) * weight, c[2] += (b.B - c[2]) * weight;
            }
            // One offset within 5 levels is shared by the three channels, so it shifts brightness
            // rather than hue.
            const double grain = (Hash(x, y) - 0.5) * 10;
            for (double channel : c) rgb.push_back(uint8_t(std::clamp(channel + grain, 0.0, 255.0)));
        }
    return rgb;
}
