// Second-generation BAMs written with their pages and read back by the core's reader:
// every frame entry draws its frame's pixels (exactly, where each 4 x 4 block holds at
// most two colours 5-6-5 keeps), pictures alike share their blocks, a frame larger than
// a page is split, and what the format cannot hold is refused before any page is made.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FormatsTesting.h"
#include "Raises.h"
#include "formats/v2/BamV2Writer.h"
#include "formats/v2/ImagesV2.h"
#include "formats/v2/PageCache.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

using ::testing::HasSubstr;
using testing::Exact565;

// Width x Height in 4 x 4 blocks of two exact colours each, with a transparent corner
// in every other block: DXT1 keeps it exactly.
TPngImage TwoColourBlocks(uint32_t Width, uint32_t Height, unsigned Seed) {
    TPngImage image = MakePngImage(Width, Height, TPngLayout::RGBA);
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x) {
            const unsigned block = (y / 4) * 1000 + x / 4 + Seed;
            const bool first = (x + y) % 3 != 0;
            const std::array<uint8_t, 3> c = first ? Exact565(block * 7, block * 13, block * 3)
                                                   : Exact565(block * 5 + 9, block * 11 + 20, block + 4);
            uint8_t* p = image.Row(y) + size_t(x) * 4;
            const bool clear = block % 2 == 0 && x % 4 == 0 && y % 4 == 0;
            p[0] = clear ? 0 : c[0], p[1] = clear ? 0 : c[1], p[2] = clear ? 0 : c[2], p[3] = clear ? 0 : 255;
        }
    return image;
}

struct TReadBack {
    TBAMV2 Bam;
    std::map<uint32_t, std::vector<uint8_t>> Pages;
    TPageCache Cache{[this](uint32_t Number) { return Pages.at(Number); }};

    explicit TReadBack(const TWrittenFiles& Files) {
        for (const TWrittenPage& page : Files.Pages) Pages[page.Number] = page.File;
        TMemoryStream stream;
        stream.WriteBuffer(Files.Resource.data(), Files.Resource.size());
        Bam = ReadBAMV2(stream, 0);
    }
    std::vector<uint8_t> Pixels(int Entry) {
        const TPngImage image = PngImageOf(RenderBAMV2FramePixels(Bam, Cache, Entry));
        return {image.Pixels.begin(), image.Pixels.end()};
    }
};

std::vector<uint8_t> PixelsOf(const TPngImage& Image) { return {Image.Pixels.begin(), Image.Pixels.end()}; }

TEST(BamV2Writer, EveryEntryDrawsItsFrameWithAlikePicturesSharingBlocks) {
    TSprite sprite;
    sprite.Frames = {{TwoColourBlocks(8, 8, 1), 3, 7},    {TwoColourBlocks(8, 8, 1), -2, 40},
                     {TwoColourBlocks(1500, 20, 2), 750, 19}, {TPngImage{}, 5, 5},
                     {TwoColourBlocks(12, 4, 3), 0, 0}};
    sprite.Cycles = {{0, 1, 0}, {}, {2, 3}};
    const TBAMV2Layout layout(sprite);
    EXPECT_EQ(layout.PageCount(), 1u);  // the wide frame's two pieces and the others share a page
    const TWrittenFiles files = layout.Write({.FirstPage = 4000, .Format = TDxt::Dxt1});  // exact, as above
    ASSERT_FALSE(files.Pages.empty());
    EXPECT_EQ(files.Pages.front().Number, 4000u);
    TReadBack back(files);

    // The cycles' runs, then frame 4, which no cycle lists.
    const std::vector<uint32_t> entries = {0, 1, 0, 2, 3, 4};
    ASSERT_EQ(back.Bam.Frames.size(), entries.size());
    ASSERT_EQ(back.Bam.Cycles.size(), 3u);
    EXPECT_EQ(back.Bam.Cycles[0].Frames, std::vector<uint16_t>({0, 1, 2}));
    EXPECT_TRUE(back.Bam.Cycles[1].Frames.empty());
    EXPECT_EQ(back.Bam.Cycles[2].Frames, std::vector<uint16_t>({3, 4}));
    for (size_t e = 0; e < entries.size(); ++e) {
        SCOPED_TRACE(e);
        const TSpritePicture& frame = sprite.Frames[entries[e]];
        const TBAMV2Frame& entry = back.Bam.Frames[e];
        EXPECT_EQ(std::vector<int>({entry.Width, entry.Height, entry.CenterX, entry.CenterY}),
                  std::vector<int>({int(frame.Image.Width), int(frame.Image.Height), frame.CenterX, frame.CenterY}));
        if (!frame.Image.Empty()) {
            EXPECT_EQ(back.Pixels(int(e)), PixelsOf(frame.Image));
        }
    }
    // Frames 0 and 1 are one picture: one block; the wide frame is cut, at least in two.
    EXPECT_EQ(back.Bam.Frames[1].FirstBlock, back.Bam.Frames[0].FirstBlock);
    EXPECT_EQ(back.Bam.Frames[0].BlockCount, 1u);
    EXPECT_GE(back.Bam.Frames[3].BlockCount, 2u);
    EXPECT_EQ(back.Bam.Blocks.size(), 2 + back.Bam.Frames[3].BlockCount);
}

