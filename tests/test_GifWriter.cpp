/*
 * Checks the bytes that TGIFImage writes as a GIF file, block by block, and has giflib decode them
 * as an independent reader. Most tests build an image from Picture8 or MakeBitmap, save it through
 * SaveToBytes, and then compare slices at known offsets or walk the file with TWalker. The
 * remaining ones cover failures, which must leave stream and folder untouched, the size prefix,
 * and BitsForCount. Offsets based on FirstBlockAt hold only when the first frame brings a palette
 * of 256 colours.
 */
#include "gif/GifWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif/GifImage.h"
#include "Raises.h"
#include "TempDir.h"
#include "platform/Exceptions.h"
#include "test_GifSupport.h"

namespace kadrograf {
namespace {

using giftest::DecodeGif;
using giftest::MakeBitmap;
using giftest::RandomIndexes;
using giftest::SaveToBytes;
using TBytes = std::vector<uint8_t>;

constexpr TColor Shared = RGB(10, 20, 30);  // held at entries 5 and 9 of Palette8()
// Comes to 781. Files with a smaller global table need their own offset, as in the screen
// descriptor test.
constexpr size_t FirstBlockAt = 6 + 7 + 768;  // after header, screen and a 256-colour table

std::vector<TRGBQuad> Palette8() {
    std::vector<TRGBQuad> palette = giftest::DistinctPalette(256);
    // The same colour twice lets a test tell the first match from a later one: a search must give
    // 5, not 9.
    palette[5] = palette[9] = ColorToQuad(Shared);
    return palette;
}

TBitmap Picture8(int Width = 9, int Height = 4, uint32_t Seed = 1) {
    return MakeBitmap(pf8bit, Width, Height, Palette8(), RandomIndexes(size_t(Width) * size_t(Height), 8, Seed));
}

// A range past the end gives an empty result, so a file that is too short fails the comparison
// instead of being read out of bounds.
TBytes Slice(const TBytes& Bytes, size_t At, size_t Count) {
    if (At + Count > Bytes.size()) return {};
    return TBytes(Bytes.begin() + long(At), Bytes.begin() + long(At + Count));
}

TBytes Cat(std::initializer_list<TBytes> Parts) {
    TBytes out;
    for (const TBytes& p : Parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Walks a written file block by block, checking bytes on the way.
struct TWalker {
    // Only a reference, so the vector must outlive the walker.
    const TBytes& Bytes;
    size_t At = 0;

    // Moves on by the expected length even after a mismatch, so one wrong byte does not make every
    // later check fail as well.
    void Expect(const TBytes& Expected, const char* What) {
        EXPECT_EQ(Slice(Bytes, At, Expected.size()), Expected) << What << " at " << At;
        At += Expected.size();
    }
    // Table-based image data: minimum code size, sub-blocks, terminator.
    void SkipImageData() {
        // Steps over the minimum code size. The loop then jumps over each sub-block, its count
        // byte plus that many bytes, up to the zero count, and the last increment passes that
        // terminator.
        ++At;
        while (At < Bytes.size() && Bytes[At] != 0) At += 1 + Bytes[At];
        ++At;
    }
};

TEST(GifWriter, PlainSingleFrameIs87aWithoutExtensions) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    image.SetLooped(true);  // one frame never gets a looping block
    const TBytes bytes = SaveToBytes(image);
    EXPECT_EQ(Slice(bytes, 0, 6), Text("GIF87a"));
    // The image separator directly after the colour table proves that no extension block was
    // written.
    EXPECT_EQ(bytes[FirstBlockAt], 0x2C);
    EXPECT_EQ(bytes.back(), 0x3B);

    // The same image, already saved once, must change its signature when a second frame arrives.
    image.AppendFrame(Picture8());
    EXPECT_EQ(Slice(SaveToBytes(image), 0, 6), Text("GIF89a"));
}

TEST(GifWriter, LoopingBlock) {
    // The count is stored low byte first: 300 is 0x012C and becomes 2C 01. The leading 01 is the
    // sub-block's identifier, and a count of 0 means endless looping.
    const std::pair<uint16_t, TBytes> cases[] = {{0, {0x01, 0x00, 0x00}}, {300, {0x01, 0x2C, 0x01}}};
    for (const auto& [count, data] : cases) {
        TGIFImage image;
        image.AppendFrame(Picture8());
        image.AppendFrame(Picture8());
        image.SetLooped(true);
        image.SetLoopCount(count);
        const TBytes bytes = SaveToBytes(image);
        // 19 bytes are 3 of introducer, label and length, 11 of name, 1 of sub-block length, 3 of
        // data and 1 terminator.
        EXPECT_EQ(Slice(bytes, FirstBlockAt, 19), Cat({{0x21, 0xFF, 0x0B}, Text("NETSCAPE2.0"), {0x03}, data, {0x00}}))
            << count;

        const auto gif = DecodeGif(bytes);
        ASSERT_TRUE(gif);
        const SavedImage& first = gif->SavedImages[0];
        // giflib keeps the data sub-block as an extension block of its own, so the one looping
        // extension appears as two entries.
        ASSERT_EQ(first.ExtensionBlockCount, 2);
        EXPECT_EQ(first.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
        const ExtensionBlock& loop = first.ExtensionBlocks[1];
        EXPECT_EQ(TBytes(loop.Bytes, loop.Bytes + loop.ByteCount), data);
    }
}

TEST(GifWriter, ScreenPackedByteFollowsTheGlobalTable) {
    // The top bit marks a global table, and two three-bit fields hold the bits per colour minus
    // one. For 16 colours that is 4 - 1 = 3 in both: 0x80 + 0x30 + 0x03 = 0xB3.
    const std::tuple<TPixelFormat, int, uint8_t> cases[] = {{pf8bit, 256, 0xF7}, {pf4bit, 16, 0xB3}, {pf1bit, 2, 0x80}};
    for (const auto& [format, count, packed] : cases) {
        TGIFImage image;
        // Six pixels of index 1, which is valid in even the two-colour palette.
        image.AppendFrame(MakeBitmap(format, 3, 2, giftest::DistinctPalette(count), TBytes(6, 1)));
        const TBytes bytes = SaveToBytes(image);
        EXPECT_EQ(bytes[10], packed) << count;
        EXPECT_EQ(bytes[13 + 3 * size_t(count)], 0x2C) << count;  // the table is count x 3 bytes
    }
}

TEST(GifWriter, BackgroundIndexIsTheFirstGlobalEntryOfTheBackdropColour) {
    // In this palette red and green are equal in every entry but the shared ones, so RGB(1, 254,
    // 77) is surely absent and falls back to 0, as clNone does.
    const std::pair<TColor, uint8_t> cases[] = {{clNone, 0}, {Shared, 5}, {RGB(1, 254, 77), 0}};
    for (const auto& [backdrop, index] : cases) {
        TGIFImage image;
        image.AppendFrame(Picture8());
        image.BackdropColor = backdrop;
        const TBytes bytes = SaveToBytes(image);
        EXPECT_EQ(bytes[11], index) << backdrop;
        EXPECT_EQ(bytes[12], 0);  // aspect
    }
}

TEST(GifWriter, ImageCommentFollowsTheLastFrame) {
    const TBytes cases[][2] = {
        {Text("a"), {0x01, 'a', 0x00}},  // with an empty second line, which writes nothing
        {TBytes(300, 'x'), Cat({{0xFF}, TBytes(255, 'x'), {0x00}})},  // cut at 255 bytes
    };
    for (const auto& [line, blocks] : cases) {
        TGIFImage image;
        image.AppendFrame(Picture8());
        image.SharedData->ImageComment = {std::string(line.begin(), line.end()), ""};
        const TBytes bytes = SaveToBytes(image);
        // The comment was assigned straight to the field, with no setter to notice it, so saving
        // has to raise the revision before the signature is written.
        EXPECT_EQ(image.Revision, 2);
        EXPECT_EQ(Slice(bytes, 0, 6), Text("GIF89a"));
        const TBytes tail = Cat({{0x21, 0xFE}, blocks, {0x3B}});
        // Compared from the end, because the length of the image data before it is not known here.
        EXPECT_EQ(Slice(bytes, bytes.size() - tail.size(), tail.size()), tail);
        EXPECT_TRUE(DecodeGif(bytes));
    }
}

TEST(GifWriter, FramePositionIsInTheDescriptorAndOnTheScreen) {
    TGIFImage image;
    image.AppendFrame(Picture8(20, 30));
    image.FrameAt(0).FrameLeft = 10;
    image.FrameAt(0).FrameTop = 5;
    const TBytes bytes = SaveToBytes(image);
    // The screen reaches to 10 + 20 = 30 and 5 + 30 = 35. UpdateLogicalSize is not called here, so
    // saving must work it out.
    EXPECT_EQ(Slice(bytes, 6, 4), (TBytes{30, 0, 35, 0}));
    EXPECT_EQ(Slice(bytes, FirstBlockAt, 10), (TBytes{0x2C, 10, 0, 5, 0, 20, 0, 30, 0, 0x00}));
    const auto gif = DecodeGif(bytes);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SavedImages[0].ImageDesc.Left, 10);
    EXPECT_EQ(gif->SavedImages[0].ImageDesc.Top, 5);
}

TEST(GifWriter, SizePrefixHoldsTheLengthOfTheFile) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    TMemoryStream prefixed;
    image.WriteGIFStream(prefixed, true);
    const TBytes plain = SaveToBytes(image);
    const TBytes& bytes = prefixed.Bytes();
    ASSERT_EQ(bytes.size(), plain.size() + 4);
    // The prefix is four bytes, low byte first, and does not count itself.
    EXPECT_EQ(uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24), plain.size());
    EXPECT_EQ(Slice(bytes, 4, plain.size()), plain);
}

TEST(GifWriter, FailuresWriteNothing) {
    TGIFImage empty;
    TGIFImage badTable;
    badTable.AppendFrame(Picture8());
    // The image has a frame, so it gets past the check for data and is refused for its table, as 3
    // is not a power of 2.
    badTable.SharedData->GlobalTable.Count = 3;
    const std::pair<TGIFImage*, const char*> cases[] = {
        {&empty, "No GIF Data to write"}, {&badTable, "Wrong number of colors; must be a power of 2"}};
    for (const auto& c : cases) {
        TMemoryStream stream;
        EXPECT_RAISES(EInvalidGraphicOperation, c.second, c.first->SaveStream(stream));
        EXPECT_EQ(stream.Size(), 0);
    }
}

TEST(GifWriter, ShortDestinationIsAnError) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    // The colour table alone takes 768 bytes, so the stream runs full partway and returns a short
    // count, which must become an exception.
    giftest::TShortStream full(100);
    EXPECT_THROW(image.SaveStream(full), EWriteError);
}

