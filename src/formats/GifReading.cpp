#include "formats/GifReading.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

const std::string GifWhat = "Cannot read the GIF";

// The most pixels decoded from all frames together: as many as the composed frames may
// hold (MaxAnimationPixels), which frames inside the screen never pass. A frame's rows
// below the screen are passed over undecoded, but the pixels of a row beside the screen,
// and the rows an interlaced frame holds before its last on-screen one, must be decoded.
constexpr uint64_t MaxGifDecodedPixels = MaxAnimationPixels;

[[noreturn]] void Refuse(const std::string& Why) { throw EFormatError(GifWhat + ": " + Why); }

// What giflib reads from: the file in memory.
struct TGifSource {
    std::span<const uint8_t> Bytes;
    size_t At = 0;
};

int ReadGifBytes(GifFileType* Gif, GifByteType* Buffer, int Length) {
    auto* source = static_cast<TGifSource*>(Gif->UserData);
    const size_t count = std::min(size_t(std::max(Length, 0)), source->Bytes.size() - source->At);
    std::memcpy(Buffer, source->Bytes.data() + source->At, count);
    source->At += count;
    return int(count);
}

struct TGifClose {
    void operator()(GifFileType* Gif) const {
        int ignored = 0;
        DGifCloseFile(Gif, &ignored);
    }
};
using TGifFile = std::unique_ptr<GifFileType, TGifClose>;

// giflib's text for its error code; it has none for codes it does not know.
std::string GifFault(int Error) {
    const char* text = GifErrorString(Error);
    return text ? text : "giflib error " + std::to_string(Error);
}

void Check(int Result, const GifFileType* Gif, const std::string& Where) {
    if (Result != GIF_OK) Refuse(GifFault(Gif->Error) + Where);
}

// One frame as the file gives it: its part of the screen (cut at the screen's edges) in
// the indexes of its colour table, with that table and its transparent index.
struct TGifFrame {
    TPngImage Part;
    TFramePlacement Where;
};

std::vector<TRGBQuad> PaletteOf(const ColorMapObject& Table) {
    std::vector<TRGBQuad> palette;
    for (int i = 0; i < Table.ColorCount; ++i)
        palette.push_back({Table.Colors[i].Blue, Table.Colors[i].Green, Table.Colors[i].Red, 0});
    return palette;
}

TDispose DisposeOf(int Mode) {
    switch (Mode) {
        case DISPOSE_BACKGROUND: return TDispose::Background;
        case DISPOSE_PREVIOUS: return TDispose::Previous;
        default: return TDispose::None;  // unspecified, do not dispose, and the undefined 4 to 7
    }
}

// Passes over the rest of the image data undecoded, up to its terminator.
void PassOver(GifFileType* Gif, const std::string& Where) {
    GifByteType* block = nullptr;
    do Check(DGifGetCodeNext(Gif, &block), Gif, Where);
    while (block);
}

// The image record giflib has just read the descriptor of: its rows decoded (in the
// order of the four passes when interlaced) up to the last that lies on the screen, the
// part inside the screen kept, the rest of its data passed over. Decoded counts the
// pixels decoded in the frames so far.
TGifFrame ReadFrame(GifFileType* Gif, const GraphicsControlBlock& Control, size_t Number, uint64_t& Decoded) {
    const std::string where = " in frame " + std::to_string(Number);
    const GifImageDesc& desc = Gif->Image;
    const ColorMapObject* table = desc.ColorMap ? desc.ColorMap : Gif->SColorMap;
    if (!table) Refuse("frame " + std::to_string(Number) + " has no colour table");
    const auto screenWidth = uint32_t(Gif->SWidth), screenHeight = uint32_t(Gif->SHeight);
    const auto left = uint32_t(desc.Left), top = uint32_t(desc.Top);
    const auto width = uint32_t(desc.Width), height = uint32_t(desc.Height);

    TGifFrame frame;
    frame.Where.Left = std::min(left, screenWidth);
    frame.Where.Top = std::min(top, screenHeight);
    frame.Where.Width = std::min(left + width, screenWidth) - frame.Where.Left;
    frame.Where.Height = std::min(top + height, screenHeight) - frame.Where.Top;
    frame.Where.Blend = TBlend::Over;
    frame.Where.Dispose = DisposeOf(Control.DisposalMode);
    frame.Where.DelayMs = uint32_t(Control.DelayTime) * 10;
    frame.Part = MakePngImage(frame.Where.Width, frame.Where.Height, TPngLayout::Indexed);
    frame.Part.Palette = PaletteOf(*table);
    if (Control.TransparentColor >= 0 && Control.TransparentColor < table->ColorCount)
        frame.Part.TransparentIndex = uint8_t(Control.TransparentColor);

    // Rows on the screen still to decode: the frame's first Where.Height rows.
    uint32_t toShow = frame.Where.Width == 0 ? 0 : frame.Where.Height;
    uint32_t rows = 0;  // decoded
    std::vector<GifPixelType> row(width);
    static constexpr uint32_t passStart[4] = {0, 4, 2, 1}, passStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes && toShow != 0; ++pass) {
        const uint32_t start = desc.Interlace ? passStart[pass] : 0, step = desc.Interlace ? passStep[pass] : 1;
        for (uint32_t y = start; y < height && toShow != 0; y += step) {
            if (Decoded + width > MaxGifDecodedPixels)
                Refuse("frame " + std::to_string(Number) +
                       " reaches so far past the screen that decoding it passes the " +
                       std::to_string(MaxGifDecodedPixels) + " pixels all frames together may take");
            Decoded += width;
            ++rows;
            Check(DGifGetLine(Gif, row.data(), int(width)), Gif, where);
            for (const GifPixelType pixel : row)
                if (pixel >= table->ColorCount)
                    Refuse("frame " + std::to_string(Number) + " has pixel value " + std::to_string(pixel) +
                           " outside its colour table of " + std::to_string(table->ColorCount) + " entries");
            if (y >= frame.Where.Height) continue;
            std::memcpy(frame.Part.Row(y), row.data() + (frame.Where.Left - left), frame.Where.Width);
            --toShow;
        }
    }
    // After the last row of an image, giflib itself reads on to the terminator.
    if (width == 0 || rows != height) PassOver(Gif, where);
    return frame;
}

