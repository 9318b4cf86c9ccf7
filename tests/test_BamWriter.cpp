// The BAM writer, read back by our own readers: frames index for index, palette, hot
// spots and cycles; the storage it chooses (run-length coding only where smaller, data
// and frame entries shared); BAMC; and sprites it must refuse before writing a byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FormatsTesting.h"
#include "Raises.h"
#include "ResourceWriter.h"
#include "TempDir.h"
#include "formats/BAMImage.h"
#include "formats/BamWriter.h"
#include "formats/Resource.h"
#include "formats/SpriteSource.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

using testing::StreamOf;
using testing::TTempDir;
using ::testing::HasSubstr;

constexpr uint8_t Clear = 7;  // the transparent index of the fixtures: not 0, to catch a writer assuming 0
// Header, palette: the bytes of a BAM besides its tables and frame data.
constexpr uint64_t FixedBytes = 24 + 1024;

// Entry i is a colour no other entry has.
std::array<TRGBQuad, 256> DistinctPalette() {
    std::array<TRGBQuad, 256> palette;
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    return palette;
}

TPalettedSprite SpriteOf(std::vector<TSpritePicture> Frames, std::vector<std::vector<uint32_t>> Cycles) {
    TPalettedSprite sprite;
    sprite.Palette = DistinctPalette();
    sprite.TransparentIndex = Clear;
    sprite.Frames = std::move(Frames);
    sprite.Cycles = std::move(Cycles);
    return sprite;
}

// A frame of Width x Height palette indexes, Pixels as a case gives them (not always as
// many as its sizes ask).
TSpritePicture Frame(uint32_t Width, uint32_t Height, int32_t CenterX, int32_t CenterY,
                     const std::vector<uint8_t>& Pixels) {
    TPngImage image{.Width = Width, .Height = Height, .Layout = TPngLayout::Indexed};
    image.Pixels.assign(Pixels.begin(), Pixels.end());
    return {std::move(image), CenterX, CenterY};
}

std::vector<uint8_t> PixelsOf(const TSpritePicture& Frame) {
    return {Frame.Image.Pixels.begin(), Frame.Image.Pixels.end()};
}

// A 5 x 3 "F", odd width and asymmetric, on transparent pixels.
TSpritePicture LetterF(int32_t CenterX, int32_t CenterY) {
    return Frame(5, 3, CenterX, CenterY, {1, 1, 1, 1, Clear, 1, 2, 2, Clear, Clear, 1, Clear, Clear, Clear, Clear});
}

std::vector<uint8_t> Written(const TPalettedSprite& Sprite) {
    TMemoryStream out;
    WriteBAM(Sprite, out);
    return out.Bytes();
}

// Reads Bam back and expects Sprite in it: palette, transparent index, and every cycle's
// frames with their sizes, hot spots and palette indexes.
void ExpectHolds(const std::vector<uint8_t>& Bam, const TPalettedSprite& Sprite) {
    TMemoryStream stream = StreamOf(Bam);
    const TBAMImage image(stream, 0);
    EXPECT_EQ(std::string(image.Signature, 4) + std::string(image.Version, 4), "BAM V1  ");
    EXPECT_EQ(image.RleIndex, Sprite.TransparentIndex);
    EXPECT_TRUE(std::equal(Sprite.Palette.begin(), Sprite.Palette.end(), image.Palette));
    ASSERT_EQ(image.CycleFrames.size(), Sprite.Cycles.size());
    TBAMSprite sprite(image, stream, 0);
    for (size_t c = 0; c < Sprite.Cycles.size(); ++c) {
        ASSERT_EQ(image.CycleFrames[c].size(), Sprite.Cycles[c].size()) << "cycle " << c;
        for (size_t k = 0; k < Sprite.Cycles[c].size(); ++k) {
            SCOPED_TRACE("cycle " + std::to_string(c) + ", position " + std::to_string(k));
            const TSpritePicture& want = Sprite.Frames[Sprite.Cycles[c][k]];
            const uint16_t n = image.CycleFrames[c][k];
            const TBAMFrame& got = image.Frames[n];
            EXPECT_EQ(got.Width, want.Image.Width);
            EXPECT_EQ(got.Height, want.Image.Height);
            EXPECT_EQ(got.CenterX, want.CenterX);
            EXPECT_EQ(got.CenterY, want.CenterY);
            const TPngImage picture = sprite.FramePicture(n, {.Transparent = true});
            EXPECT_EQ(std::vector<uint8_t>(picture.Pixels.begin(), picture.Pixels.end()), PixelsOf(want));
        }
    }
}

