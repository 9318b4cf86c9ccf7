// Frame encoding: a frame's bitmap becomes a colour table, LZW data and a graphic
// control block. Everything is taken from the bytes of the bitmap saved as a BMP.
#include "gif/GifEncode.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "gif/Lzw.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

// The colour table sits right after the 14-byte file header and 40-byte information
// header that TBitmap writes.
constexpr size_t BmpColorTableAt = 54;

template <typename T>
T FieldAt(std::span<const uint8_t> Bytes, size_t Offset) {
    T value;
    std::memcpy(&value, Bytes.data() + Offset, sizeof value);
    return value;
}

int32_t ColorCountFor(uint16_t BitsPerPixel) {
    switch (BitsPerPixel) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: throw EInvalidGraphicOperation(sGIFEncodeError);
    }
}

// 256 greys; each pixel becomes the grey of its luminance (ITU-R BT.601 weights).
TBitmap GreyLevels(const TBitmap& Source) {
    TBitmap grey;
    grey.SetPixelFormat(pf8bit);
    grey.SetSize(Source.Width(), Source.Height());
    std::vector<TRGBQuad> palette(256);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    grey.SetPalette(std::move(palette));
    for (int y = 0; y < Source.Height(); ++y) {
        const uint32_t* in = Source.ScanLine(y);  // 0xXXRRGGBB
        uint32_t* out = grey.ScanLine(y);
        for (int x = 0; x < Source.Width(); ++x) {
            const uint32_t r = (in[x] >> 16) & 0xFF, g = (in[x] >> 8) & 0xFF, b = in[x] & 0xFF;
            out[x] = (r * 299 + g * 587 + b * 114 + 500) / 1000;
        }
    }
    return grey;
}

// An 8-bit copy of a picture deeper than 8 bits: grey levels, or our halftone palette.
TBitmap Reduced8Bit(const TBitmap& Source, bool Grey) {
    if (Grey) return GreyLevels(Source);
    TBitmap reduced = Source;
    reduced.SetPixelFormat(pf8bit);
    return reduced;
}

}  // namespace

void LoadColorTable(TRGBTable& Table, const TRGBQuad* Quads, int32_t Count) {
    Table = TRGBTable{};
    Table.Count = std::clamp(Count, 0, int32_t(Table.Entries.size()));
    for (int32_t i = 0; i < Table.Count; ++i) Table.Entries[size_t(i)] = {Quads[i].Red, Quads[i].Green, Quads[i].Blue};
}

int32_t IndexOfColor(const TRGBTable& Table, TColor Color) {
    if (Color == clNone) return -1;
    const int32_t count = std::clamp(Table.Count, 0, int32_t(Table.Entries.size()));
    for (int32_t i = 0; i < count; ++i) {
        const TRGBTriple& e = Table.Entries[size_t(i)];
        if (RGB(e.Red, e.Green, e.Blue) == Color) return i;
    }
    return -1;
}

void TGIFImage::EncodeAll(bool RefreshBitmaps) {
    const int32_t total = FrameTotal();
    for (int32_t i = 0; i < total; ++i) {
        TGIFFrame& frame = FrameAt(i);
        if (!frame.EncodedItem->HasData()) {
            frame.EncodedItem->LzwData.reset();
            frame.EncodeFrame();
            // What decoding the new data would give back.
            if (RefreshBitmaps && !frame.FrameBitmap->IsPaletted())
                *frame.FrameBitmap = Reduced8Bit(*frame.FrameBitmap, frame.GrayReduced);
        }
        frame.SyncControlBlock();
    }
}

void TGIFFrame::EncodeFrame() {
    if (!FrameBitmap || FrameBitmap->Empty()) throw EInvalidGraphicOperation(sGIFNoData);
    TMemoryStream bmp;
    if (FrameBitmap->IsPaletted())
        FrameBitmap->SaveToStream(bmp);
    else
        Reduced8Bit(*FrameBitmap, GrayReduced).SaveToStream(bmp);
    EncodeBitmapStream(bmp);
}

