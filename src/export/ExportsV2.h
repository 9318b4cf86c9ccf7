// Exports of second-generation resources, whose frames and pictures are 32-bit with
// straight alpha: the 32-bit BMP keeps the alpha in each pixel's fourth byte; lower
// depths and GIFs are drawn over the export background first, which is the options'
// background colour when one is set, otherwise V2Background.
#pragma once

#include <optional>
#include <string>

#include "export/ExportSettings.h"
#include "export/Exports.h"
#include "formats/v2/ImagesV2.h"

namespace kadrograf {

// Black: the engine draws these frames over its scenes, and glows and shadows read as
// they are meant to over a dark ground.
constexpr TColor V2Background = 0x000000;

// Where a second-generation BAM's frames come from.
struct TBAMV2Source {
    const TBAMV2& Image;
    TPageCache& Pages;
};

// The background of Settings for a second-generation export.
TColor V2ExportBackground(const TExportSettings& Settings);

// Frame Position (0-based) of cycle Cycle on the cycle's canvas, 32-bit with alpha.
// Raises EListError for a cycle or position that does not exist.
TBitmap RenderV2Frame(const TBAMV2Source& Source, int Cycle, int Position);

// Picture (32-bit with alpha) to a BMP at Depth (its own, 32, when none is given): at
// 32 bits as it is, at the others drawn over Background.
void ExportV2Bitmap(const TBitmap& Picture, std::optional<TPixelFormat> Depth, TColor Background,
                    const std::string& FileName);

// The cycle's colours in one GIF: each frame over Settings' background, transparent
// (alpha below 128) when Settings ask for it. Halftone: each frame reduced to the
// halftone palette, as the viewer saves; otherwise one palette for the whole cycle by a
// median cut of its colours. Raises as ExportCycleGIF.
void ExportV2CycleGIF(const TBAMV2Source& Source, int Cycle, const TExportSettings& Settings,
                      const std::string& FileName, TGifColors Colors, const TFrameProgress& OnFrame = {});

// The mean colour error (Euclidean RGB distance) of the GIF colours of each frame against
// the frame over the export background, over the pixels that are not transparent: how
// well a palette keeps a cycle's colours.
double V2GifColourError(const TBAMV2Source& Source, int Cycle, const TExportSettings& Settings, TGifColors Colors);

}  // namespace kadrograf
