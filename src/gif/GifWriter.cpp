// The GIF stream writer: lays a TGIFImage out as a GIF87a/GIF89a file, block by block,
// in a memory buffer that goes to the destination in one write.
#include "gif/GifWriter.h"

#include <algorithm>
#include <string>

#include "gif/GifEncode.h"
#include "gif/GifImage.h"
#include "gif/SubBlocks.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

constexpr uint8_t ExtensionIntroducer = 0x21;
constexpr uint8_t ImageSeparator = 0x2C;
constexpr uint8_t Trailer = 0x3B;
constexpr uint8_t LabelOf[] = {0xF9, 0x01, 0xFF, 0xFE};  // by TExtensionKind

void PutByte(TStream& Out, uint8_t Value) { Out.WriteBuffer(&Value, 1); }

void PutUInt16(TStream& Out, uint32_t Value) {
    // Low byte first, as GIF stores its numbers: 300 is written as 2C 01.
    const uint8_t bytes[2] = {uint8_t(Value), uint8_t(Value >> 8)};
    Out.WriteBuffer(bytes, 2);
}

// Each line as one sub-block of at most 255 bytes (an empty line gives none), then
// the terminator.
void PutSubBlocks(TStream& Out, const TStringList& Lines) {
    for (const std::string& line : Lines) {
        const auto n = uint8_t(std::min<size_t>(line.size(), 255));
        // A sub-block of length 0 would read as the terminator and end the block early, so empty
        // lines are skipped.
        if (n > 0) PutSubBlock(Out, reinterpret_cast<const uint8_t*>(line.data()), n);
    }
    PutBlockTerminator(Out);
}

// The count of 6 leaves out the literal's closing zero. Revisions 0 and 1 both give GIF87a.
void PutHeader(TStream& Out, uint8_t Revision) { Out.WriteBuffer(Revision == 2 ? "GIF89a" : "GIF87a", 6); }

void PutColorTable(TStream& Out, const TRGBTable& Table) {
    const size_t count = size_t(std::clamp(Table.Count, 0, int32_t(Table.Entries.size())));
    Out.WriteBuffer(Table.Entries.data(), count * sizeof(TRGBTriple));
}

// The logical screen descriptor, for the screen recomputed from the frames.
void PutScreenBlock(TStream& Out, TGIFImage& Image) {
    // The recount has to come before LogicalWidth and LogicalHeight are read below.
    Image.UpdateLogicalSize();
    const TGIFData& data = *Image.SharedData;
    const TRGBTable& global = data.GlobalTable;
    uint8_t packed = 0;
    // With 256 colours and GlobalBits 8 this gives 0x80 + 7 * 16 + 7 = 0xF7. BitsForCount raises
    // for a count that is not a power of 2 from 2 to 256. Without a table the byte stays 0.
    if (global.Count > 0)  // table present, colour resolution, table size
        packed = uint8_t(0x80 + (BitsForCount(global.Count) - 1) * 16 + (data.GlobalBits - 1));
    PutUInt16(Out, Image.LogicalWidth);
    PutUInt16(Out, Image.LogicalHeight);
    PutByte(Out, packed);
    PutByte(Out, uint8_t(std::max(IndexOfColor(global, Image.BackdropColor), 0)));  // background index
    PutByte(Out, data.AspectByte);
}

// The NETSCAPE2.0 application extension.
void PutLoopingBlock(TStream& Out, uint16_t LoopCount) {
    PutByte(Out, ExtensionIntroducer);
    PutByte(Out, LabelOf[ekApplication]);
    PutByte(Out, 11);
    Out.WriteBuffer("NETSCAPE2.0", 11);
    // The string is built from a list of characters, so a zero byte in the count does not cut it
    // short. A count of 1000 (0x03E8) gives the data bytes 01 E8 03.
    PutSubBlocks(Out, {std::string{char(1), char(LoopCount & 0xFF), char(LoopCount >> 8)}});
}

void PutExtensions(TStream& Out, const TExtensionList& List) {
    // A named empty list lets the reference below bind without a copy; an extension without lines
    // then writes just the terminator.
    static const TStringList noLines;
    for (const auto& extension : List) {
        PutByte(Out, ExtensionIntroducer);
        PutByte(Out, LabelOf[extension->BlockKind]);
        const TStringList& lines = extension->Lines ? *extension->Lines : noLines;
        switch (extension->BlockKind) {
            // These 6 bytes already end with the block's terminator, so no sub-blocks follow. The
            // plain text and application cases write a size byte plus 12 or 11 fixed bytes, and
            // PutSubBlocks closes them.
            case ekGraphicControl: Out.WriteBuffer(extension->BlockBytes.data(), 6); break;
            case ekPlainText:
                Out.WriteBuffer(extension->BlockBytes.data(), 13);
                PutSubBlocks(Out, lines);
                break;
            case ekApplication:
                Out.WriteBuffer(extension->BlockBytes.data(), 12);
                PutSubBlocks(Out, lines);
                break;
            case ekComment: PutSubBlocks(Out, lines); break;
        }
    }
}

