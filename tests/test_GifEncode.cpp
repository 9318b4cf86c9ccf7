/*
 * Checks how bitmaps in a TGIFImage become LZW data, colour tables and extension blocks. Tests
 * build small pictures from a known palette and a seeded index list, append them as frames, then
 * encode through EncodeFrames, EncodeBitmapStream or a save. Results are checked in two ways: on
 * the frame's EncodedItem and ExtensionList, and by decoding the saved bytes with giflib and
 * comparing colour maps and pixel indexes. Encoded data stays on the frame, so settings that shape
 * the pixels have to be in place before the first encode, while control block settings may change
 * later.
 */
#include "gif/GifEncode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BmpLayout.h"
#include "Raises.h"
#include "platform/Exceptions.h"
#include "test_GifSupport.h"

namespace kadrograf {
namespace {

using giftest::DecodeGif;
using giftest::DistinctPalette;
using giftest::MakeBitmap;
using giftest::RandomIndexes;
using giftest::SaveToBytes;

constexpr TColor Shared = RGB(10, 20, 30);  // held at entries 3 and 7 of Palette8()

// The same colour sits at two entries so that a search by colour can be seen to stop at the first
// one, 3, and not at 7.
std::vector<TRGBQuad> Palette8() {
    std::vector<TRGBQuad> palette = DistinctPalette(256);
    palette[3] = palette[7] = ColorToQuad(Shared);
    return palette;
}

// The seed changes the pixels but not the palette, so two frames can share colours and still
// differ. One seed and size give the same indexes again, which lets a test rebuild the expected
// raster by calling RandomIndexes itself.
TBitmap Picture8(int Width = 9, int Height = 4, uint32_t Seed = 1) {
    return MakeBitmap(pf8bit, Width, Height, Palette8(), RandomIndexes(size_t(Width) * size_t(Height), 8, Seed));
}

// ASSERT leaves just this helper, not the calling test. The count is compared first so that the
// loop does not run over a table of another length.
void ExpectTableIs(const TRGBTable& Table, const std::vector<TRGBQuad>& Palette) {
    ASSERT_EQ(Table.Count, int32_t(Palette.size()));
    for (size_t i = 0; i < Palette.size(); ++i)
        ASSERT_EQ(Table.Entries[i], (TRGBTriple{Palette[i].Red, Palette[i].Green, Palette[i].Blue})) << "entry " << i;
}

// A null map means that the decoded GIF has no table at that place, so it has to be ruled out
// before the colours are read.
void ExpectMapIs(const ColorMapObject* Map, const std::vector<TRGBQuad>& Palette) {
    ASSERT_NE(Map, nullptr);
    ASSERT_EQ(Map->ColorCount, int(Palette.size()));
    for (size_t i = 0; i < Palette.size(); ++i) {
        const GifColorType& c = Map->Colors[i];
        ASSERT_EQ(RGB(c.Red, c.Green, c.Blue), QuadToColor(Palette[i])) << "entry " << i;
    }
}

// A BMP file written by hand: 40-byte information header, Table at offset 54, rows at
// PixelsAt.
std::vector<uint8_t> HandMadeBmp(uint16_t Bits, int32_t Width, int32_t Height, uint32_t PixelsAt,
                                 const std::vector<TRGBQuad>& Table, const std::vector<uint8_t>& Rows) {
    // PixelsAt has to be at least 54 plus four bytes per Table entry. With a smaller value the
    // rows would overwrite the table, or the table copy would run past the buffer. Two colours
    // need 54 + 2 * 4 = 62.
    std::vector<uint8_t> bmp(PixelsAt + Rows.size(), 0);
    // Copies as many bytes as the type of v has, so the casts in the calls below decide the width
    // of each header field.
    auto put = [&bmp](size_t at, auto v) { std::memcpy(bmp.data() + at, &v, sizeof v); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(testing::BmpFileSizeOffset, uint32_t(bmp.size()));
    put(testing::BmpPixelsAtOffset, PixelsAt);
    put(testing::BmpInfoSizeOffset, uint32_t(40));
    put(testing::BmpWidthOffset, Width);
    put(testing::BmpHeightOffset, Height);
    put(testing::BmpPlanesOffset, uint16_t(1));
    put(testing::BmpBitCountOffset, Bits);
    std::memcpy(bmp.data() + testing::BmpHeadersSize, Table.data(), Table.size() * sizeof(TRGBQuad));
    std::memcpy(bmp.data() + PixelsAt, Rows.data(), Rows.size());
    return bmp;
}

TMemoryStream StreamOf(const std::vector<uint8_t>& Bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data(), Bytes.size());
    return stream;
}

TEST(GifEncode, TableAndItemBitsFollowTheDepth) {
    // The odd width of 7 leaves the last byte of a row partly filled at 1 and 4 bits per pixel, so
    // row unpacking is tested along with the table sizes.
    const std::tuple<TPixelFormat, int, uint8_t> cases[] = {{pf1bit, 2, 1}, {pf4bit, 16, 4}, {pf8bit, 256, 8}};
    for (const auto& [format, count, bits] : cases) {
        SCOPED_TRACE(count);
        const std::vector<TRGBQuad> palette = DistinctPalette(count);
        const std::vector<uint8_t> indexes = RandomIndexes(7 * 5, bits, count);
        TGIFImage image;
        image.AppendFrame(MakeBitmap(format, 7, 5, palette, indexes));
        image.EncodeFrames();
        const TGIFItem& item = *image.FrameAt(0).EncodedItem;
        EXPECT_EQ(item.ItemBits, bits);
        ExpectTableIs(item.LocalTable, palette);
        ASSERT_TRUE(item.HasData());
        // GIF does not allow a minimum code size below 2, so a two-colour frame starts its data
        // with 2 although ItemBits stays 1.
        EXPECT_EQ(item.LzwData->Memory()[0], bits == 1 ? 2 : bits);  // LZW minimum code size
        EXPECT_EQ(item.EncodedWidth, 7);
        EXPECT_EQ(item.EncodedHeight, 5);
        EXPECT_EQ(image.SharedData->GlobalBits, bits);

        const auto gif = DecodeGif(SaveToBytes(image));
        ASSERT_TRUE(gif);
        ExpectMapIs(gif->SColorMap, palette);
        EXPECT_TRUE(giftest::RasterOf(gif->SavedImages[0]) == indexes);
    }
}

// The first frame's table is written as the global one and not repeated locally. The second frame
// has an equal palette and still gets a local table: equal palettes are not merged.
TEST(GifEncode, FirstFrameGivesTheGlobalTableLaterFramesCarryTheirOwn) {
    const std::vector<TRGBQuad> second = DistinctPalette(16);
    TGIFImage image;
    image.AppendFrame(Picture8());
    image.AppendFrame(Picture8(9, 4, 2));  // the same palette
    image.AppendFrame(MakeBitmap(pf4bit, 3, 3, second, RandomIndexes(9, 4, 3)));
    image.EncodeFrames();
    EXPECT_FALSE(image.FrameAt(0).HasLocalTable);
    EXPECT_TRUE(image.FrameAt(1).HasLocalTable);
    EXPECT_TRUE(image.FrameAt(2).HasLocalTable);
    ExpectTableIs(image.SharedData->GlobalTable, Palette8());

    const auto gif = DecodeGif(SaveToBytes(image));
    ASSERT_TRUE(gif);
    ExpectMapIs(gif->SColorMap, Palette8());
    // giflib leaves ColorMap null for an image without a local table, which then uses the screen's
    // map.
    EXPECT_EQ(gif->SavedImages[0].ImageDesc.ColorMap, nullptr);
    ExpectMapIs(gif->SavedImages[1].ImageDesc.ColorMap, Palette8());
    ExpectMapIs(gif->SavedImages[2].ImageDesc.ColorMap, second);
}

TEST(GifEncode, GraphicControlBlockFields) {
    // Delay is in milliseconds and DelayField in hundredths of a second, rounded down: 66 gives 6
    // and 5 gives 0. Packed holds the disposal code from bit 2 up and the transparency flag in bit
    // 0, so disposal 2 with a matched colour is 2 * 4 + 1 = 0x09.
    struct TCase {
        uint16_t Delay;
        uint8_t Disposal;
        TColor Transparent;
        uint16_t DelayField;
        uint8_t Packed;
        int Index;  // giflib's transparent index, -1 none
    } cases[] = {
        {66, 0, clNone, 6, 0x00, -1},  {1000, 0, clNone, 100, 0x00, -1}, {5, 0, clNone, 0, 0x00, -1},
        {0, 2, clNone, 0, 0x08, -1},   {0, 2, Shared, 0, 0x09, 3},        {66, 2, Shared, 6, 0x09, 3},
        {0, 0, clWhite + 1, 0, 0x00, -1},  // a colour beyond white matches nothing
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Delay * 1000 + c.Disposal);
        TGIFImage image;
        image.AppendFrame(Picture8());
        TGIFFrame& frame = image.FrameAt(0);
        frame.SetDelayMs(c.Delay);
        frame.SetDisposalCode(c.Disposal);
        frame.SetTransparentColor(c.Transparent);
        image.EncodeFrames();
        // A block is expected in each case, even where its fields come out as zero: a 5 ms delay
        // or an unmatched colour still differs from the frame's defaults.
        ASSERT_EQ(frame.ExtensionList.size(), 1u);
        // The bytes are the length 4, the packed flags, the delay with its low byte first, the
        // transparent index and a closing zero.
        const auto& bytes = frame.ExtensionList[0]->BlockBytes;
        EXPECT_EQ(frame.ExtensionList[0]->BlockKind, ekGraphicControl);
        EXPECT_EQ(bytes[0], 4);
        EXPECT_EQ(bytes[1], c.Packed);
        EXPECT_EQ(bytes[2] | bytes[3] << 8, c.DelayField);
        // With no match the index byte is 0, which is also a valid entry. The cleared flag in the
        // packed byte is what makes giflib report -1 further down.
        EXPECT_EQ(bytes[4], c.Index < 0 ? 0 : c.Index);
        EXPECT_EQ(bytes[5], 0);
        EXPECT_EQ(image.Revision, 2);

        const auto gif = DecodeGif(SaveToBytes(image));
        ASSERT_TRUE(gif);
        GraphicsControlBlock gcb{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), 0, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, c.DelayField);
        EXPECT_EQ(gcb.DisposalMode, c.Disposal);
        EXPECT_EQ(gcb.TransparentColor, c.Index);
    }
}

