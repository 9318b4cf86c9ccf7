#include "export/Exports.h"

#include <algorithm>
#include <string>

#include "formats/MOS.h"
#include "platform/Exceptions.h"
#include "formats/RenderBAM.h"
#include "gif/GifImage.h"

namespace kadrograf {

namespace {

const std::vector<uint16_t>& CycleList(const TBAMImage& Image, int Cycle) {
    if (Cycle < 0 || size_t(Cycle) >= Image.CycleFrames.size())
        throw EListError("List index out of bounds (" + std::to_string(Cycle) + ")");
    return Image.CycleFrames[size_t(Cycle)];
}

uint16_t FrameAtPosition(const TBAMImage& Image, int Cycle, int Position) {
    const std::vector<uint16_t>& frames = CycleList(Image, Cycle);
    if (Position < 0 || size_t(Position) >= frames.size())
        throw EListError("List index out of bounds (" + std::to_string(Position) + ")");
    return frames[size_t(Position)];
}

// A rendered canvas as a bitmap; an empty stream (a zero-sized frame) gives an empty one.
TBitmap Loaded(TMemoryStream& Stream) {
    TBitmap picture;
    picture.LoadFromStream(Stream);
    return picture;
}

// Renders one frame of the cycle onto its canvas filled with Fill.
TBitmap RenderToBitmap(const TBAMSource& Source, int Cycle, int Position, TColor Fill) {
    TMemoryStream stream;
    RenderBAMFrame(Source.Image, Source.Stream, stream, FrameAtPosition(Source.Image, Cycle, Position), Cycle,
                   Source.Offset, Fill);
    return Loaded(stream);
}

// The frame drawn in palette indexes on a canvas of the BAM's own palette, filled with
// RleIndex: nothing is matched or reduced, so every colour stays exact.
TBitmap RenderIndexed(const TBAMSource& Source, int Cycle, int Position) {
    TMemoryStream stream;
    RenderBAMFrameIndexes(Source.Image, Source.Stream, stream, FrameAtPosition(Source.Image, Cycle, Position), Cycle,
                          Source.Offset);
    return Loaded(stream);
}

// The frame encoder makes transparent the first palette entry of the transparent
// colour. When an entry before RleIndex has the background's colour, the two indexes
// trade places in the pixels: every colour stays, and only the background turns
// transparent, not the frame's own pixels of that colour.
void PutBackgroundFirst(TBitmap& Canvas, uint8_t RleIndex) {
    const std::vector<TRGBQuad>& palette = Canvas.Palette();
    const TColor background = QuadToColor(palette[RleIndex]);
    const auto first = uint32_t(std::find_if(palette.begin(), palette.end(),
                                             [background](TRGBQuad q) { return QuadToColor(q) == background; }) -
                                palette.begin());
    if (first == RleIndex) return;
    for (int y = 0; y < Canvas.Height(); ++y) {
        uint32_t* row = Canvas.ScanLine(y);
        for (int x = 0; x < Canvas.Width(); ++x) {
            if (row[x] == RleIndex)
                row[x] = first;
            else if (row[x] == first)
                row[x] = RleIndex;
        }
    }
}

}  // namespace

void SetBackgroundEntry(TBAMImage& Image, TColor Color) { Image.Palette[Image.RleIndex] = ColorToQuad(Color); }

TBitmap RenderShownFrame(const TBAMSource& Source, int Cycle, int Position) {
    SetBackgroundEntry(Source.Image, Source.Image.BackColor);
    return RenderToBitmap(Source, Cycle, Position, Source.Image.BackColor);
}

void ExportBitmap(const TBitmap& Picture, std::optional<TPixelFormat> Depth, const std::string& FileName) {
    // An empty bitmap saves as no bytes at all, which is no BMP file.
    if (Picture.Empty()) throw EInvalidGraphicOperation(sNoPicture);
    TBitmap copy = Picture;
    if (Depth) copy.SetPixelFormat(*Depth);
    copy.SaveToFile(FileName);
}

void ExportFrameBMP(const TBAMSource& Source, int Cycle, int Position, TPixelFormat Depth,
                    const std::string& FileName) {
    ExportBitmap(RenderShownFrame(Source, Cycle, Position), Depth, FileName);
}

void ExportMOSBMP(TStream& Src, int32_t Offset, std::optional<TPixelFormat> Depth, const std::string& FileName) {
    TMemoryStream stream;
    AssembleMOS(Src, stream, Offset);
    TBitmap picture;
    picture.LoadFromStream(stream);
    ExportBitmap(picture, Depth, FileName);
}

void ExportCycleGIF(const TBAMSource& Source, int Cycle, const TExportSettings& Settings, const std::string& FileName,
                    TGifColors Colors, const TFrameProgress& OnFrame) {
    TBAMImage& image = Source.Image;
    const int count = int(CycleList(image, Cycle).size());
    if (count == 0) throw EInvalidGraphicOperation(sGIFNoData);

    const bool transparent = Settings.Transparent != 0;
    const bool custom = !transparent && Settings.CustomBackground != 0;
    const TColor background = custom ? Settings.BackgroundColor : image.BackColor;
    // Also without a custom colour: one left in the entry by an earlier export would
    // show in the frames' own background pixels.
    SetBackgroundEntry(image, background);
    SaveCycleGIF(
        count,
        [&](int Position) {
            TBitmap work;
            if (Colors == TGifColors::Halftone) {
                work = RenderToBitmap(Source, Cycle, Position, background);
                work.SetPixelFormat(pf8bit);
            } else {
                work = RenderIndexed(Source, Cycle, Position);
                if (transparent && !work.Empty()) PutBackgroundFirst(work, image.RleIndex);
            }
            return work;
        },
        transparent ? image.BackColor : clNone, Settings, FileName, OnFrame);
}

void SaveCycleGIF(int Count, const std::function<TBitmap(int Position)>& MakeFrame, TColor TransparentColor,
                  const TExportSettings& Settings, const std::string& FileName, const TFrameProgress& OnFrame) {
    const auto delay = uint16_t(1000 / EffectiveFramesPerSecond(Settings));
    TGIFImage gif;
    for (int i = 0; i < Count; ++i) {
        if (OnFrame) OnFrame(i, Count);
        TGIFFrame& frame = gif.FrameAt(gif.AppendFrame(MakeFrame(i)));
        frame.SetDelayMs(delay);
        if (TransparentColor != clNone) frame.SetTransparentColor(TransparentColor);
        frame.SetDisposalCode(2);
        // Encoded as it comes, in the order EncodeFrames would take, and its picture let
        // go: the export needs memory for one frame's picture, not the whole cycle's.
        frame.EncodeFrame();
        frame.FrameBitmap.reset();
    }
    gif.SetLooped(Settings.Loop != 0);
    gif.SetLoopCount(0);
    gif.EncodeFrames();
    gif.SaveFile(FileName);
}

}  // namespace kadrograf
