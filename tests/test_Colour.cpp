// The builder's colour work: palettes that keep few colours exactly, reserved entries no
// opaque pixel takes, mapping onto a given palette, Floyd–Steinberg dithering, the
// quality of a reduced palette, and the error measures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "PaintedPicture.h"
#include "Raises.h"
#include "colour/ColourError.h"
#include "colour/Quantize.h"
#include "platform/Exceptions.h"

using namespace kadrograf;

namespace {

constexpr TRGBQuad Quad(uint8_t R, uint8_t G, uint8_t B) { return {B, G, R, 0}; }

constexpr TRGBQuad KeyGreen = Quad(0, 255, 0);
constexpr TRGBQuad Shadow = Quad(0, 0, 0);

TPngImage Picture(uint32_t Width, uint32_t Height, TPngLayout Layout, const std::vector<uint8_t>& Bytes) {
    TPngImage image = MakePngImage(Width, Height, Layout);
    EXPECT_EQ(Bytes.size(), image.Pixels.size());
    std::copy(Bytes.begin(), Bytes.end(), image.Pixels.begin());
    return image;
}

TPngImage Painted(uint32_t Side) {
    return Picture(Side, Side, TPngLayout::RGB, PaintedRgb(int(Side)));
}

// Key green at 0, the shadow at 1, then Colours; both first entries reserved.
TPaletteMapping KeyAndShadowThen(const std::vector<TRGBQuad>& Colours, bool Dither = false) {
    TPaletteMapping mapping{.Palette = {KeyGreen, Shadow}, .Reserved = {0, 1}, .Transparent = 0, .Dither = Dither};
    mapping.Palette.insert(mapping.Palette.end(), Colours.begin(), Colours.end());
    return mapping;
}

}  // namespace

// Five opaque colours (one the key green, one exactly at the alpha threshold) and two
// transparent pixels on a 4 x 2 picture.
TEST(Quantize, FewColoursKeepTheirValuesExactly) {
    const TPngImage picture = Picture(4, 2, TPngLayout::RGBA,
                                      {255, 0,  0,  255, 0,   0,   255, 255, 10, 20, 30, 200, 0,   255, 0, 255,  //
                                       50,  60, 70, 128, 200, 200, 200, 127, 1,  2,  3,  0,   255, 0,   0, 255});
    TColourSet set;
    set.Add(picture);
    const std::vector<TRGBQuad> expected{Quad(0, 0, 255), Quad(0, 254, 0), Quad(10, 20, 30), Quad(50, 60, 70),
                                         Quad(255, 0, 0)};
    const std::vector<TRGBQuad> avoid{KeyGreen, Shadow};
    EXPECT_EQ(set.Palette(254, avoid), expected) << "the key green moves one step off";
    EXPECT_EQ(set.Palette(5, avoid), expected);
    EXPECT_EQ(set.Palette(4, avoid).size(), 4u);

    const TPngImage mapped = MapToPalette(picture, KeyAndShadowThen(expected));
    EXPECT_EQ(std::vector<uint8_t>(mapped.Pixels.begin(), mapped.Pixels.end()),
              (std::vector<uint8_t>{6, 2, 4, 3, 5, 0, 0, 6}));
    EXPECT_EQ(mapped.TransparentIndex, 0);
    EXPECT_EQ(mapped.Palette.size(), 7u);
}

// Opaque pixels of the reserved entries' own colours and their neighbours, with a
// transparent stripe, by nearest colour and dithered.
TEST(Quantize, ReservedEntriesTakeNoOpaquePixel) {
    std::vector<uint8_t> bytes;
    const uint32_t width = 33, height = 20;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t g = uint8_t(std::min(255u, 200 + x * 2)), dark = uint8_t(y);
            const bool greenSide = x % 2 == 0;
            bytes.insert(bytes.end(), {dark, greenSide ? g : dark, dark, uint8_t(y == 7 ? 0 : 255)});
        }
    const TPngImage picture = Picture(width, height, TPngLayout::RGBA, bytes);
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "nearest");
        const TPngImage mapped =
            MapToPalette(picture, KeyAndShadowThen({Quad(0, 200, 0), Quad(40, 40, 40), Quad(255, 255, 255)}, dither));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t index = mapped.Row(y)[x];
                if (y == 7) EXPECT_EQ(index, 0) << x;
                else EXPECT_GE(index, 2) << x << "," << y;
            }
    }
}

TEST(Quantize, MapsOntoAGivenPaletteByNearestColour) {
    // Entry 4 repeats entry 2: the first of equals wins.
    const std::vector<TRGBQuad> palette{Quad(0, 0, 0), Quad(255, 255, 255), Quad(200, 30, 30), Quad(30, 30, 200),
                                        Quad(200, 30, 30)};
    const struct {
        TRGBQuad Colour;
        uint8_t Index;
    } cases[] = {
        {Quad(0, 0, 0), 0},     {Quad(60, 60, 60), 0},  {Quad(180, 180, 180), 1}, {Quad(250, 40, 20), 2},
        {Quad(20, 20, 180), 3}, {Quad(200, 30, 30), 2}, {Quad(100, 100, 230), 3},
    };
    std::vector<uint8_t> bytes;
    for (const auto& c : cases) bytes.insert(bytes.end(), {c.Colour.Red, c.Colour.Green, c.Colour.Blue});
    const TPngImage mapped =
        MapToPalette(Picture(uint32_t(std::size(cases)), 1, TPngLayout::RGB, bytes), {.Palette = palette});
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(mapped.Pixels[i], cases[i].Index) << i;
    EXPECT_FALSE(mapped.TransparentIndex) << "no pixel is transparent";
}

