// The export commands as plain functions over the sprite and picture sources: a frame
// and a MOS picture to BMP, a whole BAM cycle to an animated GIF. The windows and the
// command-line converter call the same code with the same options, so they write the
// same files. Every file is written atomically: on failure an existing file of that name
// stays as it was and nothing partial is left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "export/ExportSettings.h"
#include "formats/SpriteSource.h"
#include "formats/area/AreaRender.h"
#include "platform/Bitmap.h"

namespace kadrograf {

// The backdrop of Settings: transparent when Transparent, of the custom colour when
// CustomBackground, else of the sprite's own colour.
TBackdrop ExportBackdrop(const TExportSettings& Settings);

// Saves a copy of Picture as a BMP file, converted to Depth when one is given, else at
// the picture's own depth. Raises EInvalidGraphicOperation sNoPicture for an empty
// picture, writing nothing; so do the exports below, which use it.
inline constexpr char sNoPicture[] = "The picture is empty: nothing to write";
void ExportBitmap(const TBitmap& Picture, std::optional<TPixelFormat> Depth, const std::string& FileName);

// A picture made in memory (an area's) as a PNG (Png) or a BMP at its own depth, written
// atomically.
void ExportPicture(const TPngImage& Picture, bool Png, const std::string& FileName);

// The picture of Rows (an area's) as ExportPicture writes it whole, byte for byte, but
// drawn and written a tile row at a time: a PNG top row first, a BMP bottom row first.
// Raises sNoPicture for an empty picture, before the file is touched, and what
// TTileRows::Draw raises.
void ExportTileRows(TTileRows& Rows, bool Png, const std::string& FileName);

// Frame Position of cycle Cycle (both from 0) on the cycle's canvas, as the viewer
// shows it, to a BMP file at Depth. A frame with alpha keeps it at 32 bits and is drawn
// over the export background (the custom colour of Settings, else the sprite's own) at
// the other depths. Raises as TSpriteSource::ShownFrame, and sNoPicture for a frame of
// zero size.
void ExportFrameBMP(TSpriteSource& Source, int Cycle, int Position, TPixelFormat Depth,
                    const TExportSettings& Settings, const std::string& FileName);

// The MOS picture to a BMP file at its own depth or at Depth; one with alpha as a frame
// is above.
void ExportMOSBMP(TPictureSource& Source, std::optional<TPixelFormat> Depth, const TExportSettings& Settings,
                  const std::string& FileName);

// How the GIF's colours are chosen.
enum class TGifColors {
    Halftone,     // as the viewer saves: each frame reduced to the 8-bit halftone palette
    OwnPalette,   // a palettised sprite's own palette, exactly; else one palette for the
                  // whole cycle by a median cut of its colours
};

// Called before each frame is drawn, with its index and the frame count.
using TFrameProgress = std::function<void(int Index, int Count)>;

// The whole of cycle Cycle to an animated GIF under Settings: one GIF frame per frame
// of the cycle, each the size of the cycle's canvas, shown for FrameDurationMs, disposal
// 2, looping with count 0 when Loop, over ExportBackdrop(Settings). A palettised sprite's
// background index is the transparent one (its colour the sprite's own) when
// Transparent; a sprite with alpha has its pixels under half opacity transparent then,
// and the others drawn over the export background.
// Each frame is encoded as it is drawn and its picture let go, so the limits are those
// of one frame and its canvas (the renderer's), whatever the number of frames.
// Raises EListError for a cycle that does not exist, EInvalidGraphicOperation "No GIF
// Data to write" for a cycle without frames or a frame of zero size.
void ExportCycleGIF(TSpriteSource& Source, int Cycle, const TExportSettings& Settings, const std::string& FileName,
                    TGifColors Colors = TGifColors::Halftone, const TFrameProgress& OnFrame = {});

}  // namespace kadrograf
