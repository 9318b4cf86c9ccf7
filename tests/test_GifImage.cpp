/*
 * Pins the in-memory behaviour of TGIFImage, its frames and their extensions: what a new object
 * holds, when Revision and OnChange react, how frames share encoded items, and how the screen size
 * follows the frames. Each test starts from its own image, mostly fills it through AppendFrame
 * with generated pictures, changes it through setters or public fields, and reads the state back.
 * FrameLeft and FrameTop are plain fields, so a test that assigns them calls UpdateLogicalSize
 * before it reads the screen size, whereas CopyFrom brings the parent's screen up to date itself.
 */
#include "gif/GifImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Raises.h"
#include "platform/Exceptions.h"
#include "test_GifSupport.h"

namespace kadrograf {
namespace {

using giftest::MakeBitmap;

// A small asymmetric 8-bit picture of odd width.
TBitmap Picture(int Width = 5, int Height = 3, uint32_t Seed = 1) {
    // The seed fixes the pixels, so two calls with the same arguments give equal pictures.
    // Eight-bit indexes reach 255, hence the full palette of 256 entries.
    return MakeBitmap(pf8bit, Width, Height, giftest::DistinctPalette(256),
                      giftest::RandomIndexes(size_t(Width) * size_t(Height), 8, Seed));
}

TEST(GifImage, NewImageAndFrameDefaults) {
    TGIFImage image;
    EXPECT_EQ(image.Revision, 0);
    EXPECT_EQ(image.ActiveFrame(), -1);
    EXPECT_EQ(image.FrameTotal(), 0);
    EXPECT_EQ(image.LoopCount(), 1);
    EXPECT_FALSE(image.Looped());
    EXPECT_EQ(image.BackdropColor, clNone);
    EXPECT_EQ(image.LogicalWidth, 0);
    EXPECT_EQ(image.LogicalHeight, 0);
    EXPECT_EQ(image.SharedData->GlobalTable.Count, 0);
    EXPECT_EQ(image.SharedData->GlobalBits, 0);
    EXPECT_EQ(image.SharedData->AspectByte, 0);
    EXPECT_TRUE(image.SharedData->ImageComment.empty());
    EXPECT_TRUE(image.Transparent());
    EXPECT_TRUE(image.Modified());  // setting the transparent flag notified
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);

    // AppendFrame returns the index of the new frame, which other tests pass straight to FrameAt.
    EXPECT_EQ(image.AppendFrame(Picture()), 0);
    const TGIFFrame& frame = image.FrameAt(0);
    EXPECT_EQ(frame.ParentImage(), &image);
    EXPECT_EQ(frame.DelayMs(), 0);
    EXPECT_EQ(frame.DisposalCode(), 0);
    EXPECT_EQ(frame.TransparentColor(), clNone);
    EXPECT_EQ(frame.FrameLeft, 0);
    EXPECT_EQ(frame.FrameTop, 0);
    EXPECT_FALSE(frame.InterlaceRows);
    EXPECT_FALSE(frame.GrayReduced);
    EXPECT_FALSE(frame.HasLocalTable);
    EXPECT_TRUE(frame.ExtensionList.empty());
    // The item exists from the start but stays blank until the frame is encoded, so EncodedItem
    // can be followed without a null check while LzwData cannot.
    ASSERT_TRUE(frame.EncodedItem);
    EXPECT_FALSE(frame.EncodedItem->LzwData);
    EXPECT_EQ(frame.EncodedItem->ItemBits, 0);
    EXPECT_EQ(frame.EncodedItem->LocalTable.Count, 0);
    EXPECT_EQ(frame.EncodedItem->EncodedWidth, 0);
    EXPECT_FALSE(image.Empty());
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 3);
}

