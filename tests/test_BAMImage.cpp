#include "formats/BAMImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "FormatsTesting.h"

namespace kadrograf {
namespace {

using testing::StreamOf;

TBAMImage Parse(const rw::Bytes& Bytes, int32_t Offset = 0) {
    TMemoryStream stream = StreamOf(Bytes);
    return TBAMImage(stream, Offset);
}

rw::BamFrame Frame(uint16_t Width, uint16_t Height, int16_t CenterX = 0, int16_t CenterY = 0) {
    return {.Width = Width, .Height = Height, .CenterX = CenterX, .CenterY = CenterY,
            .Pixels = rw::Bytes(size_t(Width) * Height, 1)};
}

// A BAM with FrameCount frames of 1 x 1 and the given cycles.
rw::Bam WithCycles(size_t FrameCount, std::vector<rw::BamCycle> Cycles) {
    rw::Bam bam;
    bam.Frames.assign(FrameCount, Frame(1, 1));
    bam.Cycles = std::move(Cycles);
    return bam;
}

TEST(BAMImage, ReadsHeaderPaletteAndFrameTable) {
    rw::Bam bam;
    bam.RleIndex = 7;
    rw::SetColor(bam.Pal, 7, 0, 255, 0);
    bam.Frames = {Frame(3, 2, 1, -4), Frame(5, 1, -2, 9)};
    bam.Frames[1].Compressed = false;
    bam.Cycles = {{.Frames = {1, 0}}};
    const rw::Bytes bytes = rw::WriteBam(bam);

    // At an offset inside a larger stream, as in an archive: offsets count from the BAM.
    rw::Bytes archive(100 + bytes.size(), 0xEE);
    std::copy(bytes.begin(), bytes.end(), archive.begin() + 100);
    const TBAMImage image = Parse(archive, 100);

    EXPECT_EQ(std::memcmp(image.Signature, "BAM ", 4), 0);
    EXPECT_EQ(std::memcmp(image.Version, "V1  ", 4), 0);
    EXPECT_EQ(image.FrameCount, 2);
    EXPECT_EQ(image.CycleCount, 1);
    EXPECT_EQ(image.RleIndex, 7);
    EXPECT_EQ(image.FramesOffset, rw::BamFramesOffset);
    EXPECT_EQ(std::memcmp(image.Palette, bam.Pal.data(), 1024), 0);
    EXPECT_EQ(image.BackColor, clLime);  // blue 0, green 255, red 0: only the middle byte

    ASSERT_EQ(image.Frames.size(), 2u);
    const TBAMFrame& a = image.Frames[0];
    const TBAMFrame& b = image.Frames[1];
    EXPECT_EQ(a.Width, 3);
    EXPECT_EQ(a.Height, 2);
    EXPECT_EQ(a.CenterX, 1);
    EXPECT_EQ(a.CenterY, -4);  // hot spots outside the frame are taken as they are
    EXPECT_TRUE(a.Compressed);
    EXPECT_EQ(b.CenterX, -2);
    EXPECT_FALSE(b.Compressed);
    EXPECT_EQ(b.DataOffset, a.DataOffset + rw::RleEncode(bam.Frames[0].Pixels, 7).size());
    EXPECT_EQ(bytes[b.DataOffset], 1);
}

TEST(BAMImage, DataWordBit31MarksRawFrames) {
    rw::Bytes bytes = rw::WriteBam(WithCycles(1, {}));
    const size_t dataWord = rw::BamFramesOffset + rw::BamFrameDataWordOffset;
    rw::PutU32(bytes, dataWord, 0x80001234);
    EXPECT_EQ(Parse(bytes).Frames[0].DataOffset, 0x1234u);
    EXPECT_FALSE(Parse(bytes).Frames[0].Compressed);
    rw::PutU32(bytes, dataWord, 0x1234);
    EXPECT_EQ(Parse(bytes).Frames[0].DataOffset, 0x1234u);
    EXPECT_TRUE(Parse(bytes).Frames[0].Compressed);
}

TEST(BAMImage, CyclesTakeLookupEntriesInCycleOrder) {
    // FirstIndex values that point elsewhere are ignored; an empty cycle takes nothing.
    const TBAMImage image = Parse(rw::WriteBam(WithCycles(
        9, {{.Frames = {4, 5, 6}, .FirstIndex = 3}, {.Frames = {}, .FirstIndex = 1}, {.Frames = {7, 8}, .FirstIndex = 0}})));
    ASSERT_EQ(image.CycleCount, 3);
    ASSERT_EQ(image.CycleFrames.size(), 3u);
    EXPECT_EQ(image.CycleFrames[0], (std::vector<uint16_t>{4, 5, 6}));
    EXPECT_TRUE(image.CycleFrames[1].empty());
    EXPECT_EQ(image.CycleFrames[2], (std::vector<uint16_t>{7, 8}));
    EXPECT_EQ(image.Cycles[0].FrameCount, 3);
    EXPECT_EQ(image.Cycles[0].FirstIndex, 3);
    EXPECT_EQ(image.Cycles[2].FirstIndex, 0);
}

TEST(BAMImage, LookupEntriesNamingNoFrameBecomeFrameZero) {
    const TBAMImage image = Parse(rw::WriteBam(WithCycles(3, {{.Frames = {3, 2, 65535, 1}}})));
    EXPECT_EQ(image.CycleFrames[0], (std::vector<uint16_t>{0, 2, 0, 1}));
}

TEST(BAMImage, NoCyclesMeansEmptyTables) {
    const TBAMImage image = Parse(rw::WriteBam(WithCycles(2, {})));
    EXPECT_EQ(image.CycleCount, 0);
    EXPECT_TRUE(image.Cycles.empty());
    EXPECT_TRUE(image.CycleFrames.empty());
}

TEST(BAMImage, BoundsHoldEveryFrameOnOneHotSpot) {
    const rw::BamFrame a = Frame(100, 20, 0, 5);
    const rw::BamFrame b = Frame(10, 40, 50, 30);
    const rw::BamFrame far = Frame(10, 10, -1200, -1100);
    rw::Bam bam;
    bam.Frames = {a, b, far};
    bam.Cycles = {{.Frames = {0, 1}}, {.Frames = {1, 0, 1}}, {.Frames = {2}}, {.Frames = {}}};
    const TBAMImage image = Parse(rw::WriteBam(bam));

    for (int c : {0, 1}) {  // either order of listing, a frame listed twice
        const TBAMCycle& cycle = image.Cycles[c];
        EXPECT_EQ(cycle.MaxCenterX, 50) << "cycle " << c;
        EXPECT_EQ(cycle.MaxCenterY, 30);
        EXPECT_EQ(cycle.Width, 150);   // A drawn at x = 50, B at x = 0
        EXPECT_EQ(cycle.Height, 45);   // A at y = 25, B at y = 0
    }
    // Hot spots below -1000 still place the frame from -1000.
    EXPECT_EQ(image.Cycles[2].MaxCenterX, -1000);
    EXPECT_EQ(image.Cycles[2].MaxCenterY, -1000);
    EXPECT_EQ(image.Cycles[2].Width, 210);
    EXPECT_EQ(image.Cycles[2].Height, 110);
    // A cycle without frames.
    EXPECT_EQ(image.Cycles[3].MaxCenterX, -1000);
    EXPECT_EQ(image.Cycles[3].MaxCenterY, -1000);
    EXPECT_EQ(image.Cycles[3].Width, 0);
    EXPECT_EQ(image.Cycles[3].Height, 0);
}

TEST(BAMImage, BackColorIsPaletteEntryRleIndexAsRead) {
    rw::Bam bam;
    bam.RleIndex = 200;
    rw::SetColor(bam.Pal, 200, 0x30, 0x20, 0x10);
    const TBAMImage image = Parse(rw::WriteBam(bam));
    EXPECT_EQ(image.BackColor, 0x00102030u);
}

TEST(BAMImage, ShortStreamLeavesZeros) {
    const rw::Bytes bytes = rw::WriteBam(WithCycles(3, {{.Frames = {0, 1, 2}}}));
    const TBAMImage cutInHeader = Parse(rw::Bytes(bytes.begin(), bytes.begin() + 8));
    EXPECT_EQ(cutInHeader.FrameCount, 0);
    EXPECT_EQ(cutInHeader.CycleCount, 0);
    EXPECT_TRUE(cutInHeader.Frames.empty());
    EXPECT_TRUE(cutInHeader.Cycles.empty());

    // Cut inside the second frame entry: its later fields, the third frame and the
    // cycle table read as zero.
    const TBAMImage cutInFrames = Parse(rw::Bytes(bytes.begin(), bytes.begin() + rw::BamFramesOffset + 12 + 4));
    ASSERT_EQ(cutInFrames.Frames.size(), 3u);
    EXPECT_EQ(cutInFrames.Frames[1].Width, 1);
    EXPECT_EQ(cutInFrames.Frames[1].CenterX, 0);
    EXPECT_EQ(cutInFrames.Frames[1].DataOffset, 0u);
    EXPECT_EQ(cutInFrames.Frames[2].Width, 0);
    ASSERT_EQ(cutInFrames.Cycles.size(), 1u);
    EXPECT_EQ(cutInFrames.Cycles[0].FrameCount, 0);
    EXPECT_TRUE(cutInFrames.CycleFrames[0].empty());
}

TEST(BAMImage, CyclesOfABamWithoutFramesAreEmpty) {
    // FrameCount 0, yet the cycles list frames: nothing outside the frame table is read.
    rw::Bam bam = WithCycles(0, {{.Frames = {0, 1}}, {.Frames = {5}}});
    testing::TRecordingStream stream;
    const rw::Bytes bytes = rw::WriteBam(bam);
    stream.WriteBuffer(bytes.data(), bytes.size());
    const TBAMImage image(stream, 0);

    ASSERT_EQ(image.Cycles.size(), 2u);
    for (int c : {0, 1}) {
        EXPECT_EQ(image.Cycles[c].FrameCount, 0);
        EXPECT_TRUE(image.CycleFrames[c].empty());
        EXPECT_EQ(image.Cycles[c].Width, 0);
        EXPECT_EQ(image.Cycles[c].MaxCenterX, -1000);
    }
    const int64_t lookupAt = image.LookupOffset;
    EXPECT_FALSE(stream.ReadAny(lookupAt, lookupAt + 6));
}

}  // namespace
}  // namespace kadrograf
