#include "gif/Lzw.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/Exceptions.h"
#include "test_GifSupport.h"

namespace kadrograf {
namespace {

using giftest::ExpectCodes;
using giftest::TCode;

// Decodes the data with giflib and compares every index.
void ExpectDecodesTo(const std::vector<uint8_t>& Data, const std::vector<uint8_t>& Indexes, int Width, int Height,
                     int Bits, bool Interlaced) {
    const auto gif = giftest::DecodeGif(giftest::WrapImageData(Data, Width, Height, Bits, Interlaced));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 1);
    EXPECT_TRUE(giftest::RasterOf(gif->SavedImages[0]) == Indexes) << Width << " x " << Height << " at " << Bits;
}

// Compresses top-down rows of indexes; giflib must decode the result to the same
// indexes (a picture without pixels is no GIF giflib reads).
std::vector<uint8_t> Compress(const std::vector<uint8_t>& Indexes, int Width, int Height, int Bits,
                              bool Interlaced = false, const TProgressEvent& Progress = {}) {
    const std::vector<uint8_t> pixels = giftest::PackRows(Indexes, Width, Height, Bits);
    TMemoryStream dest;
    CompressIndices(dest, {Width, Height, uint16_t(Bits)}, Interlaced, Progress, pixels.data());
    if (Width > 0 && Height > 0) ExpectDecodesTo(dest.Bytes(), Indexes, Width, Height, Bits, Interlaced);
    return dest.Bytes();
}

// Width of the k-th code after a clear that assigns a table entry: the width grows
// right after codes 512, 1024 and 2048 are assigned (8-bit pictures).
int WidthOfEmission(size_t k) { return k <= 255 ? 9 : k <= 767 ? 10 : k <= 1791 ? 11 : 12; }

TEST(Lzw, OneBitSinglePixelIsExactBytes) {
    // Codes 4, 1, 5 at 3 bits, least significant bit first.
    EXPECT_EQ(Compress({1}, 1, 1, 1), (std::vector<uint8_t>{0x02, 0x02, 0x4C, 0x01, 0x00}));
}

TEST(Lzw, SetUpPerDepth) {
    // bits, minimum code size, clear code, first string code, initial width
    const std::tuple<int, uint8_t, uint32_t, uint32_t, int> cases[] = {
        {1, 2, 4, 6, 3}, {4, 4, 16, 18, 5}, {8, 8, 256, 258, 9}};
    for (const auto& [bits, minimum, clear, first, width] : cases) {
        SCOPED_TRACE(bits);
        const uint8_t v = uint8_t((1u << bits) - 1);
        // A single pixel: clear, v, end.
        ExpectCodes(Compress({v}, 1, 1, bits), minimum, {{clear, width}, {v, width}, {clear + 1, width}});
        // Three equal pixels: v, then the first string code for "v v".
        ExpectCodes(Compress({v, v, v}, 3, 1, bits), minimum,
                    {{clear, width}, {v, width}, {first, width}, {clear + 1, width}});
    }
}

TEST(Lzw, NoPixelsGiveClearZeroEnd) {
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        ExpectCodes(Compress({}, w, h, 8), 8, {{256, 9}, {0, 9}, {257, 9}});
    }
}

TEST(Lzw, RunOfEqualPixelsGrowsStringsByOne) {
    // Strings of 1, 2, 3 and 4 pixels, across a row boundary.
    const std::vector<uint8_t> run(10, 7);
    const auto data = Compress(run, 5, 2, 8);
    ExpectCodes(data, 8, {{256, 9}, {7, 9}, {258, 9}, {259, 9}, {260, 9}, {257, 9}});
}

TEST(Lzw, WidthGrowsAfter512And1024And2048AndTableClearsAt4094) {
    const size_t n = 3845;
    const std::vector<uint8_t> pixels = giftest::DistinctPairs(n);
    std::vector<TCode> codes = {{256, 9}};
    // Pixel k emits pixel k - 1 and assigns code 257 + k; code 4094 is assigned at k = 3837.
    for (size_t k = 1; k <= 3837; ++k) codes.push_back({pixels[k - 1], WidthOfEmission(k)});
    codes.push_back({pixels[3837], 12});  // the pixel that assigned 4094, on its own
    codes.push_back({256, 12});
    for (size_t k = 3839; k < n; ++k) codes.push_back({pixels[k - 1], 9});
    codes.push_back({pixels[n - 1], 9});
    codes.push_back({257, 9});

    const auto data = Compress(pixels, int(n), 1, 8);
    ExpectCodes(data, 8, codes);
}

