// The lossless export commands: a sprite's frame on its cycle canvas and a MOS picture
// to PNG, a whole cycle to an animated PNG. Plain core functions, like those of
// Exports.h, for the windows and the command-line converter alike; every file is written
// atomically (on failure an existing file of that name stays as it was, and nothing
// partial is left behind).
//
// Frames are drawn over ExportBackdrop(Settings) (TSpriteSource::CanvasPicture): a
// palettised sprite's pictures keep its palette exactly, its background index
// transparent (tRNS) when Transparent, else of the custom colour when CustomBackground,
// else of the sprite's own colour for it; a sprite with alpha keeps it (RGBA) when
// Transparent, else is drawn over the export background as RGB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "export/ExportSettings.h"
#include "export/Exports.h"
#include "formats/PngImage.h"
#include "formats/SpriteSource.h"

namespace kadrograf {

inline constexpr char sNoCycleFrames[] = "The cycle has no frames: nothing to write";

// Frame Position of cycle Cycle (both from 0) on the cycle's canvas. Raises as
// TSpriteSource::CanvasPicture, and EInvalidGraphicOperation sNoPicture for a frame of
// zero width or height (as ExportFrameBMP), writing nothing.
void ExportFramePNG(TSpriteSource& Source, int Cycle, int Position, const TExportSettings& Settings,
                    const std::string& FileName);

// The MOS picture: palettised when it holds at most 256 colours (a first-generation
// MOS's tiles repeat a few palettes' colours exactly), else RGB; one with alpha RGBA.
// Raises what the assembly raises, and sNoPicture for a picture without pixels.
void ExportMOSPNG(TPictureSource& Source, const std::string& FileName);

// The whole of cycle Cycle to an animated PNG under Settings: one frame per frame of the
// cycle on the cycle's canvas, each shown 1 / FramesPerSecond s (the rate in force,
// EffectiveFramesPerSecond), played forever when Loop, else once. A frame of zero size
// shows the bare canvas. Raises EListError for a cycle that does not exist,
// EInvalidGraphicOperation sNoCycleFrames for a cycle without frames and sNoPicture for
// one whose canvas is empty, EOutOfMemory for a canvas past MaxBAMPixels, all before
// anything is written. Frames are rendered, compressed and let go one at a time.
void ExportCycleAPNG(TSpriteSource& Source, int Cycle, const TExportSettings& Settings, const std::string& FileName,
                     const TFrameProgress& OnFrame = {});

}  // namespace kadrograf
