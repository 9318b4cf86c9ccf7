#include "formats/v2/Pvrz.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <squish.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FormatsTesting.h"
#include "PvrzWriter.h"
#include "Raises.h"
#include "TempDir.h"
#include "formats/v2/Dxt.h"
#include "formats/v2/PageCache.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::Exact565;
using testing::TTempDir;

rw::Bytes PixelsOf(const TTexturePage& Page) { return {Page.Pixels.begin(), Page.Pixels.end()}; }

// W x H pixels whose every 4 x 4 block holds two colours (and, with Alpha, two alphas),
// each block its own pair in its own asymmetric pattern, so that a block decoded in the
// wrong place, mirrored, with channels swapped or its indexes misread shows.
rw::Bytes TwoColourBlocks(uint32_t Width, uint32_t Height, bool Alpha) {
    rw::Bytes rgba(size_t(Width) * Height * 4);
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x) {
            const unsigned block = (y / 4) * (Width / 4) + x / 4;
            const bool second = (x % 4 * 3 + y % 4 * 5 + block) % 7 < 3;
            const unsigned k = 2 * block + second;
            const auto c = Exact565(k * 7 + 3, k * 13 + 5, k * 11 + 1);
            uint8_t* p = &rgba[(size_t(y) * Width + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
            p[3] = !Alpha ? 255 : second ? uint8_t(40 * block % 256) : uint8_t(255 - 9 * block);
        }
    return rgba;
}

// ---- decoding ----

TEST(Pvrz, DecodesBlocksOfTwoColoursExactly) {
    for (const rw::Dxt format : {rw::Dxt::Dxt1, rw::Dxt::Dxt5}) {
        SCOPED_TRACE(format == rw::Dxt::Dxt1 ? "DXT1, opaque" : "DXT5, with alpha");
        const rw::Pvr pvr{.Width = 12, .Height = 8, .Rgba = TwoColourBlocks(12, 8, format == rw::Dxt::Dxt5),
                          .Format = format};
        const TTexturePage page = ReadPvrz(rw::WritePvrz(pvr));
        EXPECT_EQ(page.Width, 12u);
        EXPECT_EQ(page.Height, 8u);
        EXPECT_EQ(PixelsOf(page), pvr.Rgba);
    }
}

// A smooth picture with an alpha ramp, as sprites are: every channel within DXT's loss
// (5 or 6 bits at the ends, interpolated between them); DXT1 pictures opaque.
TEST(Pvrz, DecodesGradientsWithinDxtLoss) {
    constexpr uint32_t w = 64, h = 32;
    rw::Bytes rgba, opaque;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            rgba.insert(rgba.end(), {uint8_t(x * 4), uint8_t(y * 8), 128, uint8_t(x * 2 + y * 4)});
            opaque.insert(opaque.end(), {uint8_t(x * 4), uint8_t(y * 8), 128, 255});
        }
    for (const auto& [format, source] : {std::pair{rw::Dxt::Dxt1, opaque}, std::pair{rw::Dxt::Dxt5, rgba}}) {
        SCOPED_TRACE(format == rw::Dxt::Dxt1 ? "DXT1" : "DXT5");
        const TTexturePage page = ReadPvrz(rw::WritePvrz({.Width = w, .Height = h, .Rgba = source, .Format = format}));
        ASSERT_EQ(page.Pixels.size(), source.size());
        int worst[4] = {};
        double total[4] = {};
        for (size_t i = 0; i < source.size(); ++i) {
            const int error = std::abs(int(page.Pixels[i]) - int(source[i]));
            worst[i % 4] = std::max(worst[i % 4], error);
            total[i % 4] += error;
        }
        // Two 5-bit steps at worst, and about half of one on average (a block drawn in
        // the wrong place is off by 16 or more).
        for (int c = 0; c < 4; ++c) {
            EXPECT_LE(worst[c], 16) << "channel " << c;
            EXPECT_LE(total[c] / (w * h), 5.0) << "channel " << c;
        }
    }
}

// DXT1 keeps alpha only on or off: below half, transparent black; from half up, opaque.
TEST(Pvrz, Dxt1AlphaIsOnOrOff) {
    rw::Bytes rgba;
    for (int i = 0; i < 64; ++i) rgba.insert(rgba.end(), {200, 100, 50, uint8_t(i * 4 + 2)});
    const TTexturePage page = ReadPvrz(rw::WritePvrz({.Width = 8, .Height = 8, .Rgba = rgba, .Format = rw::Dxt::Dxt1}));
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint32_t pixel = uint32_t(page.Pixels[i]) | page.Pixels[i + 1] << 8 | page.Pixels[i + 2] << 16 |
                               uint32_t(page.Pixels[i + 3]) << 24;
        if (rgba[i + 3] < 128)
            ASSERT_EQ(pixel, 0u) << "pixel " << i / 4;
        else
            ASSERT_EQ(pixel >> 24, 255u) << "pixel " << i / 4;
    }
}

