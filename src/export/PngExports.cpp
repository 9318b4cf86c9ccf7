#include "export/PngExports.h"

#include <algorithm>
#include <functional>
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

// A whole picture (a MOS of either generation): true colour palettised when it holds at
// most 256 colours, since a MOS's tiles repeat a few palettes' colours exactly.
void SavePicturePng(const TPngImage& Picture, const std::string& FileName) {
    if (std::optional<TPngImage> few = PalettisedIfFewColours(Picture))
        SavePng(*few, FileName);
    else if (Picture.Layout == TPngLayout::RGB)
        SavePng(Picture, FileName, {.Filter = TPngFilter::None});
    else
        SavePng(Picture, FileName);
}

// Cycle Cycle of Image to an animated PNG under Settings, each frame's whole canvas made
// by Canvas when its turn comes; what both generations share. Everything that can be
// refused is, before anything is written.
void SaveCycleAPNG(const TBAMImage& Image, int Cycle, const TExportSettings& Settings, const std::string& FileName,
                   const TFrameProgress& OnFrame, const std::function<TPngImage(int Position)>& Canvas) {
    const auto count = int(CycleFrameList(Image, Cycle).size());
    if (count == 0) throw EInvalidGraphicOperation(sNoCycleFrames);
    const TBAMCycle& cycle = Image.Cycles[size_t(Cycle)];
    if (cycle.Width == 0 || cycle.Height == 0) throw EInvalidGraphicOperation(sNoPicture);
    // The renderers check this too, but only for frames that have pixels.
    if (uint64_t(cycle.Width) * cycle.Height > MaxBAMPixels)
        throw EOutOfMemory("A BAM cycle canvas of " + std::to_string(cycle.Width) + " x " +
                           std::to_string(cycle.Height) + " pixels is too large");

    const TApngDelay delay{1, uint16_t(EffectiveFramesPerSecond(Settings))};
    const uint32_t plays = Settings.Loop != 0 ? 0 : 1;
    WriteFileAtomic(FileName, [&](TStream& Stream) {
        TApngWriter apng(Stream, uint32_t(count), plays, ApngOptions);
        for (int i = 0; i < count; ++i) {
            if (OnFrame) OnFrame(i, count);
            apng.AddFrame(Canvas(i), delay);
        }
        apng.Finish();
    });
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

TPngImage BlankPngImage(uint32_t Width, uint32_t Height, const TBAMImage& Image, const TBAMColours& Colours) {
    TPngImage blank = MakePngImage(Width, Height, TPngLayout::Indexed);
    std::fill(blank.Pixels.begin(), blank.Pixels.end(), Image.RleIndex);
    blank.Palette = Colours.Palette;
    blank.TransparentIndex = Colours.TransparentIndex;
    return blank;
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
    SavePicturePng(picture, FileName);
}

void ExportPicturePNG(const TBitmap& Picture, const std::string& FileName) {
    SavePicturePng(PngImageOf(Picture), FileName);
}

void ExportCycleAPNG(const TBAMSource& Source, int Cycle, const TExportSettings& Settings, const std::string& FileName,
                     const TFrameProgress& OnFrame) {
    const TBAMImage& image = Source.Image;
    const TBAMColours colours = BAMColours(image, Settings);
    SaveCycleAPNG(image, Cycle, Settings, FileName, OnFrame, [&](int Position) {
        TPngImage canvas = IndexedCanvas(Source, Cycle, Position, colours);
        if (!canvas.Empty()) return canvas;
        const TBAMCycle& cycle = image.Cycles[size_t(Cycle)];
        return BlankPngImage(cycle.Width, cycle.Height, image, colours);
    });
}

// ---- second generation ----

TPngImage V2PngImage(const TBitmap& Picture, const TExportSettings& Settings) {
    return PngImageOf(Settings.Transparent != 0 ? Picture : Flattened(Picture, V2ExportBackground(Settings)));
}

TPngImage V2BlankPngImage(uint32_t Width, uint32_t Height, const TExportSettings& Settings) {
    if (Settings.Transparent != 0) {
        TPngImage clear = MakePngImage(Width, Height, TPngLayout::RGBA);
        std::fill(clear.Pixels.begin(), clear.Pixels.end(), uint8_t(0));
        return clear;
    }
    const TColor background = V2ExportBackground(Settings);
    const uint8_t rgb[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
    TPngImage flat = MakePngImage(Width, Height, TPngLayout::RGB);
    for (size_t i = 0; i < flat.Pixels.size(); ++i) flat.Pixels[i] = rgb[i % 3];
    return flat;
}

void ExportV2FramePNG(const TBAMV2Source& Source, int Cycle, int Position, const TExportSettings& Settings,
                      const std::string& FileName) {
    SavePng(V2PngImage(RenderV2Frame(Source, Cycle, Position), Settings), FileName);
}

void ExportV2CycleAPNG(const TBAMV2Source& Source, int Cycle, const TExportSettings& Settings,
                       const std::string& FileName, const TFrameProgress& OnFrame) {
    const TBAMImage& image = Source.Image.Tables;
    SaveCycleAPNG(image, Cycle, Settings, FileName, OnFrame, [&](int Position) {
        const TBitmap rgba = RenderV2Frame(Source, Cycle, Position);
        if (!rgba.Empty()) return V2PngImage(rgba, Settings);
        const TBAMCycle& cycle = image.Cycles[size_t(Cycle)];
        return V2BlankPngImage(cycle.Width, cycle.Height, Settings);
    });
}

}  // namespace kadrograf
