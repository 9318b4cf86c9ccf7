#include "formats/v2/PvrzWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "FormatsTesting.h"
#include "PaintedPicture.h"
#include "Raises.h"
#include "formats/Inflate.h"
#include "formats/v2/Pvrz.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Exact565;

constexpr TDxtQuality Qualities[] = {TDxtQuality::Fast, TDxtQuality::Best};

std::string NameOf(TDxt Format, TDxtQuality Quality) {
    return std::string(Format == TDxt::Dxt1 ? "DXT1" : "DXT5") + (Quality == TDxtQuality::Fast ? ", fast" : ", best");
}

// The texture header of a written page, after checking that the page announces its
// texture's size and holds exactly one level of blocks after the header.
TPvrHeader HeaderOf(const std::vector<uint8_t>& File) {
    uint32_t announced = 0;
    std::memcpy(&announced, File.data(), sizeof announced);
    std::vector<uint8_t> texture(announced);
    InflateExactly(std::span(File).subspan(sizeof announced), texture);
    TPvrHeader header;
    std::memcpy(&header, texture.data(), sizeof header);
    const size_t blockBytes = header.PixelFormat == PvrFormatDxt1 ? 8 : 16;
    EXPECT_EQ(texture.size(), sizeof header + size_t(header.Width / 4) * (header.Height / 4) * blockBytes);
    return header;
}

// Side x Side pixels of the painted picture, with the alpha Alpha(x, y) gives.
template <typename TAlpha>
TPngImage PaintedPage(uint32_t Side, TAlpha Alpha) {
    const std::vector<uint8_t> rgba = PaintedRgba(int(Side), Alpha);
    TPngImage page = MakePngImage(Side, Side, TPngLayout::RGBA);
    std::copy(rgba.begin(), rgba.end(), page.Pixels.begin());
    return page;
}

// Opaque everywhere.
TPngImage OpaquePage(uint32_t Side) {
    return PaintedPage(Side, [](uint32_t, uint32_t) { return uint8_t(255); });
}

// Opaque, with a transparent disc and a transparent pixel here and there.
TPngImage HoledPage(uint32_t Side) {
    return PaintedPage(Side, [=](uint32_t x, uint32_t y) {
        const int dx = int(x) - int(Side / 3), dy = int(y) - int(Side / 2);
        return uint8_t(dx * dx + dy * dy < int(Side * Side / 25) || (x * 7 + y * 3) % 29 == 0 ? 0 : 255);
    });
}

// Soft alpha: a ramp across, fully transparent and fully opaque bands at its ends.
TPngImage TranslucentPage(uint32_t Side) {
    return PaintedPage(Side, [=](uint32_t x, uint32_t) { return uint8_t(std::clamp(int(x * 320 / Side) - 32, 0, 255)); });
}

// ---- what comes back ----

// Blocks of at most two exact 5-6-5 colours, some with transparent pixels (of a colour of
// their own, 90, 60, 30), each in its own asymmetric pattern.
TPngImage TwoColourBlocksPage() {
    // A block's pixels are of seven kinds: 0 to 2 take colour A, 3 and 4 colour B, and
    // those from TransparentFrom on are transparent.
    struct TBlock {
        std::array<uint8_t, 3> A, B;
        unsigned TransparentFrom;
    };
    std::vector<TBlock> blocks = {
        {Exact565(20, 40, 10), Exact565(20, 40, 10), 7},  // one colour
        {Exact565(3, 60, 17), Exact565(28, 5, 30), 7},
        {Exact565(9, 33, 2), Exact565(9, 33, 2), 5},
        {Exact565(31, 0, 12), Exact565(1, 63, 20), 5},
        {Exact565(5, 52, 4), Exact565(4, 52, 4), 7},  // one step apart
        {Exact565(0, 0, 0), Exact565(31, 63, 31), 7},
        {Exact565(31, 0, 0), Exact565(0, 63, 0), 7},  // the same sum
        {Exact565(31, 0, 0), Exact565(0, 0, 31), 5},
        {Exact565(16, 32, 16), Exact565(24, 48, 24), 5},  // two greys
        {Exact565(5, 7, 9), Exact565(5, 7, 9), 0},        // all transparent
    };
    // The rest: random pairs, half of them one step apart in one channel.
    constexpr uint32_t side = 32;
    uint32_t seed = 5;
    const auto random = [&] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
    while (blocks.size() < (side / 4) * (side / 4)) {
        const unsigned r = random(), g = random(), b = random(), step = random() % 6;
        blocks.push_back({Exact565(r, g, b),
                          step < 3 ? Exact565(r + (step == 0), g + (step == 1), b + (step == 2))
                                   : Exact565(random(), random(), random()),
                          random() % 2 ? 7u : 5u});
    }
    TPngImage page = MakePngImage(side, side, TPngLayout::RGBA);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const unsigned index = (y / 4) * (side / 4) + x / 4;
            const TBlock& block = blocks[index];
            const unsigned kind = (x % 4 * 3 + y % 4 * 5 + index) % 7;
            const auto& colour = kind < 3 ? block.A : block.B;
            uint8_t* p = page.Row(y) + x * 4;
            p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
            if (kind >= block.TransparentFrom) p[0] = 90, p[1] = 60, p[2] = 30, p[3] = 0;
        }
    return page;
}

