// `frame`, `mos` and `gif`: one resource to one file, through the same export
// functions as the viewer's commands. Cycles and frames are counted from 1, as the
// viewer shows them.
#pragma once

#include <optional>
#include <string>

#include "cli/Resources.h"
#include "export/ExportSettings.h"
#include "export/Exports.h"
#include "platform/Bitmap.h"

namespace kadrograf::cli {

// Frame Frame of cycle Cycle on the cycle's canvas, as the viewer's BMP export writes it.
void ConvertFrame(const TSourceName& Source, int Cycle, int Frame, TPixelFormat Depth, const std::string& Output);

// The assembled MOS at its own depth, or at Depth.
void ConvertMOS(const TSourceName& Source, std::optional<TPixelFormat> Depth, const std::string& Output);

// Cycle Cycle as an animated GIF under Settings.
void ConvertCycle(const TSourceName& Source, int Cycle, const TExportSettings& Settings, TGifColors Colors,
                  const std::string& Output);

}  // namespace kadrograf::cli