// Every colour and alpha mode of random blocks, through both kernels, bit for bit against
// libsquish's decoder, the independent reader.
TEST(Dxt, AgreesWithLibsquishBitForBit) {
    constexpr uint32_t w = 64, h = 32;
    rw::Bytes blocks(size_t(w / 4) * (h / 4) * Dxt5BlockBytes);
    uint32_t seed = 7;
    for (uint8_t& b : blocks) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    // Equal endpoints, the edge between the modes.
    blocks[0] = blocks[2], blocks[1] = blocks[3];
    blocks[16] = blocks[17];
    blocks[16 + 8] = blocks[16 + 10], blocks[16 + 9] = blocks[16 + 11];
    for (const auto& [flags, decode] : {std::pair{squish::kDxt1, &DecodeDxt1}, std::pair{squish::kDxt5, &DecodeDxt5}}) {
        rw::Bytes expected(size_t(w) * h * 4);
        squish::DecompressImage(expected.data(), w, h, blocks.data(), flags);
        for (const TDxtKernel kernel : {TDxtKernel::Fastest, TDxtKernel::Scalar}) {
            SCOPED_TRACE(std::string(flags == squish::kDxt1 ? "DXT1" : "DXT5") +
                         (kernel == TDxtKernel::Scalar ? ", scalar" : ", fastest"));
            rw::Bytes decoded(expected.size());
            decode(blocks.data(), w, h, decoded.data(), kernel);
            EXPECT_EQ(decoded, expected);
        }
    }
}

TEST(Pvrz, SkipsMetadataToTheBlocks) {
    const rw::Pvr plain{.Width = 8, .Height = 4, .Rgba = TwoColourBlocks(8, 4, true)};
    rw::Pvr withMetadata = plain;
    withMetadata.Metadata = rw::Bytes(37, 0xEE);
    EXPECT_EQ(PixelsOf(ReadPvrz(rw::WritePvrz(withMetadata))), plain.Rgba);
}

// Colours stored multiplied by alpha come out straight again.
TEST(Pvrz, DividesPremultipliedColoursByAlpha) {
    const auto c = Exact565(16, 32, 0);  // 132, 130, 0
    rw::Bytes rgba;
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {c[0], c[1], c[2], uint8_t(i < 8 ? 132 : 0)});
    const TTexturePage page = ReadPvrz(rw::WritePvrz({.Width = 4, .Height = 4, .Rgba = rgba, .Flags = 2}));
    EXPECT_EQ(rw::Bytes(page.Row(0), page.Row(0) + 4), rw::Bytes({255, 251, 0, 132}));
    EXPECT_EQ(rw::Bytes(page.Row(3), page.Row(3) + 4), rw::Bytes({0, 0, 0, 0}));
}

// ---- bad pages ----

rw::Bytes Texture() { return rw::WritePvr({.Width = 8, .Height = 4, .Rgba = TwoColourBlocks(8, 4, true)}); }

rw::Bytes Patched(rw::Bytes Bytes, size_t At, uint32_t Value) {
    rw::PutU32(Bytes, At, Value);
    return Bytes;
}

rw::Bytes Cut(rw::Bytes Bytes, size_t Size) {
    Bytes.resize(Size);
    return Bytes;
}

struct TBadPage {
    const char* Name;
    rw::Bytes Page;
    std::vector<const char*> Message;  // all of these in the error
};