// The 4 x 4 blocks of a Side-wide page in which Read and Want differ, by Differ(read
// pixel, wanted pixel).
template <typename TDiffer>
std::set<size_t> WrongBlocks(std::span<const uint8_t> Read, std::span<const uint8_t> Want, uint32_t Side,
                             TDiffer Differ) {
    std::set<size_t> wrong;
    for (size_t i = 0; i < Want.size(); i += 4)
        if (Differ(&Read[i], &Want[i])) wrong.insert(i / 4 / Side / 4 * (Side / 4) + i / 4 % Side / 4);
    return wrong;
}

// The blocks of TwoColourBlocksPage come back exactly in DXT1, transparent pixels as
// transparent black, at either quality. libsquish alone misses some: its cluster fit can
// put a colour one step from its neighbour between the block's ends, and both fits lose
// one of two colours of the same red + green + blue (pure red and green).
TEST(PvrzWriter, Dxt1KeepsBlocksOfTwoExactColoursExactly) {
    const TPngImage page = TwoColourBlocksPage();
    std::vector<uint8_t> expected(page.Pixels.begin(), page.Pixels.end());
    for (size_t i = 0; i < expected.size(); i += 4)
        if (expected[i + 3] == 0) std::fill_n(&expected[i], 4, uint8_t(0));
    for (const TDxtQuality quality : Qualities) {
        SCOPED_TRACE(NameOf(TDxt::Dxt1, quality));
        const TTexturePage read = ReadPvrz(WritePvrzPage(page, TDxt::Dxt1, quality));
        ASSERT_EQ(read.Pixels.size(), expected.size());
        EXPECT_THAT(WrongBlocks(read.Pixels, expected, page.Width,
                                [](const uint8_t* A, const uint8_t* B) { return !std::equal(A, A + 4, B); }),
                    IsEmpty());
    }
}

// In DXT5 the same blocks keep their alpha, and every pixel that shows its colour, the
// colour of those of alpha 0 being free: a block of two colours beside them is no block
// of three.
TEST(PvrzWriter, Dxt5KeepsBlocksOfTwoExactColoursExactlyWhereTheyShow) {
    const TPngImage page = TwoColourBlocksPage();
    for (const TDxtQuality quality : Qualities) {
        SCOPED_TRACE(NameOf(TDxt::Dxt5, quality));
        const TTexturePage read = ReadPvrz(WritePvrzPage(page, TDxt::Dxt5, quality));
        ASSERT_EQ(read.Pixels.size(), page.Pixels.size());
        EXPECT_THAT(WrongBlocks(read.Pixels, page.Pixels, page.Width,
                                [](const uint8_t* A, const uint8_t* B) {
                                    return A[3] != B[3] || (B[3] != 0 && !std::equal(A, A + 3, B));
                                }),
                    IsEmpty());
    }
}