void TGIFFrame::EncodeBitmapStream(const TMemoryStream& BMP) {
    const std::span<const uint8_t> bytes = BMP.View();
    if (bytes.size() < BmpColorTableAt) throw EInvalidGraphicOperation(sGIFEncodeError);
    const uint64_t pixelsAt = FieldAt<uint32_t>(bytes, 10);
    TPictureHeader header;
    header.Width = FieldAt<int32_t>(bytes, 18);
    header.Height = FieldAt<int32_t>(bytes, 22);
    header.BitsPerPixel = FieldAt<uint16_t>(bytes, 28);
    const int32_t colorCount = ColorCountFor(header.BitsPerPixel);
    // Rows are read bottom-up only, and all of them must lie within the bytes.
    const uint64_t rowBytes = PixelRowStride(uint64_t(std::max(header.Width, 0)), header.BitsPerPixel);
    if (header.Width < 0 || header.Height < 0 || pixelsAt > bytes.size() ||
        rowBytes * uint64_t(header.Height) > bytes.size() - pixelsAt)
        throw EInvalidGraphicOperation(sGIFEncodeError);

    InterlaceRows = false;
    // Entries the BMP does not hold stay black.
    std::array<TRGBQuad, 256> quads{};
    const size_t held = std::min(size_t(colorCount), (bytes.size() - BmpColorTableAt) / sizeof(TRGBQuad));
    std::memcpy(quads.data(), bytes.data() + BmpColorTableAt, held * sizeof(TRGBQuad));
    const std::shared_ptr<TGIFItem> item = EncodedItem;
    LoadColorTable(item->LocalTable, quads.data(), colorCount);
    if (item->LzwData)
        item->LzwData->SetSize(0);
    else
        item->LzwData = std::make_unique<TMemoryStream>();

    TProgressEvent progress;
    if (FParentImage)
        progress = [image = FParentImage](TProgressStage Stage, uint8_t Percent, const std::string& Message) {
            image->ReportProgress(Stage, Percent, Message);
        };
    try {
        CompressIndices(*item->LzwData, header, InterlaceRows, progress, bytes.data() + pixelsAt);
    } catch (const EAbort&) {
        ResetFrameData();
        throw;
    } catch (...) {
        // Partial data must not pass for an encoded frame at the next save.
        item->LzwData.reset();
        throw;
    }

    item->ItemBits = TableBits(item->LocalTable.Count);
    TGIFData* shared = FParentImage ? FParentImage->SharedData.get() : nullptr;
    if (shared && shared->GlobalTable.Count == 0) {
        shared->GlobalTable = item->LocalTable;
        shared->GlobalBits = item->ItemBits;
        HasLocalTable = false;
    } else {
        HasLocalTable = true;
    }
    item->EncodedWidth = header.Width;
    item->EncodedHeight = header.Height;
    if (FParentImage) FParentImage->GrowLogicalSize(int64_t(header.Width) + FrameLeft, int64_t(header.Height) + FrameTop);
}

void TGIFFrame::SyncControlBlock() {
    TExtension* block = LastExtensionOfType(ExtensionList, ekGraphicControl);
    if (!block && (FDelayMs > 0 || FTransparentColor != clNone || FDisposalCode != 0)) {
        block = ExtensionList.emplace_back(std::make_unique<TExtension>(ekGraphicControl)).get();
        block->BlockBytes[0] = 4;  // block size; packed byte and terminator stay 0
    }
    // A block once made is kept up to date, even when all three are back at defaults.
    if (block) {
        std::array<uint8_t, 13>& bytes = block->BlockBytes;
        const uint16_t delay = FDelayMs / 10;  // hundredths of a second, truncated
        bytes[2] = uint8_t(delay);
        bytes[3] = uint8_t(delay >> 8);
        const int32_t transparent = IndexOfColor(EncodedItem->LocalTable, FTransparentColor);
        if (transparent >= 0) {
            bytes[4] = uint8_t(transparent);
            bytes[1] |= 0x01;
        } else {
            bytes[1] &= uint8_t(~0x01);  // the index byte keeps its earlier value
        }
        // Disposal has three bits; higher bits of a larger code are dropped rather
        // than spilling into the reserved bits.
        bytes[1] = uint8_t((bytes[1] & ~0x1C) | ((FDisposalCode & 0x07) << 2));
    }
    std::erase_if(ExtensionList, [](const std::unique_ptr<TExtension>& e) {
        return e->BlockKind == ekComment && (!e->Lines || e->Lines->empty());
    });
    if (FParentImage && !ExtensionList.empty()) FParentImage->Revision = 2;
}

}  // namespace kadrograf