TEST(BamV2Writer, WhatTheFormatCannotHoldIsRefused) {
    TSprite sprite;
    sprite.Frames = {{TwoColourBlocks(4, 4, 1), 0, 0}};
    sprite.Cycles = {{0}};
    TSprite missing = sprite;
    missing.Cycles = {{0, 1}};
    TSprite colour = sprite;
    colour.Frames[0].Image.Layout = TPngLayout::RGB;
    colour.Frames[0].Image.Pixels.resize(4 * 4 * 3);
    TSprite far = sprite;
    far.Frames[0].CenterX = 40000;
    const struct {
        const TSprite* Sprite;
        uint32_t FirstPage;
        std::string Message;
    } cases[] = {
        {&missing, 1000, "cycle 0 names frame 1 of a sprite of 1 frames"},
        {&colour, 1000, "frame 0 is not RGBA"},
        {&far, 1000, "frame 0's hot spot 40000, 0 lies outside the -32768 to 32767 a BAM frame entry holds"},
        {&sprite, 10000, "pages 10000 to 10000 run past 9999, the largest number a page's name holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_RAISES(EFormatError, c.Message, TBAMV2Layout(*c.Sprite).Write({.FirstPage = c.FirstPage}));
    }
}

// What the reader refuses to read is refused before anything is made, naming the frame or
// cycle: a frame past its pixels, a canvas wider than 16 bits or past its pixels.
TEST(BamV2Writer, WhatTheReaderRefusesIsRefused) {
    TSprite large;
    large.Frames = {{MakePngImage(4097, 4097, TPngLayout::RGBA), 0, 0}};
    large.Cycles = {{0}};
    TSprite wide;
    wide.Frames = {{MakePngImage(1, 1, TPngLayout::RGBA), 32767, 0}, {MakePngImage(1, 1, TPngLayout::RGBA), -32768, 0}};
    wide.Cycles = {{0}, {0, 1}};
    TSprite square = wide;
    square.Frames = {{MakePngImage(4096, 1, TPngLayout::RGBA), 0, 0}, {MakePngImage(1, 4097, TPngLayout::RGBA), 0, 0}};
    const struct {
        const TSprite* Sprite;
        std::string Message;
    } cases[] = {
        {&large, "frame 0 of 4097 x 4097 pixels is larger than the 16777216 pixels a BAM frame may have"},
        {&wide, "cycle 1's canvas of 65536 x 1 pixels is larger than a BAM cycle canvas may be"},
        {&square, "cycle 1's canvas of 4096 x 4097 pixels is larger than a BAM cycle canvas may be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), TBAMV2Layout(*c.Sprite));
    }
    // Just within: the reader takes it back.
    TSprite edge = wide;
    edge.Frames[1].CenterX = -32767;
    edge.Frames[0].Image = edge.Frames[1].Image = TwoColourBlocks(1, 1, 3);
    const TReadBack back(TBAMV2Layout(edge).Write({}));
    EXPECT_EQ(back.Bam.Cycles[1].Width, 65535);
}

}  // namespace
}  // namespace kadrograf