// A grey ramp across onto five greys: nearest colour bands it, so each column's mean
// is off by up to half a step; dithering mixes neighbours so the means follow the ramp.
TEST(Dither, FollowsAGradientCloserThanNearestColour) {
    const uint32_t width = 256, height = 32;
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) bytes.insert(bytes.end(), {uint8_t(x), uint8_t(x), uint8_t(x)});
    const TPngImage ramp = Picture(width, height, TPngLayout::RGB, bytes);
    TPaletteMapping mapping{.Palette = {Quad(0, 0, 0), Quad(64, 64, 64), Quad(128, 128, 128), Quad(192, 192, 192),
                                        Quad(255, 255, 255)}};
    const TPngImage nearest = MapToPalette(ramp, mapping);
    mapping.Dither = true;
    const TPngImage dithered = MapToPalette(ramp, mapping);
    EXPECT_NE(nearest.Pixels, dithered.Pixels);

    // The mean distance of each column's mean grey from the ramp's.
    const auto columnError = [&](const TPngImage& Mapped) {
        double error = 0;
        for (uint32_t x = 0; x < width; ++x) {
            double sum = 0;
            for (uint32_t y = 0; y < height; ++y) sum += Mapped.Palette[Mapped.Row(y)[x]].Red;
            error += std::abs(sum / height - x);
        }
        return error / width;
    };
    EXPECT_GT(columnError(nearest), 15);
    EXPECT_LT(columnError(dithered), 5);
}

// The painted picture reduced to 255 colours: above a floor measured on it (38.0 dB)
// less a margin.
TEST(Quantize, ReducedPaletteMeetsAQualityFloor) {
    const TPngImage painted = Painted(256);
    TColourSet set;
    set.Add(painted);
    const std::vector<TRGBQuad> palette = set.Palette(255);
    ASSERT_EQ(palette.size(), 255u);
    const TColourError error = MeasureColourError(painted, MapToPalette(painted, {.Palette = palette}));
    EXPECT_GT(error.Psnr, 37.5);
}

// 300 colours one step apart fill only 20 cells of the histogram, fewer boxes than the
// palette may hold: every entry is still used.
TEST(Quantize, CloseColoursFillThePalette) {
    std::vector<uint8_t> bytes;
    for (uint8_t g = 0; g < 15; ++g)
        for (uint8_t r = 0; r < 20; ++r) bytes.insert(bytes.end(), {r, g, 7});
    const TPngImage shades = Picture(20, 15, TPngLayout::RGB, bytes);
    TColourSet set;
    set.Add(shades);
    const std::vector<TRGBQuad> palette = set.Palette(255);
    EXPECT_EQ(palette.size(), 255u);
    EXPECT_GT(MeasureColourError(shades, MapToPalette(shades, {.Palette = palette})).Psnr, 55.0);
}

TEST(ColourError, MeasuresTheOpaquePixels) {
    // Off by (3, 4, 0), transparent, exact.
    const TPngImage source = Picture(3, 1, TPngLayout::RGBA, {10, 10, 10, 255, 0, 0, 0, 0, 100, 100, 100, 255});
    const TPngImage result = Picture(3, 1, TPngLayout::RGB, {13, 14, 10, 77, 77, 77, 100, 100, 100});
    const TColourError error = MeasureColourError(source, result);
    EXPECT_EQ(error.Pixels, 2u);
    EXPECT_DOUBLE_EQ(error.MeanDistance, 2.5);
    EXPECT_NEAR(error.Psnr, 10 * std::log10(255.0 * 255 * 3 * 2 / 25), 1e-9);
    EXPECT_TRUE(std::isinf(MeasureColourError(source, source).Psnr));
    EXPECT_RAISES(EInvalidGraphicOperation, "The pictures compared differ in size",
                  MeasureColourError(source, Picture(1, 1, TPngLayout::RGB, {0, 0, 0})));
}

TEST(Quantize, RefusesImpossibleRequests) {
    const TColourSet set;
    EXPECT_RAISES(EInvalidGraphicOperation, "A palette holds 1 to 256 colours, not 0", set.Palette(0));
    EXPECT_RAISES(EInvalidGraphicOperation, "A palette holds 1 to 256 colours, not 257", set.Palette(257));
    EXPECT_TRUE(set.Palette(255).empty());
    const TPngImage one = Picture(1, 1, TPngLayout::RGB, {1, 2, 3});
    EXPECT_RAISES(EInvalidGraphicOperation, "Every entry of the palette is reserved",
                  MapToPalette(one, {.Palette = {KeyGreen}, .Reserved = {0}}));
    EXPECT_RAISES(EInvalidGraphicOperation, "The palette to map onto has no entry 0", MapToPalette(one, {}));
    // A picture with no visible pixel takes no colour: the reserved entries do.
    const TPngImage clear = MapToPalette(Picture(2, 1, TPngLayout::RGBA, {9, 9, 9, 0, 1, 2, 3, 127}),
                                         {.Palette = {KeyGreen}, .Reserved = {0}});
    EXPECT_EQ(std::vector<uint8_t>(clear.Pixels.begin(), clear.Pixels.end()), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(clear.TransparentIndex, 0);
}
