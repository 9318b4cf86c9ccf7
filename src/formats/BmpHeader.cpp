/*
 * Wraps 8-bit pixels with a BMP header kept as a per-thread template: the constant fields are set
 * when the thread's copy is initialised, and each write replaces the picture's size fields before
 * sending header and palette.
 */
#include "formats/BmpHeader.h"

namespace kadrograf {

namespace {

void SetFixedFields(TBmpHeader& Header) {
    Header.bfType = 0x4D42;  // 'B', 'M'
    Header.bfOffBits = BmpPixelOffset;
    Header.biSize = 40;
    Header.biPlanes = 1;
    Header.biBitCount = 8;
    Header.biCompression = 0;
    Header.biSizeImage = 0;
}

TBmpHeader InitialTemplate() {
    TBmpHeader header = {};
    SetFixedFields(header);
    return header;
}

}  // namespace

// Ready with its fixed fields before first use, in every thread that uses it.
thread_local TBmpHeader BmpHeaderTemplate = InitialTemplate();

void InitBmpHeaderTemplate() { SetFixedFields(BmpHeaderTemplate); }

void WriteBmpHeader(TStream& Stream, uint32_t Width, uint32_t Height, const TPalette256& Palette) {
    // Rows are padded to 4 bytes: a 5 x 3 picture takes 3 * (5 + 3) = 24, making bfSize 1102.
    const uint32_t imageSize = Height * (Width + RowPadding(Width));
    BmpHeaderTemplate.biWidth = int32_t(Width);
    BmpHeaderTemplate.biHeight = int32_t(Height);
    BmpHeaderTemplate.bfSize = BmpPixelOffset + imageSize;
    BmpHeaderTemplate.biSizeImage = imageSize;
    Stream.WriteBuffer(&BmpHeaderTemplate, sizeof BmpHeaderTemplate);
    Stream.WriteBuffer(Palette, sizeof(TPalette256));
}

}  // namespace kadrograf