TEST(GifImage, RevisionRule) {
    // Each case runs on a fresh image whose one frame has already raised Revision from 0 to 1. A
    // setter raises it to 2 only when the value really changes, and going back to the old value
    // does not lower it: delay 0, 66, 0 ends at 2, while delay 0, 0 stays at 1. Only the reset
    // case brings it down, to 0.
    struct TCase {
        const char* Event;
        std::function<void(TGIFImage&)> Apply;  // on an image with one plain frame
        uint8_t Revision;
    } cases[] = {
        {"first frame", [](TGIFImage&) {}, 1},
        {"second frame", [](TGIFImage& i) { i.AppendFrame(Picture()); }, 2},
        {"delay 66", [](TGIFImage& i) { i.FrameAt(0).SetDelayMs(66); }, 2},
        {"delay back to 0", [](TGIFImage& i) { i.FrameAt(0).SetDelayMs(66); i.FrameAt(0).SetDelayMs(0); }, 2},
        {"delay 0 again", [](TGIFImage& i) { i.FrameAt(0).SetDelayMs(0); }, 1},
        {"disposal 2", [](TGIFImage& i) { i.FrameAt(0).SetDisposalCode(2); }, 2},
        {"transparent colour", [](TGIFImage& i) { i.FrameAt(0).SetTransparentColor(clBlack); }, 2},
        {"transparent none again", [](TGIFImage& i) { i.FrameAt(0).SetTransparentColor(clNone); }, 1},
        {"looping", [](TGIFImage& i) { i.SetLooped(true); i.SetLoopCount(0); }, 1},
        {"encoded plain", [](TGIFImage& i) { i.EncodeFrames(); }, 1},
        {"encoded with a comment", [](TGIFImage& i) { i.FrameAt(0).SetFrameComment({"x"}); i.EncodeFrames(); }, 2},
        {"reset", [](TGIFImage& i) { i.FrameAt(0).SetDelayMs(66); i.ResetImage(); }, 0},
    };
    for (const TCase& c : cases) {
        TGIFImage image;
        image.AppendFrame(Picture());
        c.Apply(image);
        EXPECT_EQ(image.Revision, c.Revision) << c.Event;
    }
}

TEST(GifImage, ChangeNotificationFiresOnlyForNewValues) {
    TGIFImage image;
    image.AppendFrame(Picture());
    TGIFFrame& frame = image.FrameAt(0);
    int count = 0;
    // Installed after the first append, so the counter sees nothing but the steps below.
    image.OnChange = [&](TGIFImage& sender) {
        EXPECT_EQ(&sender, &image);
        ++count;
    };
    // The steps run in order on one image, and each expected count depends on the value the step
    // before left behind. The cap applies before the comparison: 65535 is stored as 30000, so
    // 40000, which also becomes 30000, is no change. Reordering steps changes the counts.
    struct TStep {
        const char* Name;
        std::function<void()> Apply;
        int Fires;
    } steps[] = {
        {"delay 66", [&] { frame.SetDelayMs(66); }, 1},
        {"delay 66 again", [&] { frame.SetDelayMs(66); }, 0},
        {"delay back to 0", [&] { frame.SetDelayMs(0); }, 1},
        {"disposal 2", [&] { frame.SetDisposalCode(2); }, 1},
        {"transparent none", [&] { frame.SetTransparentColor(clNone); }, 0},
        {"transparent black", [&] { frame.SetTransparentColor(clBlack); }, 1},
        {"looped false", [&] { image.SetLooped(false); }, 0},
        {"looped true", [&] { image.SetLooped(true); }, 1},
        {"loop count 1", [&] { image.SetLoopCount(1); }, 0},
        {"loop count 65535", [&] { image.SetLoopCount(65535); }, 1},
        {"loop count 40000, also capped", [&] { image.SetLoopCount(40000); }, 0},
        {"append", [&] { image.AppendFrame(Picture()); }, 0},
    };
    for (const TStep& step : steps) {
        // Cleared for each step, so Fires is the number of calls from that step alone.
        count = 0;
        step.Apply();
        EXPECT_EQ(count, step.Fires) << step.Name;
    }
    image.SetModified(false);
    // The steps left the delay at 0, so 100 is a new value and must set the flag just cleared. The
    // reference is still used after the append step, so frames must keep their address while the
    // list grows.
    frame.SetDelayMs(100);
    EXPECT_TRUE(image.Modified());
}

TEST(GifImage, LoopCountIsCappedAt30000) {
    // 30000 and 30001 sit on either side of the cap; 0 passes through unchanged.
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 0}, {300, 300}, {30000, 30000}, {30001, 30000}, {65535, 30000}};
    for (const auto& [value, stored] : cases) {
        TGIFImage image;
        image.SetLoopCount(value);
        EXPECT_EQ(image.LoopCount(), stored) << value;
    }
}

TEST(GifImage, FrameAtOutsideTheListRaisesListError) {
    TGIFImage image;
    EXPECT_THROW(image.FrameAt(0), EListError);
    image.AppendFrame(Picture());
    image.AppendFrame(Picture());
    EXPECT_EQ(image.AppendFrame(Picture()), 2);
    // Appending also makes the new frame the active one.
    EXPECT_EQ(image.ActiveFrame(), 2);
    EXPECT_EQ(image.FrameAt(2).ParentImage(), &image);
    EXPECT_THROW(image.FrameAt(3), EListError);
    EXPECT_THROW(image.FrameAt(-1), EListError);
}

