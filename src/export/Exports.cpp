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

// Renders one frame of the cycle onto its canvas filled with Fill and loads the result.
TBitmap RenderToBitmap(const TBAMSource& Source, int Cycle, int Position, TColor Fill) {
    TMemoryStream stream;
    RenderBAMFrame(Source.Image, Source.Stream, stream, FrameAtPosition(Source.Image, Cycle, Position), Cycle,
                   Source.Offset, Fill);
    TBitmap picture;
    picture.LoadFromStream(stream);  // an empty stream (a zero-sized frame) gives an empty bitmap
    return picture;
}

// The frame drawn in palette indexes on a canvas of the BAM's own palette, filled with
// RleIndex: nothing is matched or reduced, so every colour stays exact.
TBitmap RenderIndexed(const TBAMSource& Source, int Cycle, int Position) {
    const TBAMImage& image = Source.Image;
    const uint16_t index = FrameAtPosition(image, Cycle, Position);
    const TBAMCycle& cycle = image.Cycles.at(size_t(Cycle));
    const TBAMFrame& frame = image.Frames.at(index);
    TMemoryStream work;
    TBitmap picture;
    if (!DecodeBAMFrame(image, Source.Stream, work, index, Source.Offset, picture)) return {};

    TBitmap canvas;
    canvas.SetPixelFormat(pf8bit);
    canvas.SetSize(cycle.Width, cycle.Height);
    canvas.SetPalette(std::vector<TRGBQuad>(std::begin(image.Palette), std::end(image.Palette)));
    for (int y = 0; y < canvas.Height(); ++y) std::fill_n(canvas.ScanLine(y), canvas.Width(), image.RleIndex);
    canvas.CopyRect(cycle.MaxCenterX - frame.CenterX, cycle.MaxCenterY - frame.CenterY, picture,
                    {0, 0, picture.Width(), picture.Height()});
    return canvas;
}

}  // namespace

void SetBackgroundEntry(TBAMImage& Image, TColor Color) { Image.Palette[Image.RleIndex] = ColorToQuad(Color); }

TBitmap RenderShownFrame(const TBAMSource& Source, int Cycle, int Position) {
    SetBackgroundEntry(Source.Image, Source.Image.BackColor);
    return RenderToBitmap(Source, Cycle, Position, Source.Image.BackColor);
}

void ExportBitmap(const TBitmap& Picture, std::optional<TPixelFormat> Depth, const std::string& FileName) {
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
    if (custom) SetBackgroundEntry(image, Settings.BackgroundColor);
    const TColor background = custom ? Settings.BackgroundColor : image.BackColor;
    const auto delay = uint16_t(1000 / EffectiveFramesPerSecond(Settings));

    TGIFImage gif;
    TBitmap work;
    for (int i = 0; i < count; ++i) {
        if (OnFrame) OnFrame(i, count);
        if (Colors == TGifColors::Halftone) {
            work = RenderToBitmap(Source, Cycle, i, background);
            work.SetPixelFormat(pf8bit);
        } else {
            work = RenderIndexed(Source, Cycle, i);
        }
        TGIFFrame& frame = gif.FrameAt(gif.AppendFrame(work));
        frame.SetDelayMs(delay);
        if (transparent) frame.SetTransparentColor(image.BackColor);
        frame.SetDisposalCode(2);
    }
    gif.SetLooped(Settings.Loop != 0);
    gif.SetLoopCount(0);
    gif.EncodeFrames();
    gif.SaveFile(FileName);
}

}  // namespace kadrograf
