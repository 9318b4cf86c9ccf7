// The export commands as plain functions: the frame on show and the MOS picture to BMP,
// a whole BAM cycle to an animated GIF. The windows and the command-line converter call
// the same code. Every file is written atomically: on failure an existing file of that
// name stays as it was and nothing partial is left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "export/ExportSettings.h"
#include "formats/BAMImage.h"
#include "platform/Bitmap.h"
#include "platform/Streams.h"

namespace kadrograf {

// Where a BAM's frames are decoded from: its tables, the stream holding it, and the
// position of its first byte in that stream.
struct TBAMSource {
    TBAMImage& Image;
    TStream& Stream;
    int32_t Offset = 0;
};

// Writes Color into palette entry RleIndex (reserved byte 0), so that the background
// pixels of the frames rendered next take it.
void SetBackgroundEntry(TBAMImage& Image, TColor Color);

// Frame Position (0-based) of cycle Cycle as the viewer shows it: entry RleIndex back
// at BackColor, on the cycle's canvas filled with BackColor. Empty for a frame of zero
// width or height. Raises EListError for a cycle or position that does not exist.
TBitmap RenderShownFrame(const TBAMSource& Source, int Cycle, int Position);

// Saves a copy of Picture as a BMP file, converted to Depth when one is given, else at
// the picture's own depth. Raises EInvalidGraphicOperation sNoPicture for an empty
// picture, writing nothing; so do the two exports below, which use it.
inline constexpr char sNoPicture[] = "The picture is empty: nothing to write";
void ExportBitmap(const TBitmap& Picture, std::optional<TPixelFormat> Depth, const std::string& FileName);

// The frame on its cycle canvas, as the viewer shows it, to a BMP file at Depth.
void ExportFrameBMP(const TBAMSource& Source, int Cycle, int Position, TPixelFormat Depth,
                    const std::string& FileName);

// The MOS whose first byte is at Offset in Src, assembled, to a BMP file at its own
// depth or at Depth.
void ExportMOSBMP(TStream& Src, int32_t Offset, std::optional<TPixelFormat> Depth, const std::string& FileName);

// How the GIF's colours are chosen.
enum class TGifColors {
    Halftone,     // as the viewer saves: each frame reduced to the 8-bit halftone palette
    BAMPalette,   // the BAM's own palette, exactly; RleIndex is the background index
};

// Called before each frame is drawn, with its index and the frame count.
using TFrameProgress = std::function<void(int Index, int Count)>;

// The whole of cycle Cycle to an animated GIF under Settings: one GIF frame per frame
// of the cycle, each the size of the cycle's canvas, shown for 1000 div FramesPerSecond
// ms, disposal 2, transparent background when Transparent, the custom background colour
// when CustomBackground (and not Transparent), looping with count 0 when Loop.
// Palette entry RleIndex takes the background colour of the export and keeps it
// afterwards (the custom colour, if in force).
// Each frame is encoded as it is drawn and its picture let go, so the limits are those
// of one frame and its canvas (the renderer's), whatever the number of frames.
// Raises EInvalidGraphicOperation "No GIF Data to write" for a cycle without frames or
// a frame of zero size.
void ExportCycleGIF(const TBAMSource& Source, int Cycle, const TExportSettings& Settings, const std::string& FileName,
                    TGifColors Colors = TGifColors::Halftone, const TFrameProgress& OnFrame = {});

// Count frames, each made by MakeFrame as an 8-bit picture when its turn comes and let
// go once encoded, to an animated GIF under Settings (delays, disposal 2, looping);
// pixels of TransparentColor's first palette entry are transparent unless it is clNone.
void SaveCycleGIF(int Count, const std::function<TBitmap(int Position)>& MakeFrame, TColor TransparentColor,
                  const TExportSettings& Settings, const std::string& FileName, const TFrameProgress& OnFrame = {});

}  // namespace kadrograf