TEST(GifWriter, BitsForCount) {
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(BitsForCount(1 << k), k);
    // 65552 keeps 16 in its low 16 bits, which is 4 bits. By the same rule 65536 below turns into
    // 0 and is refused; 512 is a power of 2 but too large for a colour table.
    EXPECT_EQ(BitsForCount(65536 + 16), 4);  // only the low 16 bits count
    for (int32_t count : {0, 1, 3, 255, 512, 65536, -1})
        EXPECT_RAISES(EInvalidGraphicOperation, "Wrong number of colors; must be a power of 2", BitsForCount(count));
}

class GifWriterFile : public ::testing::Test {
protected:
    // Reads raw bytes without skipping whitespace. A file that cannot be opened gives an empty
    // result.
    TBytes Read(const std::filesystem::path& Path) {
        std::ifstream in(Path, std::ios::binary);
        return TBytes(std::istreambuf_iterator<char>(in), {});
    }
    // Counts every entry, so a leftover temporary file shows whatever its name.
    size_t FilesInFolder() { return size_t(std::distance(std::filesystem::directory_iterator(Folder), {})); }

    // Must stay declared before Folder, which is initialised from it; members are built in order
    // of declaration.
    const testing::TTempDir Temp;
    const std::filesystem::path Folder = Temp.Path;
};