TEST(GifEncode, UnmatchedTransparentColourClearsTheFlagAndKeepsTheIndex) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    TGIFFrame& frame = image.FrameAt(0);
    frame.SetTransparentColor(Shared);
    image.EncodeFrames();
    // This colour must not occur in Palette8(), or the second encode would find an entry and set
    // the flag again.
    frame.SetTransparentColor(RGB(1, 254, 77));
    image.EncodeFrames();  // re-syncs the block of the encoded frame
    const auto& bytes = frame.ExtensionList[0]->BlockBytes;
    EXPECT_EQ(bytes[1] & 0x01, 0);
    EXPECT_EQ(bytes[4], 3);
}

TEST(GifEncode, PlainFrameGetsNoControlBlock) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    image.EncodeFrames();
    EXPECT_TRUE(image.FrameAt(0).ExtensionList.empty());
    // Without extension blocks the image stays at revision 1; the tests with a control block or a
    // comment expect 2.
    EXPECT_EQ(image.Revision, 1);
    // A block once made stays, also when its values are back at the defaults.
    image.FrameAt(0).SetDelayMs(20);
    // This call adds the block to a frame that is already encoded. The next one, with the delay
    // back at 0, rewrites the delay field from 2 to 0 and leaves the block in the list.
    image.EncodeFrames();
    image.FrameAt(0).SetDelayMs(0);
    image.EncodeFrames();
    ASSERT_EQ(image.FrameAt(0).ExtensionList.size(), 1u);
    EXPECT_EQ(image.FrameAt(0).ExtensionList[0]->BlockBytes[2], 0);
}