std::vector<TBadPage> BadPages() {
    const rw::Bytes texture = Texture();
    const rw::Bytes page = rw::ZlibPage(texture);
    rw::Bytes dxt3 = Patched(texture, rw::PvrFormatOffset, 9);
    const rw::Bytes rgba8888 =  // "rgba", 8 bits each
        Patched(Patched(texture, rw::PvrFormatOffset, 0x61626772), rw::PvrFormatOffset + 4, 0x08080808);
    rw::Bytes corrupt = page;
    corrupt[rw::PvrzStreamOffset + 6] ^= 0x55;
    return {
        {"truncated texture", rw::ZlibPage(Cut(texture, texture.size() - 1)),
         {"truncated", "needs 32 bytes, 31 are there"}},
        {"header cut", rw::ZlibPage(Cut(texture, 40)), {"40 bytes", "fewer than a 52-byte texture header"}},
        {"width not a multiple of 4", rw::ZlibPage(Patched(texture, rw::PvrWidthOffset, 6)),
         {"6 x 4", "multiple of 4"}},
        {"height not a multiple of 4", rw::ZlibPage(Patched(texture, rw::PvrHeightOffset, 10)),
         {"8 x 10", "multiple of 4"}},
        {"odd sizes as written", rw::WritePvrz({.Width = 5, .Height = 3, .Rgba = rw::Bytes(60, 9)}),
         {"5 x 3", "multiple of 4"}},
        {"no width", rw::ZlibPage(Patched(texture, rw::PvrWidthOffset, 0)), {"0 x 4", "empty"}},
        {"wider than we take", rw::ZlibPage(Patched(texture, rw::PvrWidthOffset, 8192)), {"8192 x 4", "past the 4096"}},
        {"DXT3", rw::ZlibPage(dxt3), {"texture format 9 is not supported"}},
        {"uncompressed RGBA", rw::ZlibPage(rgba8888), {"texture format 578721384203708274 is not supported"}},
        {"not version 3", rw::ZlibPage(Patched(texture, rw::PvrVersionOffset, 0x50565203)),
         {"not a PVR version 3", "0x50565203"}},
        {"metadata past the end", rw::ZlibPage(Patched(texture, rw::PvrMetadataSizeOffset, 33)),
         {"metadata of 33 bytes"}},
        {"metadata hides the blocks", rw::ZlibPage(Patched(texture, rw::PvrMetadataSizeOffset, 1)),
         {"truncated", "needs 32 bytes, 31 are there"}},
        {"corrupt zlib stream", corrupt, {"corrupt"}},
        {"zlib stream cut", Cut(page, page.size() - 5), {"corrupt or cut short"}},
        {"announces more than it holds", Patched(page, rw::PvrzSizeOffset, uint32_t(texture.size() + 1)),
         {"inflates to 84 bytes, not the 85"}},
        {"announces less than it holds", Patched(page, rw::PvrzSizeOffset, uint32_t(texture.size() - 1)),
         {"more than the 83 bytes"}},
        {"announces more than zlib can hold", Patched(page, rw::PvrzSizeOffset, 1'000'000),
         {"1000000", "compressed bytes can hold"}},
        {"announces more than a page needs", Patched(page, rw::PvrzSizeOffset, 0x7000'0000),
         {"more than the 33554432 a page can need"}},
        {"no size", {7, 0, 0}, {"3 bytes", "too short"}},
    };
}

TEST(Pvrz, RejectsBadPagesNamingTheFault) {
    for (const TBadPage& bad : BadPages()) {
        SCOPED_TRACE(bad.Name);
        std::vector<::testing::Matcher<std::string>> parts;
        for (const char* part : bad.Message) parts.push_back(HasSubstr(part));
        EXPECT_RAISES(EFormatError, ::testing::AllOfArray(parts), ReadPvrz(bad.Page));
    }
}

TEST(Pvrz, CallersTightenThePageSide) {
    const rw::Bytes page = rw::WritePvrz({.Width = 8, .Height = 4, .Rgba = TwoColourBlocks(8, 4, false)});
    EXPECT_NO_THROW(ReadPvrz(page, 8));
    EXPECT_THROW(ReadPvrz(page, 4), EFormatError);
}

// ---- the cache ----

// Pages 0 to 9 of 8 x 4 pixels (128 bytes decoded), page N filled with a colour of its
// own; the loader counts its calls.
struct TCountedPages {
    std::atomic<int> Loads = 0;
    std::atomic<int> DelayMs = 0;
    TPageLoader Loader() {
        return [this](uint32_t Number) {
            ++Loads;
            std::this_thread::sleep_for(std::chrono::milliseconds(DelayMs.load()));
            if (Number == 9) return rw::ZlibPage(Patched(Texture(), rw::PvrFormatOffset, 9));
            rw::Bytes rgba;
            for (int i = 0; i < 32; ++i) rgba.insert(rgba.end(), {uint8_t(8 * Number), 0, 0, 255});
            return rw::WritePvrz({.Width = 8, .Height = 4, .Rgba = rgba, .Format = rw::Dxt::Dxt1});
        };
    }
};
constexpr uint64_t PageBytes = 8 * 4 * 4;

TEST(PageCache, DecodesEachPageOnceForAWholeCycle) {
    TCountedPages pages;
    TPageCache cache(pages.Loader());
    const std::vector<uint32_t> frameBlocks = {0, 1, 0, 2, 2, 1, 0, 1, 2, 0};  // the pages a cycle's blocks use
    std::shared_ptr<const TTexturePage> first = cache.Page(0);
    for (int frame = 0; frame < 46; ++frame)
        for (const uint32_t page : frameBlocks) {
            const auto decoded = cache.Page(page);
            ASSERT_EQ(decoded->Row(0)[0], 8 * page);
            if (page == 0) {
                ASSERT_EQ(decoded, first);
            }
        }
    EXPECT_EQ(cache.Decodes(), 3u);
    EXPECT_EQ(pages.Loads, 3);
    EXPECT_EQ(cache.CachedBytes(), 3 * PageBytes);
}

TEST(PageCache, EvictsTheLeastRecentlyUsedFirst) {
    TCountedPages pages;
    TPageCache cache(pages.Loader(), 2 * PageBytes);
    const auto one = cache.Page(1);
    cache.Page(2);
    cache.Page(1);  // 2 is now the least recently used
    cache.Page(3);
    EXPECT_TRUE(cache.Holds(1));
    EXPECT_FALSE(cache.Holds(2));
    EXPECT_TRUE(cache.Holds(3));
    EXPECT_EQ(cache.CachedBytes(), 2 * PageBytes);

    cache.Page(2);  // decoded again; 1 goes, and stays usable where it is held
    EXPECT_EQ(cache.Decodes(), 4u);
    EXPECT_FALSE(cache.Holds(1));
    EXPECT_EQ(one->Row(3)[0], 8);
}

TEST(PageCache, KeepsThePageJustDecodedEvenPastTheBound) {
    TCountedPages pages;
    TPageCache cache(pages.Loader(), PageBytes / 2);
    cache.Page(1);
    cache.Page(2);
    EXPECT_EQ(cache.CachedPages(), 1u);
    EXPECT_TRUE(cache.Holds(2));
}

TEST(PageCache, NamesABadPageAndDoesNotKeepIt) {
    TCountedPages pages;
    TPageCache cache(pages.Loader());
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_RAISES(EFormatError, StartsWith("MOS0009.PVRZ: texture format 9"), cache.Page(9));
    EXPECT_EQ(pages.Loads, 2);
    EXPECT_EQ(cache.CachedPages(), 0u);
}

// Threads asking for the same pages at once: each page is still decoded once.
TEST(PageCache, SharedBetweenThreadsDecodesEachPageOnce) {
    TCountedPages pages;
    pages.DelayMs = 20;  // the first asker is still decoding when the others ask
    TPageCache cache(pages.Loader());
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < 12; ++i) {
                const uint32_t page = (i + uint32_t(t)) % 3;
                if (cache.Page(page)->Row(0)[0] != 8 * page) ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(cache.Decodes(), 3u);
    EXPECT_EQ(pages.Loads, 3);
}

// ---- pages beside a file ----

void WritePage(const TTempDir& Dir, const std::string& Name, const rw::Bytes& Bytes = {1}) {
    rw::SaveFile((Dir.Path / Name).string(), Bytes);
}

TEST(PageFinder, NamesPagesWithFourDigits) {
    EXPECT_EQ(PageFileName(0), "MOS0000.PVRZ");
    EXPECT_EQ(PageFileName(42), "MOS0042.PVRZ");
    EXPECT_EQ(PageFileName(9999), "MOS9999.PVRZ");
    EXPECT_THROW(PageFileName(10000), EFormatError);
}

TEST(PageFinder, FindsAPageWhateverTheCaseOfItsName) {
    for (const char* name : {"MOS0042.PVRZ", "mos0042.pvrz", "Mos0042.Pvrz", "mOS0042.pvRZ"}) {
        SCOPED_TRACE(name);
        const TTempDir dir;
        WritePage(dir, name);
        EXPECT_EQ(FindPageFile(dir.Path.string(), 42), (dir.Path / name).string());
    }
}

TEST(PageFinder, MissingPageNamesThePageAndTheFolder) {
    const TTempDir dir;
    // Near misses: another number, digits not four, another extension, a folder.
    for (const char* name : {"MOS0041.PVRZ", "MOS042.PVRZ", "MOS00042.PVRZ", "MOS0042.PVR", "MOS0042.PVRZ.bak"})
        WritePage(dir, name);
    fs::create_directory(dir.Path / "mos0042.pvrz");
    EXPECT_RAISES(EStreamError, AllOf(HasSubstr("MOS0042.PVRZ"), HasSubstr(dir.Path.string())),
                  FindPageFile(dir.Path.string(), 42));
    EXPECT_THROW(FindPageFile((dir.Path / "no such folder").string(), 41), EStreamError);
}

// The cache over the pages of a folder, from the bytes of the files to the pixels.
TEST(PageFinder, FeedsTheCacheFromAFolder) {
    const TTempDir dir;
    const rw::Pvr page3{.Width = 12, .Height = 8, .Rgba = TwoColourBlocks(12, 8, true)};
    WritePage(dir, "mos0003.PVRZ", rw::WritePvrz(page3));
    WritePage(dir, "MOS0004.PVRZ", rw::ZlibPage(Cut(Texture(), 60)));
    TPageCache cache(PagesInFolder(dir.Path.string()));
    EXPECT_EQ(PixelsOf(*cache.Page(3)), page3.Rgba);
    EXPECT_THROW(cache.Page(4), EFormatError);
    EXPECT_THROW(cache.Page(5), EStreamError);
}

}  // namespace
}  // namespace kadrograf
