// GIF encoding: build one to three frames of an arbitrary 1-, 4- or 8-bit picture from
// the input, encode and write them, decode the file with giflib and compare sizes,
// colour tables, every pixel's index, delay, disposal and transparent index.
//
// Input: byte 0 picks the depth (mod 3: 1, 4, 8 bits), the frame count (1 + bits 2-3
// mod 3) and transparency (bit 4); bytes 1 and 2 are width - 1 and height - 1; then
// 3 bytes (red, green, blue) per palette entry; then the pixel indexes, taken modulo
// the palette size and repeated as long as needed (frame k starts k bytes further on).
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "Targets.h"
#include "gif/GifEncode.h"
#include "gif/GifImage.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

namespace {

struct TPlan {
    TPixelFormat Depth = pf8bit;
    int Colors = 256;
    int Frames = 1;
    bool Transparent = false;
    int Width = 1;
    int Height = 1;
    std::vector<TRGBQuad> Palette;
    std::vector<uint8_t> Pixels;  // the input's pixel bytes, before the modulo
};

TPlan PlanOf(const uint8_t* Data, size_t Size) {
    auto byte = [&](size_t i) { return i < Size ? Data[i] : uint8_t(0); };
    TPlan plan;
    const int mode = byte(0) % 3;
    plan.Depth = mode == 0 ? pf1bit : mode == 1 ? pf4bit : pf8bit;
    plan.Colors = mode == 0 ? 2 : mode == 1 ? 16 : 256;
    plan.Frames = 1 + (byte(0) >> 2 & 3) % 3;
    plan.Transparent = (byte(0) >> 4 & 1) != 0;
    plan.Width = 1 + byte(1);
    plan.Height = 1 + byte(2);
    size_t at = 3;
    for (int i = 0; i < plan.Colors; ++i, at += 3) plan.Palette.push_back({byte(at + 2), byte(at + 1), byte(at), 0});
    if (at < Size) plan.Pixels.assign(Data + at, Data + Size);
    return plan;
}

uint8_t IndexAt(const TPlan& Plan, size_t Frame, size_t Pixel) {
    if (Plan.Pixels.empty()) return 0;
    return uint8_t(Plan.Pixels[(Frame + Pixel) % Plan.Pixels.size()] % Plan.Colors);
}

TBitmap FrameBitmap(const TPlan& Plan, size_t Frame) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(Plan.Depth);
    bitmap.SetSize(Plan.Width, Plan.Height);
    bitmap.SetPalette(Plan.Palette);
    for (int y = 0; y < Plan.Height; ++y)
        for (int x = 0; x < Plan.Width; ++x) bitmap.ScanLine(y)[x] = IndexAt(Plan, Frame, size_t(y) * Plan.Width + x);
    return bitmap;
}

// The colour a frame makes transparent: that of its first pixel.
TColor TransparentColorOf(const TPlan& Plan, size_t Frame) { return QuadToColor(Plan.Palette[IndexAt(Plan, Frame, 0)]); }

struct TReader {
    const std::vector<uint8_t>& Bytes;
    size_t At = 0;
};

int ReadGif(GifFileType* File, GifByteType* Buffer, int Count) {
    auto* reader = static_cast<TReader*>(File->UserData);
    const size_t n = std::min(size_t(Count), reader->Bytes.size() - reader->At);
    std::memcpy(Buffer, reader->Bytes.data() + reader->At, n);
    reader->At += n;
    return int(n);
}

void CheckDecoded(const TPlan& Plan, const std::vector<uint8_t>& Bytes) {
    TReader reader{Bytes};
    int error = 0;
    GifFileType* raw = DGifOpen(&reader, ReadGif, &error);
    Check(raw != nullptr, "giflib cannot open the file");
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(raw, [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    Check(DGifSlurp(gif.get()) == GIF_OK, "giflib cannot decode the file");
    Check(gif->SWidth == Plan.Width && gif->SHeight == Plan.Height, "logical screen");
    Check(gif->ImageCount == Plan.Frames, "frame count");
    for (int k = 0; k < Plan.Frames; ++k) {
        const SavedImage& image = gif->SavedImages[k];
        const GifImageDesc& d = image.ImageDesc;
        Check(d.Left == 0 && d.Top == 0 && d.Width == Plan.Width && d.Height == Plan.Height && !d.Interlace,
              "image descriptor");
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        Check(map != nullptr && map->ColorCount == Plan.Colors, "colour table size");
        for (int i = 0; i < Plan.Colors; ++i) {
            const GifColorType& c = map->Colors[i];
            const TRGBQuad& q = Plan.Palette[size_t(i)];
            Check(c.Red == q.Red && c.Green == q.Green && c.Blue == q.Blue, "colour table entry");
        }
        for (size_t p = 0; p < size_t(Plan.Width) * Plan.Height; ++p)
            Check(image.RasterBits[p] == IndexAt(Plan, size_t(k), p), "pixel index");

        GraphicsControlBlock gcb;
        Check(DGifSavedExtensionToGCB(gif.get(), k, &gcb) == GIF_OK, "graphic control block");
        Check(gcb.DelayTime == 10 && gcb.DisposalMode == DISPOSE_BACKGROUND, "delay or disposal");
        int transparent = -1;
        if (Plan.Transparent) {
            TRGBTable table;
            LoadColorTable(table, Plan.Palette.data(), Plan.Colors);
            transparent = IndexOfColor(table, TransparentColorOf(Plan, size_t(k)));
        }
        Check(gcb.TransparentColor == transparent, "transparent index");
    }
}

}  // namespace

void kadrograf::fuzz::FuzzGif(const uint8_t* Data, size_t Size) {
    const TPlan plan = PlanOf(Data, Size);
    TGIFImage gif;
    for (int k = 0; k < plan.Frames; ++k) {
        TGIFFrame& frame = gif.FrameAt(gif.AppendFrame(FrameBitmap(plan, size_t(k))));
        frame.SetDelayMs(100);
        frame.SetDisposalCode(2);
        if (plan.Transparent) frame.SetTransparentColor(TransparentColorOf(plan, size_t(k)));
    }
    gif.SetLooped(true);
    gif.EncodeFrames();
    TMemoryStream out;
    gif.SaveStream(out);
    CheckDecoded(plan, out.Bytes());
}
