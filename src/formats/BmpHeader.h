// The 54-byte BMP header that wraps decoded 8-bit game pixels as an in-memory BMP
// (file header, 40-byte info header), followed by a 1024-byte colour table.
#pragma once

#include <cstdint>

#include "platform/Colors.h"
#include "platform/Streams.h"

namespace kadrograf {

#pragma pack(push, 1)
struct TBmpHeader {
    uint16_t bfType;           // "BM"
    uint32_t bfSize;           // 1078 + h * stride
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;        // 1078: headers and colour table
    uint32_t biSize;           // 40
    int32_t biWidth;
    int32_t biHeight;          // positive: bottom row first
    uint16_t biPlanes;         // 1
    uint16_t biBitCount;       // 8
    uint32_t biCompression;    // 0, uncompressed
    uint32_t biSizeImage;      // h * stride
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;        // 0: all 256 colours
    uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(TBmpHeader) == 54);

using TPalette256 = TRGBQuad[256];

// Size of the headers and the 256-entry colour table: where the pixel rows begin.
constexpr uint32_t BmpPixelOffset = 54 + 1024;

// The one shared header; its per-picture fields hold the last picture wrapped. Each
// thread has its own, so that the command-line converter can render on several.
extern thread_local TBmpHeader BmpHeaderTemplate;

// Sets the fixed fields and zeroes biSizeImage; the per-picture fields are left alone.
void InitBmpHeaderTemplate();

// Fills the per-picture fields for Width x Height (both at least 1), then appends the
// 54 header bytes and the 1024 palette bytes to Stream at its position.
void WriteBmpHeader(TStream& Stream, uint32_t Width, uint32_t Height, const TPalette256& Palette);

// Bytes that pad a row of Width one-byte pixels to a multiple of 4.
constexpr uint32_t RowPadding(uint32_t Width) { return (4 - Width % 4) % 4; }

}  // namespace kadrograf