TEST(GifEncode, EmptyCommentBlocksAreRemoved) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    // A reference to the frame's own list, so the checks after encoding see which blocks were
    // removed.
    TExtensionList& list = image.FrameAt(0).ExtensionList;
    list.push_back(std::make_unique<TExtension>(ekComment));  // no lines
    list.push_back(std::make_unique<TExtension>(ekComment));
    list.back()->Lines = TStringList{"keep"};
    list.push_back(std::make_unique<TExtension>(ekComment));
    list.back()->Lines = TStringList{};  // no line
    image.EncodeFrames();
    // The two empty comments go and the one between them survives. No control block joins it,
    // because the frame has default settings.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Lines, TStringList{"keep"});
    EXPECT_EQ(image.Revision, 2);
}

TEST(GifEncode, FramesAreEncodedOnce) {
    TGIFImage image;
    image.AppendFrame(Picture8());
    image.AppendFrame(Picture8(9, 4, 2));
    int starts = 0;
    // Counts encoding runs: one psStarting report arrives for each frame that is really encoded.
    image.OnProgress = [&](TProgressStage stage, uint8_t, const std::string&) { starts += stage == psStarting; };
    image.EncodeFrames();
    EXPECT_EQ(starts, 2);
    const std::vector<uint8_t> first = SaveToBytes(image);
    // Kept to compare addresses later: the same stream object must still be there after the second
    // EncodeFrames.
    const TMemoryStream* data = image.FrameAt(1).EncodedItem->LzwData.get();

    // Neither a later bitmap change nor another call encodes again; the control
    // block still follows the frame's settings.
    image.FrameAt(1).FrameBitmap->ScanLine(0)[0] ^= 1;
    image.FrameAt(1).SetDelayMs(500);
    image.EncodeFrames();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(image.FrameAt(1).EncodedItem->LzwData.get(), data);
    // 500 ms is 50 hundredths, so the low delay byte alone holds it.
    EXPECT_EQ(image.FrameAt(1).ExtensionList[0]->BlockBytes[2], 50);
    const auto gif = DecodeGif(SaveToBytes(image));
    ASSERT_TRUE(gif);
    const auto before = DecodeGif(first);
    ASSERT_TRUE(before);
    // The two files differ by the added control block, so the decoded pixels of the second frame
    // are compared instead of the bytes.
    EXPECT_TRUE(giftest::RasterOf(gif->SavedImages[1]) == giftest::RasterOf(before->SavedImages[1]));
}

