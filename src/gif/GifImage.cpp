/*
 * Builds and edits the frames of an image and keeps its logical screen, revision and modified flag
 * in step with them. Pictures enter through AppendFrame, which links a new frame into the list
 * before copying the bitmap, so that the copy can reach its parent. Frames copied from one another
 * share one encoded item until a reset gives one of them a fresh item. Frame setters report to the
 * image through Changed, whereas a direct write to FrameLeft or FrameTop notifies nobody and
 * reaches the logical screen only at the next UpdateLogicalSize.
 */
#include "gif/GifImage.h"

#include <algorithm>

#include "platform/Exceptions.h"

namespace kadrograf {

uint8_t TableBits(int32_t Count) {
    // Starting at 1 means counts of 0 and 1 also give 1 bit. For 5 the loop passes 2 and 4 and
    // stops at 8, giving 3. The 64-bit shift and the bound of 31 cover the largest int32_t.
    uint8_t bits = 1;
    while (bits < 31 && (int64_t(1) << bits) < Count) ++bits;
    return bits;
}

// ---- TExtension ----

void TExtension::Assign(const TExtension& Source) {
    BlockKind = Source.BlockKind;
    BlockBytes = Source.BlockBytes;
    if (Source.Lines) Lines = Source.Lines;
}

TExtension* LastExtensionOfType(const TExtensionList& List, TExtensionKind Kind) {
    // Searching backwards makes the last match win. The list keeps ownership, so the pointer dies
    // with its element.
    const auto found = std::find_if(List.rbegin(), List.rend(), [Kind](const auto& e) { return e->BlockKind == Kind; });
    return found == List.rend() ? nullptr : found->get();
}

// ---- TGIFFrame ----

TGIFFrame::TGIFFrame(TGIFImage* ParentImage) : FParentImage(ParentImage) { ResetFrameData(); }

void TGIFFrame::ResetFrameData() {
    // The old item is replaced, not cleared, because frames copied from this one may still hold
    // it.
    EncodedItem = std::make_shared<TGIFItem>();
    GrayReduced = false;
    FTransparentColor = clNone;
    FrameLeft = 0;
    FrameTop = 0;
    InterlaceRows = false;
    HasLocalTable = false;
    FDelayMs = 0;
    FDisposalCode = 0;
}

void TGIFFrame::ReplaceBitmap() { FrameBitmap = std::make_unique<TBitmap>(); }

void TGIFFrame::CopyFrom(std::nullptr_t) {
    ResetFrameData();
    FrameBitmap.reset();
    // The frame now measures 0 x 0 at the origin, so a full recount is needed to let the screen
    // shrink.
    if (FParentImage) FParentImage->UpdateLogicalSize();
}

void TGIFFrame::CopyFrom(const TGIFFrame& Source) {
    if (&Source != this) {
        // Only the pointer is copied: a change made inside the item shows in both frames.
        EncodedItem = Source.EncodedItem;
        // A frame of another image cannot rely on this image's global table.
        HasLocalTable = Source.FParentImage != FParentImage || Source.HasLocalTable;
        FrameLeft = Source.FrameLeft;
        FrameTop = Source.FrameTop;
        InterlaceRows = Source.InterlaceRows;
        if (Source.FrameBitmap) FrameBitmap = std::make_unique<TBitmap>(*Source.FrameBitmap);
        FTransparentColor = Source.FTransparentColor;
        FDelayMs = Source.FDelayMs;
        FDisposalCode = Source.FDisposalCode;
        GrayReduced = Source.GrayReduced;
        // Of the extensions, only the last comment's lines are carried over; when the source has
        // none, this frame's own comment stays.
        const TExtension* comment = LastExtensionOfType(Source.ExtensionList, ekComment);
        if (comment && comment->Lines && !comment->Lines->empty()) SetFrameComment(*comment->Lines);
    }
    if (FParentImage) FParentImage->UpdateLogicalSize();
}

void TGIFFrame::CopyFrom(const TGIFImage& Source) {
    if (Source.FrameTotal() == 0) {
        CopyFrom(nullptr);
        return;
    }
    // An active index of -1 falls back to frame 0, which exists because the empty image was
    // handled above.
    CopyFrom(Source.FrameAt(std::max(Source.ActiveFrame(), 0)));
}

void TGIFFrame::CopyFrom(const TBitmap& Source) {
    if (Source.Empty()) {
        CopyFrom(nullptr);
        return;
    }
    // This must be read before ResetFrameData, which swaps in an item without LzwData.
    const bool hadPicture = FrameBitmap || EncodedItem->LzwData;
    ResetFrameData();
    // The frame keeps its own copy: later changes to Source do not reach it.
    FrameBitmap = std::make_unique<TBitmap>(Source);
    // An opaque bitmap leaves the clNone set by the reset.
    if (Source.Transparent) FTransparentColor = Source.TransparentColor;
    if (!FParentImage) return;
    // A frame that had no picture (a new one) can only grow the screen; going over every
    // frame for each one appended would make a long cycle's export quadratic.
    if (hadPicture)
        FParentImage->UpdateLogicalSize();
    else
        FParentImage->GrowLogicalSize(Source.Width(), Source.Height());
}

TBitmap& TGIFFrame::ObtainBitmap() {
    if (!FrameBitmap || FrameBitmap->Empty()) ReplaceBitmap();
    return *FrameBitmap;
}

// With no decoder, a frame whose bitmap was let go once encoded has the size it was
// encoded at, which is what decoding it would give.
int32_t TGIFFrame::FrameWidth() {
    if (!FrameBitmap && EncodedItem->HasData()) return EncodedItem->EncodedWidth;
    return FrameBitmap || EncodedItem->LzwData ? ObtainBitmap().Width() : 0;
}

int32_t TGIFFrame::FrameHeight() {
    if (!FrameBitmap && EncodedItem->HasData()) return EncodedItem->EncodedHeight;
    return FrameBitmap || EncodedItem->LzwData ? ObtainBitmap().Height() : 0;
}

TStringList* TGIFFrame::FrameComment(bool Create) {
    TExtension* comment = LastExtensionOfType(ExtensionList, ekComment);
    // The raw pointer stays valid when the vector grows, since the list holds pointers and the
    // extension itself does not move.
    if (!comment && Create) comment = ExtensionList.emplace_back(std::make_unique<TExtension>(ekComment)).get();
    if (!comment) return nullptr;
    if (!comment->Lines && Create) comment->Lines.emplace();
    return comment->Lines ? &*comment->Lines : nullptr;
}

// With Create set, FrameComment never returns nullptr, so the result can be dereferenced directly.
void TGIFFrame::SetFrameComment(const TStringList& Lines) { *FrameComment(true) = Lines; }

template <typename T>
void TGIFFrame::SetProperty(T& Field, T Value, T Default) {
    if (Value == Field) return;
    Field = Value;
    if (!FParentImage) return;
    // The revision rises before the handler runs, so the handler sees the new one. Setting a delay
    // of 100 gives revision 2, and going back to 0 leaves it at 2.
    if (Value != Default) FParentImage->Revision = 2;
    FParentImage->Changed();
}

void TGIFFrame::SetDelayMs(uint16_t Value) { SetProperty<uint16_t>(FDelayMs, Value, 0); }

void TGIFFrame::SetDisposalCode(uint8_t Value) { SetProperty<uint8_t>(FDisposalCode, Value, 0); }

void TGIFFrame::SetTransparentColor(TColor Value) { SetProperty<TColor>(FTransparentColor, Value, clNone); }

// ---- TGIFImage ----

TGIFImage::TGIFImage() {
    ResetImage();
    // FTransparent starts as false, so this call goes through Changed and a new image begins as
    // modified.
    SetTransparent(true);
}

void TGIFImage::ResetImage() {
    SharedData = std::make_shared<TGIFData>();
    FreeFrames();
    FActiveFrame = -1;
    BackdropColor = clNone;
    FLoopCount = 1;
    FLooped = false;
    Revision = 0;
}

// FActiveFrame is left alone here. Empty looks at the list first, so Width and Height still return
// 0.
void TGIFImage::FreeFrames() { FFrameList.clear(); }

int32_t TGIFImage::AppendFrame(const TBitmap& Source) {
    FFrameList.push_back(std::make_unique<TGIFFrame>(this));
    FActiveFrame = FrameTotal() - 1;
    FFrameList.back()->CopyFrom(Source);
    // The first frame takes a fresh image to 1, and a second one takes it to 2.
    if (Revision == 0) Revision = 1;
    if (FrameTotal() > 1) Revision = 2;
    return FActiveFrame;
}

TGIFFrame& TGIFImage::FrameAt(int32_t Index) const {
    if (Index < 0 || Index >= FrameTotal())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FFrameList[size_t(Index)];
}

void TGIFImage::SetLooped(bool Value) {
    if (Value == FLooped) return;
    FLooped = Value;
    Changed();
}

void TGIFImage::SetLoopCount(uint16_t Value) {
    // Capping comes before the comparison, so asking for 40000 when 30000 is stored changes
    // nothing and sends no notification.
    const uint16_t v = std::min(Value, MaxLoopCount);
    if (v == FLoopCount) return;
    FLoopCount = v;
    Changed();
}

void TGIFImage::UpdateLogicalSize() {
    // GrowLogicalSize can only enlarge, so both sides restart at 0. Frames 100 wide at left 0 and
    // 50 wide at left 80 give a width of 130.
    LogicalWidth = 0;
    LogicalHeight = 0;
    for (const auto& frame : FFrameList)
        GrowLogicalSize(int64_t(frame->FrameWidth()) + frame->FrameLeft, int64_t(frame->FrameHeight()) + frame->FrameTop);
}

void TGIFImage::GrowLogicalSize(int64_t Right, int64_t Bottom) {
    LogicalWidth = uint16_t(std::max<int64_t>(LogicalWidth, Right));
    LogicalHeight = uint16_t(std::max<int64_t>(LogicalHeight, Bottom));
}

bool TGIFImage::Empty() const {
    if (FFrameList.empty()) return true;
    const TGIFFrame& frame = FrameAt(std::max(FActiveFrame, 0));
    // The bitmap pointer is tested directly, because ObtainBitmap would create a bitmap during a
    // mere query.
    return !frame.FrameBitmap && !frame.EncodedItem->HasData();
}

int32_t TGIFImage::Width() { return Empty() || FActiveFrame < 0 ? 0 : FrameAt(FActiveFrame).ObtainBitmap().Width(); }

int32_t TGIFImage::Height() { return Empty() || FActiveFrame < 0 ? 0 : FrameAt(FActiveFrame).ObtainBitmap().Height(); }

void TGIFImage::SetWidth(int32_t) { throw EInvalidGraphicOperation(sGIFCannotResize); }

void TGIFImage::SetHeight(int32_t) { throw EInvalidGraphicOperation(sGIFCannotResize); }

void TGIFImage::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Changed();
}

void TGIFImage::SetModified(bool Value) {
    // Setting true calls the handler even if the image is already modified; clearing the flag is
    // silent.
    if (Value)
        Changed();
    else
        FModified = false;
}

void TGIFImage::Changed() {
    // The flag is set first, so a handler sees Modified as true and may clear it itself.
    FModified = true;
    if (OnChange) OnChange(*this);
}

void TGIFImage::ReportProgress(TProgressStage Stage, uint8_t Percent, const std::string& Message) {
    if (OnProgress) OnProgress(Stage, Percent, Message);
}

}  // namespace kadrograf