// The frames' records in file order, each with the graphic control block before it.
std::vector<TGifFrame> ReadFrames(GifFileType* Gif) {
    std::vector<TGifFrame> frames;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    uint64_t decoded = 0;  // pixels, in all frames so far
    for (GifRecordType type = UNDEFINED_RECORD_TYPE; type != TERMINATE_RECORD_TYPE;) {
        Check(DGifGetRecordType(Gif, &type), Gif, " after frame " + std::to_string(frames.size()));
        if (type == IMAGE_DESC_RECORD_TYPE) {
            RequireAnimation("A GIF", frames.size() + 1, uint32_t(Gif->SWidth), uint32_t(Gif->SHeight));
            Check(DGifGetImageDesc(Gif), Gif, " in frame " + std::to_string(frames.size()));
            frames.push_back(ReadFrame(Gif, control, frames.size(), decoded));
            control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            Check(DGifGetExtension(Gif, &code, &block), Gif, "");
            if (code == GRAPHICS_EXT_FUNC_CODE && block) {
                if (block[0] != 4)
                    Refuse("the graphic control block before frame " + std::to_string(frames.size()) + " has " +
                           std::to_string(block[0]) + " bytes, not 4");
                DGifExtensionToGCB(block[0], block + 1, &control);
            }
            while (block) Check(DGifGetExtensionNext(Gif, &block), Gif, "");
        }
    }
    if (frames.empty()) Refuse("it holds no frame");
    return frames;
}

// Whether the frames can be handed out Indexed in the global colour table, and with
// which transparent index.
bool SharePalette(const GifFileType* Gif, const std::vector<TGifFrame>& Frames, std::optional<uint8_t>& Transparent) {
    if (!Gif->SColorMap) return false;
    const std::vector<TRGBQuad> global = PaletteOf(*Gif->SColorMap);
    for (const TGifFrame& frame : Frames) {
        if (frame.Part.Palette != global) return false;
        if (!frame.Part.TransparentIndex) continue;
        if (Transparent && Transparent != frame.Part.TransparentIndex) return false;
        Transparent = frame.Part.TransparentIndex;
    }
    // A frame without transparency must not draw the transparent entry's colour.
    if (Transparent)
        for (const TGifFrame& frame : Frames)
            if (!frame.Part.TransparentIndex &&
                std::find(frame.Part.Pixels.begin(), frame.Part.Pixels.end(), *Transparent) != frame.Part.Pixels.end())
                return false;
    return true;
}

}  // namespace

std::vector<TPictureFrame> ReadGif(std::span<const uint8_t> Gif, uint64_t MaxPixels) {
    TGifSource source{Gif};
    int error = 0;
    const TGifFile file(DGifOpen(&source, ReadGifBytes, &error));
    if (!file) Refuse(GifFault(error));
    const auto width = uint32_t(file->SWidth), height = uint32_t(file->SHeight);
    if (width == 0 || height == 0)
        Refuse("its screen is " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    RequirePicture("A GIF", width, height, MaxPixels);
    RequireAnimation("A GIF", 1, width, height);
    std::vector<TGifFrame> frames = ReadFrames(file.get());

    std::vector<TFramePlacement> placements;
    for (const TGifFrame& frame : frames) placements.push_back(frame.Where);
    std::optional<uint8_t> transparent;
    const bool indexed =
        SharePalette(file.get(), frames, transparent) && (transparent || !MayShowCleared(placements, width, height));
    TPngImage like;
    like.Layout = indexed ? TPngLayout::Indexed : TPngLayout::RGBA;
    if (indexed) {
        like.Palette = PaletteOf(*file->SColorMap);
        like.TransparentIndex = transparent;
    }
    TFrameComposer composer(width, height, like);
    for (TGifFrame& frame : frames) {
        composer.Add(indexed ? frame.Part : RgbaOfIndexed(frame.Part), frame.Where);
        frame.Part = {};  // composed: its memory goes back before the next frame's canvas is kept
    }
    return composer.TakeFrames();
}

}  // namespace kadrograf
