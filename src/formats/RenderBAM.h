// Rendering one BAM frame onto the canvas of a cycle, as a BMP in a memory stream.
#pragma once

#include <cstdint>

#include "formats/BAMImage.h"
#include "platform/Bitmap.h"
#include "platform/Colors.h"
#include "platform/Streams.h"

namespace kadrograf {

// Decodes frame FrameIndex of Image from Src (the BAM's first byte at BaseOffset) and
// draws it on a canvas of cycle CycleIndex's size filled with FillColor, its top-left
// corner at (MaxCenterX - CenterX, MaxCenterY - CenterY), so that the hot spots of a
// cycle's frames meet. Dest (empty) then holds a BMP of the canvas at DisplayPixelFormat,
// positioned at 0. Pixels of index RleIndex take the colour that palette entry has now.
//
// Returns false, reading and writing nothing, for a frame of zero width or height.
// Frame data cut short by the end of Src repeats its last byte; that is not an error.
// Raises EListError for an index outside Frames or Cycles, EOutOfMemory naming the size
// for a frame or canvas larger than MaxBAMPixels.
bool RenderBAMFrame(const TBAMImage& Image, TStream& Src, TMemoryStream& Dest, int32_t FrameIndex,
                    int32_t CycleIndex, int32_t BaseOffset, TColor FillColor);

// The same canvas in palette indexes: Dest holds an 8-bit BMP with the BAM's palette,
// the canvas filled with index RleIndex and the frame's indexes as they stand, so that
// no colour is matched or reduced. Returns and raises as RenderBAMFrame.
bool RenderBAMFrameIndexes(const TBAMImage& Image, TStream& Src, TMemoryStream& Dest, int32_t FrameIndex,
                           int32_t CycleIndex, int32_t BaseOffset);

}  // namespace kadrograf