TEST(Lzw, ClearOnTheLastPixelDoesNotRepeatIt) {
    const size_t n = 3838;  // the last pixel assigns code 4094
    const std::vector<uint8_t> pixels = giftest::DistinctPairs(n);
    std::vector<TCode> codes = {{256, 9}};
    for (size_t k = 1; k <= 3837; ++k) codes.push_back({pixels[k - 1], WidthOfEmission(k)});
    codes.push_back({pixels[3837], 12});
    codes.push_back({256, 12});
    codes.push_back({257, 9});  // straight to the end: nothing is pending

    // Two rows, so the clear falls on the last pixel of the last row.
    const auto data = Compress(pixels, int(n / 2), 2, 8);
    ExpectCodes(data, 8, codes);
}

TEST(Lzw, EndCodeKeepsTheWidthOfTheLastDataCode) {
    // 255 pixels: the decoder's entry for the last code reaches 512, yet the end code
    // stays at 9 bits. 256 pixels: the last in-loop code assigns 512, so both final
    // codes are at 10 bits.
    for (const auto& [n, width] : {std::pair{size_t(255), 9}, std::pair{size_t(256), 10}}) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> pixels = giftest::DistinctPairs(n);
        std::vector<TCode> codes = {{256, 9}};
        for (size_t k = 1; k < n; ++k) codes.push_back({pixels[k - 1], 9});
        codes.push_back({pixels[n - 1], width});
        codes.push_back({257, width});
        ExpectCodes(Compress(pixels, int(n), 1, 8), 8, codes);
    }
}

TEST(Lzw, CodesFillingWholeSubBlocksEndWithoutShortBlock) {
    // 38504 zero pixels at 1 bit: 277 strings of 1..277 pixels, then 278 more; the
    // codes total exactly 2040 bits.
    const std::vector<uint8_t> zeros(38504, 0);
    const auto data = Compress(zeros, 8, 4813, 1);
    ASSERT_EQ(data.size(), 1u + 1 + 255 + 1);
    EXPECT_EQ(data[1], 255);
    EXPECT_EQ(data.back(), 0);
    giftest::TCodeReader reader(data);
    EXPECT_EQ(reader.Blocks, 1u);
}

TEST(Lzw, DecodesExactlyForManySizesAndDepths) {
    // Odd widths show padding and unused low bits; the large noisy pictures clear the
    // table many times.
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {7, 5}, {13, 4}, {31, 9}, {33, 17}, {640, 3}, {257, 233}};
    uint32_t seed = 1;
    for (int bits : {1, 4, 8}) {
        for (const auto& [w, h] : sizes) {
            const auto pixels = giftest::RandomIndexes(size_t(w) * size_t(h), bits, seed++);
            Compress(pixels, w, h, bits);
        }
    }
    // Few colours in long runs: long strings and a large table.
    std::vector<uint8_t> stripes(300 * 200);
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = uint8_t((i / 37) % 5);
    Compress(stripes, 300, 200, 8);
}

TEST(Lzw, InterlacedRowsFollowTheFourPasses) {
    uint32_t seed = 100;
    for (int h : {1, 2, 3, 4, 5, 8, 9, 10, 17}) {
        const auto pixels = giftest::RandomIndexes(size_t(6) * size_t(h), 4, seed++);
        Compress(pixels, 6, h, 4, true);
    }
}

struct TReport {
    TProgressStage Stage;
    int Percent;
    std::string Message;
    friend bool operator==(const TReport&, const TReport&) = default;
};

TEST(Lzw, ReportsStartEachRowAndEnd) {
    std::vector<TReport> reports;
    const auto data = Compress(std::vector<uint8_t>(12, 3), 4, 3, 8, false,
                               [&](TProgressStage s, uint8_t p, const std::string& m) { reports.push_back({s, p, m}); });
    const std::vector<TReport> expected = {
        {psStarting, 0, ""}, {psRunning, 33, ""}, {psRunning, 66, ""}, {psRunning, 100, ""}, {psEnding, 100, ""}};
    EXPECT_EQ(reports, expected);
}

TEST(Lzw, FailuresPropagateAfterTheEndingReport) {
    const std::vector<uint8_t> pixels = giftest::PackRows(giftest::RandomIndexes(64 * 64, 8, 7), 64, 64, 8);
    struct TCase {
        const char* Name;
        size_t Limit;           // bytes the destination takes
        int AbortAtPercent;     // the handler cancels at this report; -1 never
        const char* Message;
    } cases[] = {{"short write", 300, -1, "Stream write error"}, {"cancellation", 1 << 20, 50, "Operation aborted"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        giftest::TShortStream dest(c.Limit);
        std::vector<TReport> reports;
        auto handler = [&](TProgressStage s, uint8_t p, const std::string& m) {
            reports.push_back({s, p, m});
            if (s == psRunning && p == c.AbortAtPercent) throw EAbort();
        };
        EXPECT_THROW(CompressIndices(dest, {64, 64, 8}, false, handler, pixels.data()), Exception);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), (TReport{psEnding, 0, c.Message}));
        EXPECT_LE(size_t(dest.Size()), c.Limit);
        EXPECT_GT(dest.Size(), 0);  // what was written so far stays
    }
}

}  // namespace
}  // namespace kadrograf