TEST(BamWriter, RoundTripKeepsEveryFrameHotSpotAndCycle) {
    std::vector<uint8_t> wide(300 * 2, Clear);  // runs longer than one code holds
    wide[0] = 3;
    wide[299] = 255;
    wide[599] = 0;
    std::vector<uint8_t> opaque(4 * 4);
    for (size_t i = 0; i < opaque.size(); ++i) opaque[i] = uint8_t(200 + i);
    // The hot spot at both ends of its range stays in a cycle of its own, where the
    // canvas is small.
    const TPalettedSprite sprite =
        SpriteOf({LetterF(-5, 2), Frame(300, 2, 150, -1, wide), Frame(4, 4, INT16_MIN, INT16_MAX, opaque),
                  Frame(0, 0, 3, 3, {}), Frame(1, 1, 0, 0, {Clear})},
                 {{0, 1, 4}, {}, {4, 3, 1, 0}, {2}});
    ExpectHolds(Written(sprite), sprite);
}

// Storage: each frame's data run-length coded only where that is smaller (an equal size
// stays raw), and the BAM exactly as large as its tables and data.
TEST(BamWriter, RunLengthCodesOnlyWhereSmaller) {
    const std::vector<uint8_t> runs(600, Clear);  // codes Clear 255, Clear 255, Clear 87: 6 bytes
    const struct {
        std::vector<uint8_t> Pixels;
        bool Compressed;
        size_t DataSize;
    } cases[] = {
        {runs, true, 6},
        {{1, 2, 3, 4}, false, 4},              // nothing to code
        {{Clear, Clear}, false, 2},            // coded as long as raw
        {{Clear, Clear, Clear, 9}, true, 3},   // Clear 2, 9
        {{Clear, 1, Clear, 1}, false, 4},      // single runs cost two bytes each
        {{}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Pixels.size()) + " pixels");
        const TPalettedSprite sprite = SpriteOf({Frame(uint32_t(c.Pixels.size()), 1, 0, 0, c.Pixels)}, {{0}});
        const std::vector<uint8_t> bam = Written(sprite);
        TMemoryStream stream = StreamOf(bam);
        const TBAMImage image(stream, 0);
        EXPECT_EQ(image.Frames.at(0).Compressed, c.Compressed);
        EXPECT_EQ(bam.size(), FixedBytes + 12 + 4 + 2 + c.DataSize);
        ExpectHolds(bam, sprite);
    }
}

TEST(BamWriter, StoresAlikeDataOnceAndAlikeFramesAsOneEntry) {
    const TPalettedSprite sprite =
        SpriteOf({LetterF(0, 0), LetterF(4, -3), LetterF(0, 0), Frame(15, 1, 0, 0, PixelsOf(LetterF(0, 0)))},
                 {{0, 1, 2, 0}, {2, 3}});
    const std::vector<uint8_t> bam = Written(sprite);
    ExpectHolds(bam, sprite);

    TMemoryStream stream = StreamOf(bam);
    const TBAMImage image(stream, 0);
    // Frame 2 is frame 0 again: one entry. Frame 1 differs in its hot spot, frame 3 in
    // its size, and both keep an entry of their own over the same data.
    ASSERT_EQ(image.FrameCount, 3);
    EXPECT_EQ(image.CycleFrames[0], (std::vector<uint16_t>{0, 1, 0, 0}));
    EXPECT_EQ(image.CycleFrames[1], (std::vector<uint16_t>{0, 2}));
    EXPECT_EQ(image.Frames[1].DataOffset, image.Frames[0].DataOffset);
    EXPECT_EQ(image.Frames[2].DataOffset, image.Frames[0].DataOffset);
    const size_t letterCodes = 14;  // 1 1 1 1, C 0, 1 2 2, C 1, 1, C 3
    EXPECT_EQ(bam.size(), FixedBytes + 3 * 12 + 2 * 4 + 6 * 2 + letterCodes);
}