TEST(GifEncode, LogicalScreenGrowsToCoverTheFrame) {
    TGIFImage image;
    image.AppendFrame(Picture8(20, 30));
    image.FrameAt(0).FrameLeft = 10;
    image.FrameAt(0).FrameTop = 5;
    // Cleared after the frame is appended, so the final size can come only from encoding: 10 + 20
    // = 30 wide and 5 + 30 = 35 high.
    image.LogicalWidth = 0;
    image.LogicalHeight = 0;
    image.EncodeFrames();
    EXPECT_EQ(image.LogicalWidth, 30);
    EXPECT_EQ(image.LogicalHeight, 35);
}

// A 24-bit picture of halftone colours, one per pixel.
TBitmap TrueColourPicture() {
    TBitmap bitmap;
    bitmap.SetSize(7, 3);
    const std::vector<TRGBQuad>& halftone = HalftonePalette();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            // The rows use entries 0 to 30, 37 to 67 and 74 to 104 in steps of 5, so no entry is
            // picked twice.
            const TRGBQuad q = halftone[size_t(y * 37 + x * 5)];
            bitmap.ScanLine(y)[x] = uint32_t(q.Red) << 16 | uint32_t(q.Green) << 8 | q.Blue;
        }
    return bitmap;
}

// The source holds exact halftone colours, so the reduction has to give each pixel back unchanged
// and the comparison needs no tolerance.
TEST(GifEncode, DeepBitmapGoesThroughTheHalftoneReduction) {
    const TBitmap source = TrueColourPicture();
    TGIFImage image;
    image.AppendFrame(source);
    // Saving encodes the frame by itself, with no EncodeFrames call before it. Unlike that call,
    // it leaves the 24-bit bitmap in the frame.
    const auto gif = DecodeGif(SaveToBytes(image));  // saving keeps the bitmap as it is
    EXPECT_EQ(image.FrameAt(0).FrameBitmap->PixelFormat(), pf24bit);
    ASSERT_TRUE(gif);
    ExpectMapIs(gif->SColorMap, HalftonePalette());
    const auto raster = giftest::RasterOf(gif->SavedImages[0]);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(QuadToColor(HalftonePalette()[raster[size_t(y * 7 + x)]]), source.Pixel(x, y));

    TGIFImage refreshed;
    refreshed.AppendFrame(source);
    refreshed.EncodeFrames();  // the bitmap becomes what the data decodes to
    const TBitmap& bitmap = *refreshed.FrameAt(0).FrameBitmap;
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    // Row 1 starts at raster position 7, the width of the picture. The raster comes from the first
    // image, so both routes must pick the same indexes.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(bitmap.ScanLine(1)[x], raster[size_t(7 + x)]);
}