TEST(GifImage, AppendingAnEmptyBitmapMakesAFrameWithoutBitmap) {
    TGIFImage image;
    EXPECT_EQ(image.AppendFrame(TBitmap()), 0);
    EXPECT_EQ(image.Revision, 1);
    EXPECT_FALSE(image.FrameAt(0).FrameBitmap);
    EXPECT_EQ(image.FrameAt(0).FrameWidth(), 0);
    // The list now has a frame and Revision is 1, yet Empty looks for picture data, so the image
    // still counts as empty and cannot be saved.
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    TMemoryStream stream;
    EXPECT_RAISES(EInvalidGraphicOperation, "No GIF Data to write", image.SaveStream(stream));
    // The refusal must come before the first byte, or the caller would be left with a partial
    // file.
    EXPECT_EQ(stream.Size(), 0);
}

TEST(GifImage, FrameKeepsItsOwnCopyOfTheBitmap) {
    TBitmap source = Picture(4, 4);
    // Set before the append, because the frame takes its transparent colour from the bitmap at
    // that moment.
    source.Transparent = true;
    source.TransparentColor = RGB(1, 2, 3);
    TGIFImage image;
    image.AppendFrame(source);
    const uint32_t before = image.FrameAt(0).FrameBitmap->ScanLine(0)[0];
    // Flipping the lowest bit guarantees a different value, and the format change below would show
    // in the frame if the two still shared storage.
    source.ScanLine(0)[0] = before ^ 1;
    source.SetPixelFormat(pf24bit);
    EXPECT_EQ(image.FrameAt(0).FrameBitmap->ScanLine(0)[0], before);
    EXPECT_EQ(image.FrameAt(0).FrameBitmap->PixelFormat(), pf8bit);
    EXPECT_EQ(image.FrameAt(0).TransparentColor(), RGB(1, 2, 3));  // the bitmap's own transparency
}

TEST(GifImage, CopyFromAFrameSharesItsItem) {
    TGIFImage first;
    first.AppendFrame(Picture(6, 4));
    TGIFFrame& source = first.FrameAt(0);
    source.FrameLeft = 10;
    source.FrameTop = 5;
    source.SetDelayMs(70);
    source.SetDisposalCode(2);
    source.SetTransparentColor(clWhite);
    source.SetFrameComment({"hello"});
    first.EncodeFrames();

    TGIFImage second;
    second.AppendFrame(Picture(2, 2));
    TGIFFrame& copy = second.FrameAt(0);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.EncodedItem, source.EncodedItem);
    // The copy has let go of its own item and holds the source's, which makes two owners.
    EXPECT_EQ(source.EncodedItem.use_count(), 2);
    EXPECT_TRUE(copy.HasLocalTable);  // from another image
    EXPECT_EQ(copy.FrameLeft, 10);
    EXPECT_EQ(copy.FrameTop, 5);
    EXPECT_EQ(copy.DelayMs(), 70);
    EXPECT_EQ(copy.DisposalCode(), 2);
    EXPECT_EQ(copy.TransparentColor(), clWhite);
    ASSERT_NE(copy.FrameComment(false), nullptr);
    EXPECT_EQ(*copy.FrameComment(false), TStringList{"hello"});
    EXPECT_EQ(copy.FrameBitmap->Width(), 6);
    // 10 + 6 = 16 wide and 5 + 4 = 9 high, from the copied position and size and without a call to
    // UpdateLogicalSize.
    EXPECT_EQ(second.LogicalWidth, 16);  // the parent's screen follows
    EXPECT_EQ(second.LogicalHeight, 9);

    // Within one image the flag is copied; a frame copied from itself stays as it is.
    TGIFFrame& sibling = first.FrameAt(first.AppendFrame(Picture(2, 2)));
    sibling.CopyFrom(source);
    EXPECT_FALSE(sibling.HasLocalTable);
    source.CopyFrom(source);
    // Source, copy and sibling are the three owners; copying a frame onto itself neither adds nor
    // drops one.
    EXPECT_EQ(source.EncodedItem.use_count(), 3);
    EXPECT_EQ(source.DelayMs(), 70);

    // The item lives until its last frame goes.
    const std::weak_ptr<TGIFItem> item = source.EncodedItem;
    // Frees source and sibling, so only the copy in the second image keeps the item alive. The
    // weak pointer is not an owner and can watch it go.
    first.FreeFrames();
    EXPECT_FALSE(item.expired());
    second.FreeFrames();
    EXPECT_TRUE(item.expired());
}

TEST(GifImage, CopyFromAnImageOrNothing) {
    TGIFImage source;
    source.AppendFrame(Picture(3, 3));
    source.AppendFrame(Picture(7, 2));
    TGIFImage image;
    image.AppendFrame(Picture());
    TGIFFrame& frame = image.FrameAt(0);
    frame.CopyFrom(source);  // its active frame, the last appended
    EXPECT_EQ(frame.EncodedItem, source.FrameAt(1).EncodedItem);
    EXPECT_EQ(frame.FrameBitmap->Width(), 7);

    // A delay other than the default, so that the reset by the next copy is visible.
    frame.SetDelayMs(50);
    frame.CopyFrom(TGIFImage());  // no frames: nothing
    EXPECT_FALSE(frame.FrameBitmap);
    EXPECT_EQ(frame.DelayMs(), 0);
    // The cleared frame gets an item of its own, so the one still used by the source image is not
    // touched.
    EXPECT_NE(frame.EncodedItem, source.FrameAt(1).EncodedItem);
    EXPECT_EQ(image.LogicalWidth, 0);
}