TEST(BamWriter, KeepsFramesNoCycleShowsAndCyclesWithoutFrames) {
    const TPalettedSprite sprite = SpriteOf({LetterF(1, 1), Frame(2, 1, 0, 0, {5, 6})}, {{}, {1}, {}});
    const std::vector<uint8_t> bam = Written(sprite);
    ExpectHolds(bam, sprite);
    TMemoryStream stream = StreamOf(bam);
    const TBAMImage image(stream, 0);
    EXPECT_EQ(image.FrameCount, 2);
    EXPECT_EQ(image.Frames[0].Width, 5);

    const std::vector<uint8_t> none = Written(SpriteOf({}, {}));
    EXPECT_EQ(none.size(), FixedBytes);
    ExpectHolds(none, SpriteOf({}, {}));
}

TEST(BamWriter, CompressedBamIsOpenedAsTheSameBam) {
    TTempDir dir;
    const std::string path = (dir.Path / "hero.bam").string();
    const TPalettedSprite sprite =
        SpriteOf({LetterF(-2, 7), Frame(64, 64, 32, 60, std::vector<uint8_t>(64 * 64, Clear))}, {{0, 1}});
    SaveBAMFile(path, sprite, true);

    const TOpenedResource opened = OpenResourceFile(path);
    EXPECT_EQ(opened.Kind, KindBAM);
    EXPECT_EQ(opened.Container, "BAMC V1");
    TMemoryStream inflated;
    inflated.LoadFromStream(*opened.Stream);
    EXPECT_EQ(inflated.Bytes(), Written(sprite));

    TMemoryStream bamc;
    WriteBAMC(sprite, bamc);
    EXPECT_EQ(bamc.Size(), int64_t(std::filesystem::file_size(path)));
    EXPECT_LT(bamc.Size(), int64_t(inflated.Size()));

    SaveBAMFile(path, sprite, false);
    EXPECT_EQ(OpenResourceFile(path).Container, "");
}

// A sprite past what a BAM holds fails naming the fault, before a byte is written: the
// stream stays empty, and an existing file keeps its content with nothing beside it.
TEST(BamWriter, RefusesWhatTheFormatCannotHoldBeforeWriting) {
    const struct {
        const char* Fault;
        std::function<void(TPalettedSprite&)> Make;
    } cases[] = {
        {"the sprite has 256 cycles, more than the 255 a BAM holds", [](TPalettedSprite& s) { s.Cycles.resize(256); }},
        {"cycle 1 names frame 2, but the sprite has 2 frames", [](TPalettedSprite& s) { s.Cycles[1] = {0, 2}; }},
        {"the sprite's cycles list 65536 frames, more than the 65535 a BAM's lookup table holds",
         [](TPalettedSprite& s) { s.Cycles = {std::vector<uint32_t>(40000), std::vector<uint32_t>(25536)}; }},
        {"the sprite has more than the 65535 different frames a BAM holds",
         [](TPalettedSprite& s) {
             s.Frames.clear();
             for (int32_t i = 0; i < 65536; ++i) s.Frames.push_back(Frame(1, 1, i % 256, i / 256, {0}));
         }},
        {"frame 1 is 65536 x 1 pixels, wider or taller than the 65535 a BAM frame can be",
         [](TPalettedSprite& s) { s.Frames[1] = Frame(65536, 1, 0, 0, std::vector<uint8_t>(65536)); }},
        {"frame 1 is 0 x 65536 pixels, wider or taller than the 65535 a BAM frame can be",
         [](TPalettedSprite& s) { s.Frames[1] = Frame(0, 65536, 0, 0, {}); }},
        {"frame 0 of 4097 x 4096 pixels is larger than the 16777216 pixels a BAM frame may have",
         [](TPalettedSprite& s) { s.Frames[0] = Frame(4097, 4096, 0, 0, {}); }},
        {"frame 1 is not palette indexes", [](TPalettedSprite& s) { s.Frames[1].Image.Layout = TPngLayout::RGBA; }},
        {"frame 1 holds 5 pixels, not the 6 of its 3 x 2",
         [](TPalettedSprite& s) { s.Frames[1] = Frame(3, 2, 0, 0, {1, 2, 3, 4, 5}); }},
        {"frame 0's hot spot 32768, 0 lies outside the -32768 to 32767 a BAM frame entry holds",
         [](TPalettedSprite& s) { s.Frames[0].CenterX = 32768; }},
        {"frame 1's hot spot 0, -32769 lies outside the -32768 to 32767 a BAM frame entry holds",
         [](TPalettedSprite& s) { s.Frames[1].CenterY = -32769; }},
        {"cycle 0's canvas of 65537 x 3 pixels is larger than a BAM cycle canvas may be (65535 a side, "
         "16777216 pixels)",
         [](TPalettedSprite& s) {
             s.Frames[0].CenterX = INT16_MAX;
             s.Frames[1].CenterX = INT16_MIN;
         }},
    };
    TTempDir dir;
    const std::string path = (dir.Path / "kept.bam").string();
    const rw::Bytes kept = {'k', 'e', 'p', 't'};
    rw::SaveFile(path, kept);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fault);
        TPalettedSprite sprite = SpriteOf({LetterF(0, 0), Frame(2, 1, 0, 0, {5, 6})}, {{0, 1}, {1}});
        c.Make(sprite);
        TMemoryStream out;
        EXPECT_RAISES(EFormatError, c.Fault, WriteBAM(sprite, out));
        EXPECT_EQ(out.Size(), 0);
        EXPECT_RAISES(EFormatError, c.Fault, WriteBAMC(sprite, out));
        EXPECT_EQ(out.Size(), 0);
        for (const bool compressed : {false, true})
            EXPECT_RAISES(EFormatError, c.Fault, SaveBAMFile(path, sprite, compressed));
        TMemoryStream file;
        TFileStream source(path, TFileMode::fmOpenRead);
        file.LoadFromStream(source);
        EXPECT_EQ(file.Bytes(), kept);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1);
    }
}