TEST_F(GifWriterFile, SaveFileWritesTheStream) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    const auto path = Folder / "out.gif";
    image.SaveFile(path.string());
    EXPECT_EQ(Read(path), SaveToBytes(image));
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(GifWriterFile, FailedSaveLeavesTheFolderAsItWas) {
    const auto existing = Folder / "old.gif";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the save is tried.
    std::ofstream(existing, std::ios::binary) << "old content";
    TGIFImage empty;
    EXPECT_THROW(empty.SaveFile(existing.string()), EInvalidGraphicOperation);
    EXPECT_EQ(Read(existing), Text("old content"));
    EXPECT_THROW(empty.SaveFile((Folder / "new.gif").string()), EInvalidGraphicOperation);
    EXPECT_FALSE(std::filesystem::exists(Folder / "new.gif"));
    EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left behind
}

TEST(GifWriter, ExportFileLayout) {
    // What the cycle export writes: looped, 66 ms, disposal 2, a transparent colour.
    const int w = 9, h = 4;
    TGIFImage image;
    std::vector<TBytes> indexes;
    for (uint32_t i = 0; i < 3; ++i) {
        indexes.push_back(RandomIndexes(size_t(w) * h, 8, 10 + i));
        // The reference is taken anew for every frame, using the index AppendFrame returns.
        TGIFFrame& frame = image.FrameAt(image.AppendFrame(MakeBitmap(pf8bit, w, h, Palette8(), indexes.back())));
        frame.SetDelayMs(66);
        frame.SetTransparentColor(Shared);
        frame.SetDisposalCode(2);
    }
    image.SetLooped(true);
    image.SetLoopCount(0);
    image.EncodeFrames();
    const TBytes bytes = SaveToBytes(image);

    TBytes table;
    // The file holds red, green, blue, so the channels are picked by name instead of copying the
    // quads as they lie in memory.
    for (const TRGBQuad& q : Palette8()) table.insert(table.end(), {q.Red, q.Green, q.Blue});
    TWalker walk{bytes};
    walk.Expect(Text("GIF89a"), "header");
    walk.Expect({w, 0, h, 0, 0xF7, 0, 0}, "screen");
    walk.Expect(table, "global table");
    walk.Expect(Cat({{0x21, 0xFF, 0x0B}, Text("NETSCAPE2.0"), {0x03, 0x01, 0x00, 0x00, 0x00}}), "looping block");
    for (int i = 0; i < 3; ++i) {
        // 0x09 is disposal 2 shifted left by two, plus the transparency bit. The delay is in
        // hundredths of a second, so 66 ms becomes 6, and index 5 is the first entry with the
        // shared colour.
        walk.Expect({0x21, 0xF9, 0x04, 0x09, 0x06, 0x00, 5, 0x00}, "control block");
        // The first frame uses the global table. The later ones carry 0x87, the local table bit
        // plus 7 for 256 colours, even though their palette is the same.
        walk.Expect({0x2C, 0, 0, 0, 0, w, 0, h, 0, uint8_t(i == 0 ? 0x00 : 0x87)}, "descriptor");
        if (i > 0) walk.Expect(table, "local table");
        walk.SkipImageData();
    }
    walk.Expect({0x3B}, "trailer");
    // Nothing may follow the trailer, and the walk has accounted for every byte.
    EXPECT_EQ(walk.At, bytes.size());

    const auto gif = DecodeGif(bytes);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 3);
    for (int i = 0; i < 3; ++i) {
        GraphicsControlBlock gcb{};
        // Fails for a frame without a control block, so this also proves that each frame has one.
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, 6);
        EXPECT_EQ(gcb.DisposalMode, DISPOSE_BACKGROUND);
        EXPECT_EQ(gcb.TransparentColor, 5);
        EXPECT_TRUE(giftest::RasterOf(gif->SavedImages[i]) == indexes[size_t(i)]) << "frame " << i;
    }
}

