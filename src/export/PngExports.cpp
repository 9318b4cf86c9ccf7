#include "export/PngExports.h"

#include <string>

#include "export/ApngWriting.h"
#include "export/PngWriting.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

// An animation is many pictures: its frames are compressed at level 2, not 6. On a
// 100-frame sprite cycle that takes two thirds of level 6's time to compress, for a
// file 3% larger.
constexpr TPngOptions ApngOptions{.Level = 2};

}  // namespace

void ExportFramePNG(TSpriteSource& Source, int Cycle, int Position, const TExportSettings& Settings,
                    const std::string& FileName) {
    SavePng(Source.CanvasPicture(Cycle, Position, ExportBackdrop(Settings)), FileName);
}

void ExportMOSPNG(TPictureSource& Source, const std::string& FileName) {
    const TPngImage picture = Source.PngPicture();
    if (std::optional<TPngImage> few = PalettisedIfFewColours(picture))
        SavePng(*few, FileName);
    else if (picture.Layout == TPngLayout::RGB)
        SavePng(picture, FileName, {.Filter = TPngFilter::None});
    else
        SavePng(picture, FileName);
}

void ExportCycleAPNG(TSpriteSource& Source, int Cycle, const TExportSettings& Settings, const std::string& FileName,
                     const TFrameProgress& OnFrame) {
    const TSpriteCycle& cycle = Source.Tables().Cycle(Cycle);
    const auto count = uint32_t(cycle.Frames.size());
    if (count == 0) throw EInvalidGraphicOperation(sNoCycleFrames);
    if (cycle.Width == 0 || cycle.Height == 0) throw EInvalidGraphicOperation(sNoPicture);
    // The renderers check this too, but only for frames that have pixels.
    RequirePicture("A BAM cycle canvas", cycle.Width, cycle.Height, MaxBAMPixels);

    const TBackdrop backdrop = ExportBackdrop(Settings);
    const TApngDelay delay{1, uint16_t(EffectiveFramesPerSecond(Settings))};
    const uint32_t plays = Settings.Loop != 0 ? 0 : 1;
    WriteFileAtomic(FileName, [&](TStream& Stream) {
        TApngWriter apng(Stream, count, plays, ApngOptions);
        for (uint32_t i = 0; i < count; ++i) {
            if (OnFrame) OnFrame(int(i), int(count));
            TPngImage canvas = Source.CanvasPicture(Cycle, int(i), backdrop);
            apng.AddFrame(canvas.Empty() ? Source.BlankPicture(cycle.Width, cycle.Height, backdrop) : canvas, delay);
        }
        apng.Finish();
    });
}

}  // namespace kadrograf