// Blocks whose colours all have the same red + green + blue (pure red, green and blue;
// three colours of one sum) defeat libsquish's range fit, which spends the whole block on
// one of them: the fast quality must do as well as the best there, in both formats.
TEST(PvrzWriter, BlocksOfColoursOfOneSumKeepTheirColours) {
    const std::array<uint8_t, 3> colours[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                                  {{200, 100, 50}, {50, 100, 200}, {100, 200, 50}}};
    TPngImage page = MakePngImage(8, 4, TPngLayout::RGBA);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const auto& colour = colours[x / 4][(x + y * 5) % 3];
            uint8_t* p = page.Row(y) + x * 4;
            p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
        }
    for (const TDxt format : {TDxt::Dxt1, TDxt::Dxt5}) {
        int errors[2] = {};
        for (const TDxtQuality quality : Qualities) {
            const TTexturePage read = ReadPvrz(WritePvrzPage(page, format, quality));
            for (size_t i = 0; i < page.Pixels.size(); ++i)
                errors[quality == TDxtQuality::Best] += std::abs(read.Pixels[i] - page.Pixels[i]);
        }
        EXPECT_LE(errors[0], errors[1]) << (format == TDxt::Dxt1 ? "DXT1" : "DXT5") << ": fast against best";
    }
}

// A true-colour picture comes back within DXT's loss, measured as the mean error of each
// channel, colours weighted by alpha (what shows once blended). The bound, 4, is half a
// 5-bit step: what the 5-6-5 ends of the blocks cost, with a little room for the blocks
// the grain leaves no line through (this dense 64 x 64 picture gives 2.2 to 3.3); a block
// written in the wrong place, channels swapped or alpha lost cost tens. The best quality
// must do at least as well as the fast one; DXT1 keeps every transparent pixel
// transparent and every opaque one opaque.
TEST(PvrzWriter, PaintedPictureComesBackWithinDxtLoss) {
    constexpr uint32_t side = 64;
    for (const TDxt format : {TDxt::Dxt1, TDxt::Dxt5}) {
        const TPngImage page = format == TDxt::Dxt1 ? HoledPage(side) : TranslucentPage(side);
        double errors[2] = {};
        for (const TDxtQuality quality : Qualities) {
            SCOPED_TRACE(NameOf(format, quality));
            const std::vector<uint8_t> file = WritePvrzPage(page, format, quality);
            const TPvrHeader header = HeaderOf(file);
            EXPECT_EQ(header.PixelFormat, format == TDxt::Dxt1 ? PvrFormatDxt1 : PvrFormatDxt5);
            EXPECT_EQ(header.Flags, 0u);  // straight alpha
            const TTexturePage read = ReadPvrz(file);
            ASSERT_EQ(read.Pixels.size(), page.Pixels.size());
            double colour[3] = {}, alpha = 0, weights = 0;
            for (size_t i = 0; i < page.Pixels.size(); i += 4) {
                const double weight = page.Pixels[i + 3] / 255.0;
                for (int c = 0; c < 3; ++c) colour[c] += weight * std::abs(read.Pixels[i + c] - page.Pixels[i + c]);
                alpha += std::abs(read.Pixels[i + 3] - page.Pixels[i + 3]);
                weights += weight;
                if (format == TDxt::Dxt1) {
                    ASSERT_EQ(read.Pixels[i + 3], page.Pixels[i + 3]) << "pixel " << i / 4;
                }
            }
            for (int c = 0; c < 3; ++c) EXPECT_LE(colour[c] / weights, 4.0) << "channel " << c;
            EXPECT_LE(alpha / (side * side), 4.0) << "alpha";
            errors[quality == TDxtQuality::Best] = colour[0] + colour[1] + colour[2];
        }
        EXPECT_LE(errors[1], errors[0]) << (format == TDxt::Dxt1 ? "DXT1" : "DXT5") << ": best against fast";
    }
}

// ---- choosing the format ----

// One pixel not fully opaque, even a fully transparent one DXT1 could keep, makes a page
// DXT5, as the game's own pages of frames with transparency are.
TEST(PvrzWriter, ChoosesDxt1OnlyForOpaquePages) {
    struct TCase {
        const char* Name;
        uint8_t LastAlpha;  // of the last pixel; the others are opaque
        TDxt Expected;
    };
    for (const TCase& c : {TCase{"last transparent", 0, TDxt::Dxt5}, TCase{"last opaque", 255, TDxt::Dxt1},
                           TCase{"one alpha of 254", 254, TDxt::Dxt5}, TCase{"one alpha of 1", 1, TDxt::Dxt5}}) {
        SCOPED_TRACE(c.Name);
        TPngImage page = OpaquePage(16);
        page.Pixels.back() = c.LastAlpha;
        EXPECT_EQ(DxtFor(page), c.Expected);
    }
}