TEST(GifEncode, GreyLevelReductionWhenRequested) {
    TBitmap source;
    source.SetSize(4, 1);
    const uint32_t colours[] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};  // 0xRRGGBB
    // The values are rounded weighted sums, 0.299 red + 0.587 green + 0.114 blue: pure red gives
    // 0.299 * 255 = 76.2, so 76, and pure green gives 149.7, so 150.
    const uint8_t luminance[] = {255, 76, 150, 29};
    for (int x = 0; x < 4; ++x) source.ScanLine(0)[x] = colours[x];
    TGIFImage image;
    image.AppendFrame(source);
    image.FrameAt(0).GrayReduced = true;
    image.EncodeFrames();
    EXPECT_TRUE(image.FrameAt(0).GrayReduced);
    const TRGBTable& table = image.FrameAt(0).EncodedItem->LocalTable;
    ASSERT_EQ(table.Count, 256);
    // Entry i is the grey of level i, so the decoded indexes can be compared directly with the
    // luminance values.
    for (int i : {0, 100, 255}) EXPECT_EQ(table.Entries[size_t(i)], (TRGBTriple{uint8_t(i), uint8_t(i), uint8_t(i)}));
    const auto gif = DecodeGif(SaveToBytes(image));
    ASSERT_TRUE(gif);
    EXPECT_EQ(giftest::RasterOf(gif->SavedImages[0]), std::vector<uint8_t>(luminance, luminance + 4));
}

TEST(GifEncode, FrameWithoutPictureCannotBeEncoded) {
    TGIFImage image;
    // Appending an empty bitmap is accepted; the error comes when the frame is encoded.
    image.AppendFrame(TBitmap());
    EXPECT_RAISES(EInvalidGraphicOperation, "No GIF Data to write", image.EncodeFrames());
    EXPECT_FALSE(image.FrameAt(0).EncodedItem->LzwData);
}

TEST(GifEncode, BmpStreamsThatCannotBeEncoded) {
    TMemoryStream deep;
    TrueColourPicture().SaveToStream(deep);
    TMemoryStream good;
    Picture8(5, 3).SaveToStream(good);
    const std::vector<uint8_t> goodBytes = good.Bytes();
    // A row of 5 pixels is padded to 8 bytes, so the missing byte is mere padding. The stream is
    // refused all the same: the rows have to be there in full.
    const std::vector<uint8_t> truncated(goodBytes.begin(), goodBytes.end() - 1);
    std::vector<uint8_t> topDown = goodBytes;
    const int32_t negative = -3;
    // Offset 22 is the BMP height field. A negative height means that the rows run from top to
    // bottom; the size of the picture stays the same.
    std::memcpy(topDown.data() + 22, &negative, 4);
    // 40 bytes end inside the 54 bytes that the two BMP headers take.
    const std::vector<uint8_t> shortHeader(goodBytes.begin(), goodBytes.begin() + 40);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"24 bits", deep.Bytes()}, {"rows cut short", truncated}, {"top-down rows", topDown}, {"header only", shortHeader}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        TGIFImage image;
        image.AppendFrame(Picture8());
        EXPECT_RAISES(EInvalidGraphicOperation, "GIF image encoding error",
                      image.FrameAt(0).EncodeBitmapStream(StreamOf(c.second)));
        // A refused stream must leave neither data nor table entries behind, although the frame's
        // own bitmap could be encoded.
        EXPECT_FALSE(image.FrameAt(0).EncodedItem->LzwData);
        EXPECT_EQ(image.FrameAt(0).EncodedItem->LocalTable.Count, 0);
    }
}

TEST(GifEncode, ShortColourTableIsReadWithinTheBmp) {
    // An 8-bit BMP with two colours and one 4-byte row: of the 256 entries taken from
    // offset 54, the third is the row itself and the rest lie past the end.
    const std::vector<uint8_t> row = {1, 0, 1, 0};
    // Table entries are stored blue, green, red, so {0, 0, 255, 0} is red and is expected as the
    // triple {255, 0, 0}. The file is 66 bytes long, and entry 3 would start at 54 + 3 * 4 = 66,
    // so from there on the entries are zero.
    const auto bmp = HandMadeBmp(8, 3, 1, 62, {{0, 0, 255, 0}, {255, 0, 0, 0}}, row);
    TGIFImage image;
    image.AppendFrame(Picture8());
    image.FrameAt(0).EncodeBitmapStream(StreamOf(bmp));
    const TRGBTable& table = image.FrameAt(0).EncodedItem->LocalTable;
    EXPECT_EQ(table.Count, 256);
    EXPECT_EQ(table.Entries[0], (TRGBTriple{255, 0, 0}));
    EXPECT_EQ(table.Entries[1], (TRGBTriple{0, 0, 255}));
    EXPECT_EQ(table.Entries[2], (TRGBTriple{1, 0, 1}));
    EXPECT_EQ(table.Entries[3], TRGBTriple{});
    // The LZW data is wrapped with the size of the BMP, 3 by 1, and not with that of the frame's 9
    // by 4 picture.
    const auto gif = DecodeGif(giftest::WrapImageData(image.FrameAt(0).EncodedItem->LzwData->Bytes(), 3, 1, 8));
    ASSERT_TRUE(gif);
    EXPECT_EQ(giftest::RasterOf(gif->SavedImages[0]), (std::vector<uint8_t>{1, 0, 1}));
}