TEST(GifWriter, WritingAgainGivesTheSameBytes) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    image.AppendFrame(Picture8(9, 4, 2));
    image.FrameAt(1).SetDelayMs(100);
    const TBytes first = SaveToBytes(image);
    int starts = 0;
    // Installed after the first save, so it counts only progress runs begun by the second, and
    // there must be none.
    image.OnProgress = [&](TProgressStage stage, uint8_t, const std::string&) { starts += stage == psStarting; };
    EXPECT_EQ(SaveToBytes(image), first);
    EXPECT_EQ(starts, 0);
}

TEST(GifWriter, ApplicationAndPlainTextExtensions) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    TExtensionList& list = image.FrameAt(0).ExtensionList;
    list.push_back(std::make_unique<TExtension>(ekApplication));
    // The length byte 11 covers the eight-character identifier and the three-character code that
    // follow it.
    const TBytes application = Cat({{11}, Text("ABCDEFGH123")});
    std::copy(application.begin(), application.end(), list.back()->BlockBytes.begin());
    list.back()->Lines = TStringList{"xyz"};
    list.push_back(std::make_unique<TExtension>(ekPlainText));
    // Length 12, then left 1, top 2, width 3 and height 4 as 16-bit values, a cell of 8 by 8, and
    // the two colour indexes.
    list.back()->BlockBytes = {12, 1, 0, 2, 0, 3, 0, 4, 0, 8, 8, 1, 0};
    list.back()->Lines = TStringList{"hi"};
    const TBytes bytes = SaveToBytes(image);
    TWalker walk{bytes, FirstBlockAt};
    walk.Expect(Cat({{0x21, 0xFF}, application, {3, 'x', 'y', 'z', 0}}), "application block");
    walk.Expect({0x21, 0x01, 12, 1, 0, 2, 0, 3, 0, 4, 0, 8, 8, 1, 0, 2, 'h', 'i', 0}, "plain-text block");
    // The separator comes straight after the two extensions, which also shows that they were
    // written in list order.
    walk.Expect({0x2C}, "separator");
    EXPECT_EQ(Slice(bytes, 0, 6), Text("GIF89a"));
    EXPECT_TRUE(DecodeGif(bytes));
}

