// The lossless export commands: a BAM frame on its cycle canvas and a MOS picture to
// PNG, a whole BAM cycle to an animated PNG. Plain core functions, like those of
// Exports.h, for the windows and the command-line converter alike; every file is written
// atomically (on failure an existing file of that name stays as it was, and nothing
// partial is left behind).
//
// First generation: colours follow the options as the GIF export with the BAM's own
// palette does: the pictures are palettised with the BAM's palette exactly; index
// RleIndex is the background, transparent (tRNS) when Transparent, else of the custom
// colour when CustomBackground, else of the BAM's own colour for it (BackColor). The
// BAM's tables are not changed.
//
// Second generation: frames keep their straight alpha (RGBA) when Transparent, else they
// are drawn over the export background (V2ExportBackground) as RGB; MOS pictures are
// always RGBA (ExportPicturePNG).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportSettings.h"
#include "export/Exports.h"
#include "export/ExportsV2.h"
#include "export/PngImage.h"
#include "platform/Streams.h"

namespace kadrograf {

inline constexpr char sNoCycleFrames[] = "The cycle has no frames: nothing to write";

// Frame Position (0-based) of cycle Cycle on the cycle's canvas, palettised as above.
// Raises EListError for a cycle or position that does not exist, and
// EInvalidGraphicOperation sNoPicture for a frame of zero width or height (as
// ExportFrameBMP), writing nothing.
void ExportFramePNG(const TBAMSource& Source, int Cycle, int Position, const TExportSettings& Settings,
                    const std::string& FileName);

// The MOS whose first byte is at Offset in Src, assembled: palettised when the picture
// holds at most 256 colours, else RGB. Raises as AssembleMOS, and sNoPicture for a
// picture without pixels.
void ExportMOSPNG(TStream& Src, int32_t Offset, const std::string& FileName);

// A picture already assembled, as ExportMOSPNG writes it: a 24-bit one (a MOS on show)
// palettised when it holds at most 256 colours, else RGB; a 32-bit one (a second-
// generation MOS) RGBA with its straight alpha; a palette one indexed. Raises sNoPicture
// for an empty picture.
void ExportPicturePNG(const TBitmap& Picture, const std::string& FileName);

// The whole of cycle Cycle to an animated PNG under Settings: one frame per frame of the
// cycle on the cycle's canvas, each shown 1 / FramesPerSecond s (the rate in force,
// EffectiveFramesPerSecond), played forever when Loop, else once. A frame of zero size
// shows the bare canvas. Raises EListError for a cycle that does not exist,
// EInvalidGraphicOperation sNoCycleFrames for a cycle without frames and sNoPicture for
// one whose canvas is empty, EOutOfMemory for a canvas past MaxBAMPixels, all before
// anything is written. Frames are rendered, compressed and let go one at a time.
void ExportCycleAPNG(const TBAMSource& Source, int Cycle, const TExportSettings& Settings, const std::string& FileName,
                     const TFrameProgress& OnFrame = {});

// ---- second generation ----

// Frame Position (0-based) of cycle Cycle on the cycle's canvas, as described above.
// Raises as RenderV2Frame, and sNoPicture for a frame of zero width or height.
void ExportV2FramePNG(const TBAMV2Source& Source, int Cycle, int Position, const TExportSettings& Settings,
                      const std::string& FileName);

// The cycle to an animated PNG as ExportCycleAPNG does, its frames as described above
// (a frame of zero size shows the bare canvas: clear, or the background). Raises as
// ExportCycleAPNG, and as RenderV2Frame for a frame it cannot draw.
void ExportV2CycleAPNG(const TBAMV2Source& Source, int Cycle, const TExportSettings& Settings,
                       const std::string& FileName, const TFrameProgress& OnFrame = {});

// ---- shared with the sprite sheet ----

// The palette of a BAM's pictures under Settings, as described above.
struct TBAMColours {
    std::vector<TRGBQuad> Palette;  // 256 entries
    std::optional<uint8_t> TransparentIndex;
};
TBAMColours BAMColours(const TBAMImage& Image, const TExportSettings& Settings);

// Width x Height pixels of nothing but Image's background (index RleIndex), in Colours.
TPngImage BlankPngImage(uint32_t Width, uint32_t Height, const TBAMImage& Image, const TBAMColours& Colours);

// How long a frame shows under Settings in whole milliseconds, as the GIF export
// counts it: 1000 div the rate in force.
uint32_t FrameDurationMs(const TExportSettings& Settings);

// A second-generation picture (32-bit, straight alpha) under Settings: RGBA as it is
// when Transparent, else drawn over V2ExportBackground(Settings) as RGB.
TPngImage V2PngImage(const TBitmap& Picture, const TExportSettings& Settings);

// Width x Height pixels of nothing but the background of Settings, in the layout and
// colours V2PngImage gives: clear RGBA, or RGB of the background colour.
TPngImage V2BlankPngImage(uint32_t Width, uint32_t Height, const TExportSettings& Settings);

// The frame list of cycle Cycle; raises EListError for a cycle that does not exist.
const std::vector<uint16_t>& CycleFrameList(const TBAMImage& Image, int Cycle);

}  // namespace kadrograf