void PutDescriptor(TStream& Out, TGIFFrame& Frame) {
    TGIFItem& item = *Frame.EncodedItem;
    uint8_t packed = Frame.InterlaceRows ? 0x40 : 0x00;
    if (Frame.HasLocalTable) {
        // The size field holds the bits less one: 16 colours need 4 bits, so packed becomes 0x83,
        // or 0xC3 with interlacing.
        item.ItemBits = TableBits(item.LocalTable.Count);
        packed |= uint8_t(0x80 | ((item.ItemBits - 1) & 0x07));
    }
    PutUInt16(Out, uint32_t(Frame.FrameLeft));
    PutUInt16(Out, uint32_t(Frame.FrameTop));
    // The encoded size is used because the LZW data covers exactly that many pixels and the bitmap
    // may already be gone.
    PutUInt16(Out, uint32_t(item.EncodedWidth));
    PutUInt16(Out, uint32_t(item.EncodedHeight));
    PutByte(Out, packed);
}

void PutLocalTable(TStream& Out, const TGIFFrame& Frame) {
    // PutDescriptor tests the same flag, so a table is written exactly when the descriptor
    // announces one.
    if (Frame.HasLocalTable) PutColorTable(Out, Frame.EncodedItem->LocalTable);
}

void PutImageData(TStream& Out, const TGIFFrame& Frame) {
    // LzwData must exist by now; the EncodeAll call in WriteGIFStream provides it.
    const TMemoryStream& data = *Frame.EncodedItem->LzwData;
    Out.WriteBuffer(data.Memory(), size_t(data.Size()));
}

}  // namespace

uint8_t BitsForCount(int32_t Count) {
    const auto count = uint16_t(Count);
    // 16 returns 4. Counts of 0 and 1 match no power in the loop and raise.
    for (uint8_t k = 1; k <= 8; ++k)
        if (count == 1u << k) return k;
    throw EInvalidGraphicOperation(sGIFWrongColorCount);
}

void TGIFImage::WriteGIFStream(TStream& Stream, bool SizePrefix) {
    if (FrameTotal() == 0) throw EInvalidGraphicOperation(sGIFNoData);
    EncodeAll(false);  // every frame now has data

    // Everything is collected here first, so an error while the blocks are built leaves Stream
    // untouched, and the length is known before the prefix is written.
    TMemoryStream buffer;
    const TStringList& comment = SharedData->ImageComment;
    // Comment extensions belong to GIF89a, and the signature is the first thing written, so the
    // revision must be settled before PutHeader.
    if (!comment.empty()) Revision = 2;
    PutHeader(buffer, Revision);
    PutScreenBlock(buffer, *this);
    PutColorTable(buffer, SharedData->GlobalTable);
    // The loop block stands after the global table and before the first frame; a single frame gets
    // none, even when Looped is set.
    if (Looped() && FrameTotal() > 1) PutLoopingBlock(buffer, LoopCount());
    for (const auto& frame : FFrameList) {
        // Extensions go ahead of the separator because a graphic control block applies to the
        // image that follows it.
        PutExtensions(buffer, frame->ExtensionList);
        PutByte(buffer, ImageSeparator);
        PutDescriptor(buffer, *frame);
        PutLocalTable(buffer, *frame);
        PutImageData(buffer, *frame);
    }
    if (!comment.empty()) {
        PutByte(buffer, ExtensionIntroducer);
        PutByte(buffer, LabelOf[ekComment]);
        PutSubBlocks(buffer, comment);
    }
    PutByte(buffer, Trailer);

    const auto size = size_t(buffer.Size());
    if (SizePrefix) {
        // The prefix counts the GIF bytes without its own four: 1000 bytes give E8 03 00 00.
        const uint8_t prefix[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
        Stream.WriteBuffer(prefix, 4);
    }
    Stream.WriteBuffer(buffer.Memory(), size);
}

void TGIFImage::SaveFile(const std::string& FileName) {
    // Encoding and layout happen inside the callback, so their errors are raised while the file is
    // being written.
    WriteFileAtomic(FileName, [this](TStream& Stream) { SaveStream(Stream); });
}

}  // namespace kadrograf
