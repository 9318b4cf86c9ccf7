// MOS assembly: assemble the input as a MOS at offset 0 and read the picture back; it
// must have the header's size, and the header must be the input's first 24 bytes.
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "Targets.h"
#include "formats/MOS.h"
#include "platform/Bitmap.h"
#include "platform/CheckedSize.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

namespace {

// Pictures above this size but within the product's limit are skipped: they take the
// same paths as smaller ones and would only slow the run down.
constexpr uint64_t FuzzPicturePixels = uint64_t(1) << 18;

}  // namespace

void kadrograf::fuzz::FuzzMos(const uint8_t* Data, size_t Size) {
    TMosHeader header = {};
    if (Size != 0) std::memcpy(&header, Data, std::min(Size, sizeof header));
    const uint64_t pixels = uint64_t(header.Width) * header.Height;
    if (pixels > FuzzPicturePixels && pixels <= MaxBitmapPixels) return;

    TMemoryStream src = StreamOf(Data, Size);
    TMemoryStream dest;
    const bool assembled = Guarded([&] { AssembleMOS(src, dest, 0); });
    Check(std::memcmp(&MosHeader, &header, sizeof header) == 0, "MosHeader differs from the input");
    if (!assembled) {
        Check(dest.Size() == 0, "a failed assembly left a picture");
        return;
    }
    TBitmap picture;
    picture.LoadFromStream(dest);
    if (pixels == 0)  // nothing to draw: an empty stream, loaded as an empty picture
        Check(picture.Empty(), "picture of zero size");
    else
        Check(picture.Width() == header.Width && picture.Height() == header.Height, "picture size");
}
