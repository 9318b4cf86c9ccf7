// The demo's landscape, drawn in true colour; its MOS reduces it tile by tile to each
// tile's own 256-colour palette.
#include "DemoLandscape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ResourceWriter.h"

namespace {

// 680 x 500 with 64-pixel tiles: 11 x 8 tiles, the last column 40 pixels wide and the
// last row 52 pixels high.
constexpr int Width = LandscapeWidth, Height = LandscapeHeight, Block = 64;

// Channels run on a 0 to 255 scale but may leave it while colours are mixed and scaled; Byte
// brings them back at the end.
struct Rgb {
    double R, G, B;
};

// T is clamped, so callers can pass an open-ended ramp: the cloud shade (Y - 40) / 160 is negative
// above row 40 and simply gives A.
Rgb Mix(Rgb A, Rgb B, double T) {
    T = std::clamp(T, 0.0, 1.0);
    return {A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T};
}

Rgb Scale(Rgb C, double F) { return {C.R * F, C.G * F, C.B * F}; }

// A repeatable pseudo-random value in [0, 1) for a lattice point. The arithmetic is unsigned so
// that overflow wraps, also for negative coordinates, and the picture is the same on each run.
double Hash(int X, int Y) {
    uint32_t h = uint32_t(X) * 374761393u + uint32_t(Y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h ^ (h >> 16)) / 4294967296.0;
}

// Smooth value noise in [0, 1), and its sum over octaves.
double Noise(double X, double Y) {
    // floor, not a plain cast, keeps fx and fy in [0, 1) for negative coordinates too.
    const int x0 = int(std::floor(X)), y0 = int(std::floor(Y));
    const double fx = X - x0, fy = Y - y0;
    // The S-curve is flat at 0 and 1, so neighbouring lattice cells join without a visible crease.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Hash(x0, y0) + (Hash(x0 + 1, y0) - Hash(x0, y0)) * sx;
    const double bottom = Hash(x0, y0 + 1) + (Hash(x0 + 1, y0 + 1) - Hash(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Each octave has twice the frequency and half the weight, so the sum stays below 1 - 1/2^Octaves:
// under 0.875 for three octaves. The thresholds and offsets of the callers count on that range.
double Fbm(double X, double Y, int Octaves) {
    double sum = 0, amplitude = 0.5;
    for (int i = 0; i < Octaves; ++i, X *= 2, Y *= 2, amplitude /= 2) sum += amplitude * Noise(X, Y);
    return sum;
}

// The range: a few peaks with straight flanks, roughened.
struct Peak {
    // X is the summit's column, Rise its height in pixels above the range's foot at row 290.
    double X, Rise;
};
const Peak Peaks[] = {{40, 150}, {215, 200}, {330, 140}, {445, 175}, {620, 195}};
constexpr double Flank = 1.3;  // fall of a flank per pixel across

// The peak whose flank is highest over X.
const Peak& PeakOver(double X) {
    const Peak* best = &Peaks[0];
    for (const Peak& p : Peaks)
        if (p.Rise - Flank * std::abs(X - p.X) > best->Rise - Flank * std::abs(X - best->X)) best = &p;
    return *best;
}

// Rows grow downwards, so height is subtracted. At X = 215 the rise is 200, giving row 90 less up
// to 13 pixels of roughness. The fixed second noise coordinate turns the noise into a profile
// along X.
double MountainTop(double X) {
    const Peak& p = PeakOver(X);
    return 290 - std::max(0.0, p.Rise - Flank * std::abs(X - p.X)) - 14 * Fbm(X / 22, 4.1, 4);
}
double HillTop(double X) { return 318 + 18 * std::sin(X / 75 + 1) + 26 * Fbm(X / 90, 7.7, 3); }

// Y must not be negative, or pow returns NaN. Lake keeps to this: its points lie in rows 360 to
// 444, which mirror to 216 to 300.
Rgb Sky(double X, double Y) {
    Rgb sky = Mix({46, 96, 176}, {210, 226, 238}, std::pow(Y / 320, 0.9));
    const double sun = std::hypot(X - 548, Y - 92);
    sky = Mix(sky, {255, 240, 200}, 0.65 * std::pow(std::max(0.0, 1 - sun / 150), 2));
    if (sun < 28) return {255, 250, 230};
    // Noise below 0.52 leaves clear sky and 0.72 gives full cloud; the second factor thins clouds
    // out to nothing at row 230. Dividing X by more than Y stretches them sideways.
    const double cloud = std::clamp((Fbm(X / 110, Y / 32, 5) - 0.52) * 5, 0.0, 1.0) * std::clamp(1 - Y / 230, 0.0, 1.0);
    return Mix(sky, Mix({250, 250, 252}, {176, 184, 204}, (Y - 40) / 160), 0.9 * cloud);
}

Rgb Mountains(double X, double Y, double Top) {
    const bool sunlit = X < PeakOver(X).X;  // lit from the left
    const double grain = Fbm(X / 10, Y / 10, 3) - 0.5;
    Rgb rock = Scale(sunlit ? Rgb{170, 160, 158} : Rgb{88, 90, 118}, 1 + 0.35 * grain);
    // The snow line wavers between rows 140 and 156; rock above it is repainted as snow with a
    // weaker grain.
    if (Y < 140 + 18 * Fbm(X / 25, 2.2, 3)) rock = Scale(sunlit ? Rgb{252, 252, 255} : Rgb{200, 210, 232}, 1 + 0.08 * grain);
    return Mix(rock, {190, 206, 226}, 0.2 + (Y - Top) / 500);  // haze
}

Rgb Grass(double X, double Y, double Top) {
    // HillTop stays above row 341, so the divisor is positive.
    const double depth = std::clamp((Y - Top) / (Height - Top), 0.0, 1.0);
    const Rgb base = Mix({96, 150, 70}, {46, 104, 38}, depth);
    return Scale(base, 0.85 + 0.3 * Fbm(X / 6, Y / 3, 3));
}

// The lake lies in an ellipse with a ragged shore; it mirrors the sky, darker, rippled.
bool InLake(double X, double Y) {
    const double dx = (X - 250) / 200, dy = (Y - 402) / 42;
    return dx * dx + dy * dy < 1 - 0.25 * Fbm(X / 30, Y / 30, 3);
}

// The sky is sampled at the row mirrored about 330, so row 400 shows the sky of row 260.
Rgb Lake(double X, double Y) {
    const double ripple = 0.5 + 0.5 * std::sin(Y * 1.3 + 3 * Fbm(X / 25, Y / 6, 3));
    return Mix(Scale(Sky(X, 2 * 330 - Y), 0.7), {40, 70, 110}, 0.35 + 0.2 * ripple);
}

// Base is the row of the foot and Tall the height in pixels; the other measures of a tree are
// fractions of Tall.
struct Pine {
    double X, Base, Tall;
};
const Pine Pines[] = {{560, 372, 90}, {600, 385, 110}, {640, 368, 80}, {470, 350, 55},
                      {60, 362, 70},  {95, 378, 95},   {30, 420, 120}, {655, 470, 140}};

// A pine's colour at (X, Y) when it covers the point.
bool PineAt(const Pine& P, double X, double Y, Rgb& Colour) {
    const double h = P.Base - Y;
    if (h < 0 || h > P.Tall) return false;
    if (h < P.Tall * 0.12) {
        if (std::abs(X - P.X) > P.Tall * 0.035 + 1) return false;
        Colour = {92, 60, 36};
        return true;
    }
    // The needles fill the upper 88% in four tiers of 22% each. tier climbs from 0 to 1 within
    // one, narrowing it to 55% of the cone's width before the next flares out again.
    const double tier = std::fmod((h - P.Tall * 0.12) / (P.Tall * 0.22), 1.0);  // needles hang in tiers
    const double half = (1 - h / P.Tall) * P.Tall * 0.32 * (0.55 + 0.45 * (1 - tier));
    const double dx = X - P.X;
    if (std::abs(dx) > half) return false;
    // dx / (2 * half) runs from -0.5 to 0.5, so the shade goes from light at the left edge to dark
    // at the right.
    Colour = Scale(Mix({34, 82, 44}, {18, 50, 30}, 0.5 + dx / (2 * half)), 0.85 + 0.3 * Noise(X / 2, Y / 2));
    return true;
}

// Layers are painted back to front, each overwriting the last, so the order of these steps decides
// what hides what. Sampling is at pixel centres.
Rgb Scene(int Px, int Py) {
    const double x = Px + 0.5, y = Py + 0.5;
    Rgb colour = Sky(x, y);
    if (const double top = MountainTop(x); y > top) colour = Mountains(x, y, top);
    if (const double top = HillTop(x); y > top) colour = Grass(x, y, top);
    if (InLake(x, y)) colour = Lake(x, y);
    const double path = 560 - (y - 330) * 1.1 + 30 * std::sin(y / 40);  // a path to the water
    // The path widens towards the viewer: 12 pixels to either side at row 430. The lake test stops
    // it from being painted over the water.
    if (y > 340 && std::abs(x - path) < (y - 330) * 0.12 && !InLake(x, y))
        colour = Scale({176, 146, 100}, 0.85 + 0.3 * Fbm(x / 4, y / 4, 2));
    // The result can be ignored because PineAt leaves colour alone where it returns false; later
    // pines cover earlier ones.
    for (const Pine& p : Pines) PineAt(p, x, y, colour);
    return colour;
}

// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined.
uint8_t Byte(double V) { return uint8_t(std::clamp(V, 0.0, 255.0)); }

// The colours of one tile reduced to at most 256: colours are grouped by their top bits,
// dropping bits until 256 groups are enough, and each group is drawn in its mean colour.
void ReduceTile(const std::vector<Rgb>& Pixels, rw::Palette& Pal, std::vector<uint8_t>& Indexes) {
    // The loop ends by drop 6 at the latest, when two bits a channel leave at most 4 x 4 x 4 = 64
    // groups.
    for (int drop = 2;; ++drop) {
        std::unordered_map<uint32_t, int> slots;
        std::vector<Rgb> sums;
        std::vector<int> counts;
        Indexes.clear();
        for (const Rgb& c : Pixels) {
            auto channel = [drop](double v) { return uint32_t(Byte(v)) >> drop; };
            const uint32_t key = channel(c.R) << 16 | channel(c.G) << 8 | channel(c.B);
            // Groups are numbered in order of first appearance, and that number becomes the
            // palette index.
            const auto [at, fresh] = slots.try_emplace(key, int(sums.size()));
            if (fresh) {
                sums.push_back({0, 0, 0});
                counts.push_back(0);
            }
            sums[at->second] = {sums[at->second].R + c.R, sums[at->second].G + c.G, sums[at->second].B + c.B};
            ++counts[at->second];
            // The cast wraps beyond 255, but a pass with that many groups is thrown away below and
            // Indexes is refilled.
            Indexes.push_back(uint8_t(at->second));
        }
        if (sums.size() > 256) continue;
        Pal = rw::Palette{};
        for (size_t i = 0; i < sums.size(); ++i) {
            const Rgb mean = Scale(sums[i], 1.0 / counts[i]);
            rw::SetColor(Pal, uint8_t(i), Byte(mean.R), Byte(mean.G), Byte(mean.B));
        }
        return;
    }
}

}  // namespace

std::vector<uint8_t> LandscapeRgb() {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(Width) * Height * 3);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const Rgb c = Scene(x, y);
            rgb.insert(rgb.end(), {Byte(c.R), Byte(c.G), Byte(c.B)});
        }
    return rgb;
}

// Palettes are appended tile by tile, left to right and then down, so tile (column, row) has
// palette row * 11 + column. LandscapeTile in DemoArea.cpp looks them up that way.
rw::Mos LandscapeMos() {
    rw::Mos mos{.Width = Width, .Height = Height, .BlockSize = Block};
    mos.Pixels.resize(size_t(Width) * Height);
    // Any entry left here would shift the palettes against their tiles.
    mos.Palettes.clear();
    std::vector<Rgb> tile;
    std::vector<uint8_t> indexes;
    for (int top = 0; top < Height; top += Block)
        for (int left = 0; left < Width; left += Block) {
            const int right = std::min(left + Block, Width), bottom = std::min(top + Block, Height);
            tile.clear();
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) tile.push_back(Scene(x, y));
            ReduceTile(tile, mos.Palettes.emplace_back(), indexes);
            // Both loops visit the tile in the same row order, so indexes[i] belongs to the i-th
            // pixel pushed.
            size_t i = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) mos.Pixels[size_t(y) * Width + x] = indexes[i++];
        }
    return mos;
}
