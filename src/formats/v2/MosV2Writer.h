// Writing a picture as a second-generation MOS ("MOS V2  ") and the texture pages its
// pieces are cut from: a picture larger than a page is cut into pieces of at most a
// page, each a data block.
#pragma once

#include <cstdint>

#include "formats/PngImage.h"
#include "formats/v2/PagePacker.h"
#include "formats/v2/PvrzWriter.h"

namespace kadrograf {

// A picture laid out as a MOS V2: its pieces placed on pages not yet numbered, so that a
// caller can choose the numbers once it knows how many.
class TMOSV2Layout {
public:
    // Raises EFormatError, before anything is drawn, for a picture that is not RGBA,
    // whose pixels are not its width x height, or past MaxMOSPixels, which no reader
    // would draw.
    explicit TMOSV2Layout(const TPngImage& Picture);

    uint32_t PageCount() const { return uint32_t(FPacking.Pages.size()); }

    // The MOS and its pages, numbered from Options.FirstPage; raises as WritePackedPages.
    TWrittenFiles Write(const TPageOptions& Options) const;

private:
    const TPngImage& FPicture;
    TPacking FPacking;
};

}  // namespace kadrograf
