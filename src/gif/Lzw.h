// The LZW compressor of GIF table-based image data. It reads the pixel rows of one
// palette picture laid out as a BMP pixel array and appends the LZW minimum code size
// byte, the codes packed into data sub-blocks and the block terminator to a stream.
#pragma once

#include <cstdint>

#include "gif/Progress.h"
#include "platform/Streams.h"

namespace kadrograf {

// The picture as its BMP information header describes it.
struct TPictureHeader {
    int32_t Width = 0;          // pixels per row, >= 0
    int32_t Height = 0;         // rows, >= 0; rows are stored bottom-up
    uint16_t BitsPerPixel = 8;  // 1, 4 or 8
};

// Bytes in one BMP pixel row: rows are padded to a multiple of 4 bytes.
constexpr uint64_t PixelRowStride(uint64_t Width, uint16_t BitsPerPixel) {
    return (Width * BitsPerPixel + 31) / 32 * 4;
}

// Compresses Header.Height rows of PixelRowStride bytes at Pixels (top picture row
// last in memory), taken top row first, or in the four GIF interlace passes when
// Interlaced. Progress, when set, hears psStarting, psRunning once per row and
// psEnding (also when an exception passes, with its message). Errors of Dest, and a
// cancellation raised by Progress, propagate after the psEnding report.
void CompressIndices(TStream& Dest, const TPictureHeader& Header, bool Interlaced, const TProgressEvent& Progress,
                     const uint8_t* Pixels);

}  // namespace kadrograf