// Packed pages: a page is DXT1 when every pixel of its blocks is opaque, however much
// transparent room is left beside them, and DXT5 when one pixel of a block is
// transparent; a format given goes for every page.
TEST(PvrzWriter, PackedPagesChooseTheirFormatFromTheirBlocks) {
    const TPngImage opaque = OpaquePage(8), holed = HoledPage(8);
    // Each picture alone on a 16 x 16 page, most of which is left transparent.
    const TPacking packing{{{16, 16}, {16, 16}},
                           {{{.Page = 0, .Width = 8, .Height = 8}}, {{.Page = 1, .Width = 8, .Height = 8}}}};
    for (const std::optional<TDxt> format : {std::optional<TDxt>(), std::optional(TDxt::Dxt1)}) {
        SCOPED_TRACE(format ? "DXT1 given" : "each its own");
        const std::vector<TWrittenPage> pages = WritePackedPages(packing, {&opaque, &holed}, {.Format = format});
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(HeaderOf(pages[0].File).PixelFormat, PvrFormatDxt1);
        EXPECT_EQ(HeaderOf(pages[1].File).PixelFormat, format ? PvrFormatDxt1 : PvrFormatDxt5);
    }
}

// ---- refusals ----

TEST(PvrzWriter, RefusesPagesItCannotWrite) {
    struct TCase {
        const char* Message;
        TPngImage Page;
    };
    TPngImage shortPixels = MakePngImage(8, 8, TPngLayout::RGBA);
    shortPixels.Pixels.resize(8 * 8 * 4 - 1);
    const TCase cases[] = {
        {"page is not RGBA", MakePngImage(8, 8, TPngLayout::RGB)},
        {"page is not RGBA", MakePngImage(8, 8, TPngLayout::Indexed)},
        {"page is 96 x 64: its sides must be powers of two from 4 to 1024", MakePngImage(96, 64, TPngLayout::RGBA)},
        {"page is 2 x 8: its sides", MakePngImage(2, 8, TPngLayout::RGBA)},
        {"page is 4 x 2048: its sides", MakePngImage(4, 2048, TPngLayout::RGBA)},
        {"page is 0 x 0: its sides", TPngImage{.Layout = TPngLayout::RGBA}},
        {"page holds 255 bytes of pixels, 8 x 8 x 4 expected", shortPixels},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), WritePvrzPage(c.Page, TDxt::Dxt5, TDxtQuality::Fast));
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), DxtFor(c.Page));
    }
    const std::vector<TPngImage> pages = {HoledPage(8), MakePngImage(8, 12, TPngLayout::RGBA)};
    EXPECT_RAISES(EFormatError, "page 1 is 8 x 12: its sides must be powers of two from 4 to 1024",
                  WritePvrzPages(pages, std::nullopt, TDxtQuality::Fast));
}

// ---- several pages ----

// Pages of every size and both kinds, compressed in parallel, give the bytes each gives
// alone, in the order given; a format given is used for every page.
TEST(PvrzWriter, PagesInParallelAreThePagesOneByOne) {
    std::vector<TPngImage> pages;
    for (const uint32_t side : {64u, 4u, 32u, 128u, 8u, 16u, 64u})
        pages.push_back(pages.size() % 2 ? TranslucentPage(side) : OpaquePage(side));
    for (const std::optional<TDxt> format : {std::optional<TDxt>(), std::optional(TDxt::Dxt5)}) {
        SCOPED_TRACE(format ? "DXT5 given" : "each its own");
        const std::vector<std::vector<uint8_t>> files = WritePvrzPages(pages, format, TDxtQuality::Best);
        ASSERT_EQ(files.size(), pages.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            const TDxt expected = format ? *format : i % 2 ? TDxt::Dxt5 : TDxt::Dxt1;
            EXPECT_EQ(files[i], WritePvrzPage(pages[i], expected, TDxtQuality::Best));
            EXPECT_EQ(HeaderOf(files[i]).PixelFormat, expected == TDxt::Dxt1 ? PvrFormatDxt1 : PvrFormatDxt5);
        }
    }
    EXPECT_TRUE(WritePvrzPages({}, std::nullopt, TDxtQuality::Fast).empty());
}

}  // namespace
}  // namespace kadrograf