TEST(GifImage, LogicalSizeCoversEveryFrame) {
    TGIFImage image;
    image.AppendFrame(Picture(20, 30));
    image.AppendFrame(Picture(8, 50));
    // The two maxima come from different frames: the width is 10 + 20 = 30 from the first, the
    // height is 50 from the second, against 5 + 30 = 35.
    image.FrameAt(0).FrameLeft = 10;
    image.FrameAt(0).FrameTop = 5;
    image.UpdateLogicalSize();
    EXPECT_EQ(image.LogicalWidth, 30);
    EXPECT_EQ(image.LogicalHeight, 50);
    // 70000 + 8 = 70008, which leaves 4472 in 16 bits. That is still beyond the first frame's
    // right edge at 30.
    image.FrameAt(1).FrameLeft = 70000;  // kept in 16 bits
    image.UpdateLogicalSize();
    EXPECT_EQ(image.LogicalWidth, (70000 + 8) & 0xFFFF);
}

// A frame encoded and then rid of its bitmap (as a cycle's export does, to hold one
// picture at a time) keeps its encoded size, also when the screen is computed again.
TEST(GifImage, FrameWithOnlyEncodedDataHasItsEncodedSize) {
    TGIFImage image;
    image.AppendFrame(Picture(20, 30));
    image.AppendFrame(Picture(8, 50));
    for (int i = 0; i < 2; ++i) {
        // Encoding must come before the reset, since afterwards the encoded item is the only place
        // the size can come from.
        image.FrameAt(i).EncodeFrame();
        image.FrameAt(i).FrameBitmap.reset();
    }
    EXPECT_EQ(image.FrameAt(0).FrameWidth(), 20);
    EXPECT_EQ(image.FrameAt(1).FrameHeight(), 50);
    image.UpdateLogicalSize();
    EXPECT_EQ(image.LogicalWidth, 20);
    EXPECT_EQ(image.LogicalHeight, 50);
}

TEST(GifImage, FrameCommentIsTheLastCommentExtension) {
    TGIFImage image;
    image.AppendFrame(Picture());
    TGIFFrame& frame = image.FrameAt(0);
    EXPECT_EQ(frame.FrameComment(false), nullptr);
    EXPECT_TRUE(frame.ExtensionList.empty());
    // With true a missing comment extension is created with an empty list; with false the call
    // only looks.
    ASSERT_NE(frame.FrameComment(true), nullptr);
    EXPECT_TRUE(frame.FrameComment(true)->empty());
    ASSERT_EQ(frame.ExtensionList.size(), 1u);

    auto later = std::make_unique<TExtension>(ekComment);  // no lines yet
    frame.ExtensionList.push_back(std::move(later));
    // The search stops at the last comment extension even though the earlier one has a list, so
    // the result is null.
    EXPECT_EQ(frame.FrameComment(false), nullptr);
    // Fills the existing last extension instead of adding a third.
    frame.SetFrameComment({"one", "two"});
    EXPECT_EQ(frame.ExtensionList.size(), 2u);
    EXPECT_EQ(frame.ExtensionList[1]->Lines, (TStringList{"one", "two"}));
}

TEST(GifImage, SizeCannotBeSet) {
    TGIFImage image;
    image.AppendFrame(Picture());
    for (auto set : {&TGIFImage::SetWidth, &TGIFImage::SetHeight}) {
        EXPECT_RAISES(EInvalidGraphicOperation, "Cannot change the Size of a GIF image", (image.*set)(10));
    }
    // The refused calls left the real size alone.
    EXPECT_EQ(image.Width(), 5);
}

TEST(GifImage, ExtensionAssignment) {
    TExtension source(ekApplication);
    // Kind and first byte both differ from the target's, so the test sees that each is copied even
    // when the lines are not.
    source.BlockBytes[0] = 11;
    TExtension target(ekComment);
    target.Lines = TStringList{"kept"};
    target.Assign(source);  // source has no lines: the own ones stay
    EXPECT_EQ(target.BlockKind, ekApplication);
    EXPECT_EQ(target.BlockBytes[0], 11);
    EXPECT_EQ(target.Lines, (TStringList{"kept"}));
    source.Lines = TStringList{};
    target.Assign(source);  // an empty list is a list
    EXPECT_EQ(target.Lines, TStringList{});
}

}  // namespace
}  // namespace kadrograf
