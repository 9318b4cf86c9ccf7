#include "formats/BmpHeader.h"

namespace kadrograf {

TBmpHeader BmpHeaderTemplate = {};

namespace {
// The fixed fields are set when the formats module starts, before any window exists.
const bool TemplateReady = (InitBmpHeaderTemplate(), true);
}  // namespace

void InitBmpHeaderTemplate() {
    BmpHeaderTemplate.bfType = 0x4D42;  // 'B', 'M'
    BmpHeaderTemplate.bfOffBits = BmpPixelOffset;
    BmpHeaderTemplate.biSize = 40;
    BmpHeaderTemplate.biPlanes = 1;
    BmpHeaderTemplate.biBitCount = 8;
    BmpHeaderTemplate.biCompression = 0;
    BmpHeaderTemplate.biSizeImage = 0;
}

void WriteBmpHeader(TStream& Stream, uint32_t Width, uint32_t Height, const TPalette256& Palette) {
    const uint32_t imageSize = Height * (Width + RowPadding(Width));
    BmpHeaderTemplate.biWidth = int32_t(Width);
    BmpHeaderTemplate.biHeight = int32_t(Height);
    BmpHeaderTemplate.bfSize = BmpPixelOffset + imageSize;
    BmpHeaderTemplate.biSizeImage = imageSize;
    Stream.WriteBuffer(&BmpHeaderTemplate, sizeof BmpHeaderTemplate);
    Stream.WriteBuffer(Palette, sizeof(TPalette256));
}

}  // namespace kadrograf
