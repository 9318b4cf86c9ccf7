#include "export/PngExports.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "export/ApngWriting.h"
#include "export/PngWriting.h"
#include "formats/MOS.h"
#include "formats/RenderBAM.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

// An animation is many pictures: its frames are compressed at level 2, not 6. On a
// 100-frame sprite cycle that took two thirds of level 6's time to compress, for a file
// 3% larger.
constexpr TPngOptions ApngOptions{.Level = 2};

// Frame Position of cycle Cycle on the cycle's canvas in palette indexes, in Colours;
// empty for a frame of zero size.
TPngImage IndexedCanvas(const TBAMSource& Source, int Cycle, int Position, const TBAMColours& Colours) {
    const std::vector<uint16_t>& frames = CycleFrameList(Source.Image, Cycle);
    if (Position < 0 || size_t(Position) >= frames.size())
        throw EListError("List index out of bounds (" + std::to_string(Position) + ")");
    TMemoryStream stream;
    RenderBAMFrameIndexes(Source.Image, Source.Stream, stream, frames[size_t(Position)], Cycle, Source.Offset);
    TPngImage canvas = PngImageOfBmp(stream);
    canvas.Palette = Colours.Palette;
    canvas.TransparentIndex = Colours.TransparentIndex;
    return canvas;
}

}  // namespace

const std::vector<uint16_t>& CycleFrameList(const TBAMImage& Image, int Cycle) {
    if (Cycle < 0 || size_t(Cycle) >= Image.CycleFrames.size())
        throw EListError("List index out of bounds (" + std::to_string(Cycle) + ")");
    return Image.CycleFrames[size_t(Cycle)];
}

TBAMColours BAMColours(const TBAMImage& Image, const TExportSettings& Settings) {
    TBAMColours colours;
    colours.Palette.assign(std::begin(Image.Palette), std::end(Image.Palette));
    const bool transparent = Settings.Transparent != 0;
    const bool custom = !transparent && Settings.CustomBackground != 0;
    colours.Palette[Image.RleIndex] = ColorToQuad(custom ? Settings.BackgroundColor : Image.BackColor);
    if (transparent) colours.TransparentIndex = Image.RleIndex;
    return colours;
}

uint32_t FrameDurationMs(const TExportSettings& Settings) { return uint32_t(1000 / EffectiveFramesPerSecond(Settings)); }

void ExportFramePNG(const TBAMSource& Source, int Cycle, int Position, const TExportSettings& Settings,
                    const std::string& FileName) {
    SavePng(IndexedCanvas(Source, Cycle, Position, BAMColours(Source.Image, Settings)), FileName);
}

void ExportMOSPNG(TStream& Src, int32_t Offset, const std::string& FileName) {
    TPngImage picture;
    {
        TMemoryStream stream;
        AssembleMOS(Src, stream, Offset);
        picture = PngImageOfBmp(stream);
    }
    if (std::optional<TPngImage> few = PalettisedIfFewColours(picture))
        SavePng(*few, FileName);
    else
        SavePng(picture, FileName, {.Filter = TPngFilter::None});
}

void ExportCycleAPNG(const TBAMSource& Source, int Cycle, const TExportSettings& Settings, const std::string& FileName,
                     const TFrameProgress& OnFrame) {
    const TBAMImage& image = Source.Image;
    const auto count = int(CycleFrameList(image, Cycle).size());
    if (count == 0) throw EInvalidGraphicOperation(sNoCycleFrames);
    const TBAMCycle& cycle = image.Cycles[size_t(Cycle)];
    if (cycle.Width == 0 || cycle.Height == 0) throw EInvalidGraphicOperation(sNoPicture);
    // The renderer checks this too, but only for frames that have pixels.
    if (uint64_t(cycle.Width) * cycle.Height > MaxBAMPixels)
        throw EOutOfMemory("A BAM cycle canvas of " + std::to_string(cycle.Width) + " x " +
                           std::to_string(cycle.Height) + " pixels is too large");

    const TBAMColours colours = BAMColours(image, Settings);
    const TApngDelay delay{1, uint16_t(EffectiveFramesPerSecond(Settings))};
    const uint32_t plays = Settings.Loop != 0 ? 0 : 1;
    WriteFileAtomic(FileName, [&](TStream& Stream) {
        TApngWriter apng(Stream, uint32_t(count), plays, ApngOptions);
        for (int i = 0; i < count; ++i) {
            if (OnFrame) OnFrame(i, count);
            TPngImage canvas = IndexedCanvas(Source, Cycle, i, colours);
            if (canvas.Empty()) {
                canvas = MakePngImage(cycle.Width, cycle.Height, TPngLayout::Indexed);
                std::fill(canvas.Pixels.begin(), canvas.Pixels.end(), image.RleIndex);
                canvas.Palette = colours.Palette;
                canvas.TransparentIndex = colours.TransparentIndex;
            }
            apng.AddFrame(canvas, delay);
        }
        apng.Finish();
    });
}

}  // namespace kadrograf