// The sprite a BAM holds, as its reader gives it.
TPalettedSprite SpriteRead(const std::vector<uint8_t>& Bam) {
    TMemoryStream stream = StreamOf(Bam);
    const TBAMImage image(stream, 0);
    TBAMSprite source(image, stream, 0);
    TPalettedSprite sprite;
    std::copy_n(image.Palette, 256, sprite.Palette.begin());
    sprite.TransparentIndex = image.RleIndex;
    for (uint16_t f = 0; f < image.FrameCount; ++f) {
        const TBAMFrame& frame = image.Frames[f];
        const TPngImage picture = source.FramePicture(f, {.Transparent = true});
        sprite.Frames.push_back(Frame(frame.Width, frame.Height, frame.CenterX, frame.CenterY,
                                      {picture.Pixels.begin(), picture.Pixels.end()}));
    }
    for (const std::vector<uint16_t>& cycle : image.CycleFrames) sprite.Cycles.emplace_back(cycle.begin(), cycle.end());
    return sprite;
}

// A BAM that codes every frame and stores every copy, rewritten: no larger, and the same
// sprite.
TEST(BamWriter, RewritesAFixtureBamNoLarger) {
    rw::Bam fixture;
    fixture.RleIndex = Clear;
    rw::Bytes sparse(40 * 30, Clear);
    for (size_t i = 0; i < sparse.size(); i += 37) sparse[i] = uint8_t(i);
    rw::Bytes dotted(16 * 16, 9);
    for (size_t i = 0; i < dotted.size(); i += 2) dotted[i] = Clear;
    fixture.Frames = {{.Width = 40, .Height = 30, .CenterX = 20, .CenterY = 28, .Pixels = sparse},
                      {.Width = 16, .Height = 16, .CenterX = -3, .CenterY = 5, .Pixels = dotted},
                      {.Width = 40, .Height = 30, .CenterX = 20, .CenterY = 28, .Pixels = sparse}};
    fixture.Cycles = {{.Frames = {0, 1, 2}}, {.Frames = {2, 2}}};
    const rw::Bytes original = rw::WriteBam(fixture);

    const TPalettedSprite sprite = SpriteRead(original);
    const std::vector<uint8_t> rewritten = Written(sprite);
    EXPECT_LT(rewritten.size(), original.size());
    ExpectHolds(rewritten, sprite);
}

}  // namespace
}  // namespace kadrograf
