// TBitmap BMP loading: load the input; a picture that loads must hold pixel values its
// format allows, save at its own depth and load back the same (size, format, palette,
// every pixel's colour), and convert to the palette depths with every index inside its
// palette.
#include "FuzzSupport.h"
#include "Targets.h"
#include "platform/Bitmap.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

namespace {

// Conversions are tried on pictures up to this size; larger ones only slow the run.
constexpr int64_t FuzzConvertPixels = int64_t(1) << 16;

void CheckSame(const TBitmap& A, const TBitmap& B) {
    Check(A.Width() == B.Width() && A.Height() == B.Height(), "size after a round trip");
    Check(A.PixelFormat() == B.PixelFormat(), "format after a round trip");
    Check(A.Palette() == B.Palette(), "palette after a round trip");
    for (int y = 0; y < A.Height(); ++y)
        for (int x = 0; x < A.Width(); ++x) Check(A.Pixel(x, y) == B.Pixel(x, y), "pixel after a round trip");
}

// Indexes lie inside the palette; direct colours other than 32-bit ones keep their
// extra byte 0 (no channel spills into it).
void CheckPixels(const TBitmap& Picture) {
    const bool paletted = Picture.IsPaletted();
    const uint32_t limit = paletted ? uint32_t(Picture.Palette().size()) : Picture.PixelFormat() == pf32bit ? 0 : 1u << 24;
    for (int y = 0; y < Picture.Height(); ++y)
        for (int x = 0; x < Picture.Width(); ++x)
            Check(limit == 0 || Picture.ScanLine(y)[x] < limit, "pixel value outside its format");
}

}  // namespace

void kadrograf::fuzz::FuzzBmp(const uint8_t* Data, size_t Size) {
    TMemoryStream src = StreamOf(Data, Size);
    TBitmap picture;
    if (!Guarded([&] { picture.LoadFromStream(src); })) return;
    if (picture.Empty()) {
        Check(Size == 0, "an empty picture from a non-empty stream");
        return;
    }
    CheckPixels(picture);

    TMemoryStream saved;
    picture.SaveToStream(saved);
    saved.SetPosition(0);
    TBitmap reloaded;
    reloaded.LoadFromStream(saved);
    CheckSame(picture, reloaded);

    if (int64_t(picture.Width()) * picture.Height() > FuzzConvertPixels) return;
    for (TPixelFormat depth : {pf1bit, pf4bit, pf8bit}) {
        TBitmap converted = picture;
        converted.SetPixelFormat(depth);
        CheckPixels(converted);
    }
}