TEST(GifWriter, EveryFrameDecodesAsPutIn) {
    // Frames of all three depths and many sizes, placed across the screen; the large
    // noisy ones clear the LZW table many times.
    struct TFrameCase {
        TPixelFormat Format;
        int Bits, Width, Height, Left, Top;
        uint16_t Delay;
        uint8_t Disposal;
    } frames[] = {
        {pf8bit, 8, 1, 1, 0, 0, 10, 1},     {pf1bit, 1, 17, 9, 3, 2, 20, 2},    {pf4bit, 4, 31, 7, 0, 40, 30, 3},
        {pf8bit, 8, 300, 200, 5, 5, 40, 0}, {pf4bit, 4, 257, 130, 1, 1, 0, 1}, {pf1bit, 1, 640, 64, 0, 0, 990, 2},
        {pf8bit, 8, 2, 3, 600, 300, 50, 0},
    };
    TGIFImage image;
    std::vector<TBytes> indexes;
    std::vector<std::vector<TRGBQuad>> palettes;
    uint32_t seed = 50;
    for (const TFrameCase& f : frames) {
        indexes.push_back(RandomIndexes(size_t(f.Width) * size_t(f.Height), f.Bits, seed++));
        palettes.push_back(giftest::DistinctPalette(1 << f.Bits));
        // The seed was already advanced above, so the first frame gets red 51, the next 52 and so
        // on. Entry 0 is the first one a search meets, hence the expected transparent index 0 for
        // all frames.
        palettes.back()[0] = ColorToQuad(RGB(uint8_t(seed), 0, 0));  // a transparent colour per frame
        TGIFFrame& frame =
            image.FrameAt(image.AppendFrame(MakeBitmap(f.Format, f.Width, f.Height, palettes.back(), indexes.back())));
        frame.FrameLeft = f.Left;
        frame.FrameTop = f.Top;
        frame.SetDelayMs(f.Delay);
        frame.SetDisposalCode(f.Disposal);
        frame.SetTransparentColor(QuadToColor(palettes.back()[0]));
    }
    const auto gif = DecodeGif(SaveToBytes(image));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, int(std::size(frames)));
    // The width comes from the 640-pixel frame, as 600 + 2 is less; the height is 300 + 3 from the
    // last frame.
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 303);
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        const SavedImage& saved = gif->SavedImages[i];
        EXPECT_EQ(saved.ImageDesc.Left, frames[i].Left);
        EXPECT_EQ(saved.ImageDesc.Top, frames[i].Top);
        EXPECT_TRUE(giftest::RasterOf(saved) == indexes[i]);
        // Only the first frame relies on the global table; the others must bring their own,
        // whatever their depth.
        const ColorMapObject* map = i == 0 ? gif->SColorMap : saved.ImageDesc.ColorMap;
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->ColorCount, int(palettes[i].size()));
        for (size_t c = 0; c < palettes[i].size(); ++c)
            ASSERT_EQ(RGB(map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue), QuadToColor(palettes[i][c]));
        GraphicsControlBlock gcb{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), int(i), &gcb), GIF_OK);
        // Milliseconds become hundredths of a second: 990 is read back as 99.
        EXPECT_EQ(gcb.DelayTime, frames[i].Delay / 10);
        EXPECT_EQ(gcb.DisposalMode, frames[i].Disposal);
        EXPECT_EQ(gcb.TransparentColor, 0);
    }
}

}  // namespace
}  // namespace kadrograf