// EAbort thrown by the progress handler passes through to the caller and puts delay, transparent
// colour and position back to their defaults. The bitmap stays.
TEST(GifEncode, CancellationResetsTheFrame) {
    TGIFImage image;
    image.AppendFrame(Picture8(9, 8));
    TGIFFrame& frame = image.FrameAt(0);
    frame.SetDelayMs(66);
    frame.SetTransparentColor(Shared);
    frame.FrameLeft = 3;
    image.OnProgress = [](TProgressStage stage, uint8_t, const std::string&) {
        if (stage == psRunning) throw EAbort();
    };
    EXPECT_THROW(image.EncodeFrames(), EAbort);
    EXPECT_FALSE(frame.EncodedItem->LzwData);
    EXPECT_EQ(frame.DelayMs(), 0);
    EXPECT_EQ(frame.TransparentColor(), clNone);
    EXPECT_EQ(frame.FrameLeft, 0);
    EXPECT_TRUE(frame.FrameBitmap);
}

TEST(GifEncode, OtherFailureLeavesNoPartialData) {
    TGIFImage image;
    image.AppendFrame(Picture8(9, 8));
    image.FrameAt(0).SetDelayMs(66);
    bool fail = true;
    image.OnProgress = [&](TProgressStage stage, uint8_t, const std::string&) {
        // Fails just once, because the same handler is still attached when the later save encodes
        // the frame again.
        if (stage == psRunning && fail) {
            fail = false;
            throw EInvalidGraphicOperation("boom");
        }
    };
    EXPECT_THROW(image.EncodeFrames(), EInvalidGraphicOperation);
    EXPECT_FALSE(image.FrameAt(0).EncodedItem->LzwData);
    // Unlike a cancellation, another exception keeps the frame's settings and drops only the
    // unfinished data.
    EXPECT_EQ(image.FrameAt(0).DelayMs(), 66);
    // The next save encodes the frame again, completely.
    const auto gif = DecodeGif(SaveToBytes(image));
    ASSERT_TRUE(gif);
    // Repeats the call made inside Picture8(9, 8): 9 * 8 = 72 indexes with the default seed 1.
    const std::vector<uint8_t> expected = RandomIndexes(72, 8, 1);
    EXPECT_TRUE(giftest::RasterOf(gif->SavedImages[0]) == expected);
}

TEST(GifEncode, ProgressReachesTheImageHandler) {
    TGIFImage image;
    image.AppendFrame(Picture8(3, 2));
    std::vector<std::pair<TProgressStage, int>> reports;
    image.OnProgress = [&](TProgressStage stage, uint8_t percent, const std::string& message) {
        EXPECT_EQ(message, "");
        reports.push_back({stage, percent});
    };
    image.EncodeFrames();
    // The picture has two rows, so the running reports stand at 50 and 100 percent, between one
    // start and one end report.
    const std::vector<std::pair<TProgressStage, int>> expected = {
        {psStarting, 0}, {psRunning, 50}, {psRunning, 100}, {psEnding, 100}};
    EXPECT_EQ(reports, expected);
}

TEST(GifEncode, IndexOfColorFindsTheFirstExactEntry) {
    TRGBTable table;
    LoadColorTable(table, Palette8().data(), 256);
    EXPECT_EQ(IndexOfColor(table, Shared), 3);
    EXPECT_EQ(IndexOfColor(table, clNone), -1);
    EXPECT_EQ(IndexOfColor(table, Shared | 0x01000000), -1);  // a non-zero top byte never matches
    // The first match is entry 3, and a count of 3 limits the search to entries 0 to 2.
    table.Count = 3;  // entries past Count are not searched
    EXPECT_EQ(IndexOfColor(table, Shared), -1);
}

}  // namespace
}  // namespace kadrograf
