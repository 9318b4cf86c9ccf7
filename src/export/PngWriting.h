// Writing one TPngImage as a PNG through libspng: 8-bit palette images with PLTE (and
// tRNS for a transparent index), RGB and RGBA. The writer puts the bytes into a stream;
// SavePng is the thin file wrapper around it that writes atomically.
#pragma once

#include <functional>
#include <string>

#include "formats/PngImage.h"
#include "platform/Streams.h"

namespace kadrograf {

// How the rows of an RGB or RGBA picture are predicted before compression. Palette
// indexes are never predicted: their differences mean nothing.
enum class TPngFilter : uint8_t {
    // Per row the filter (none, sub, up, Paeth) whose output is smallest: for pictures
    // drawn in true colour, such as second-generation frames.
    Adaptive,
    // No prediction: for true-colour pictures made of a few palettes (a MOS), whose
    // colours repeat exactly and compress better as they stand.
    None,
};

struct TPngOptions {
    // zlib's compression level, 0 to 9; 6 is zlib's own default.
    int Level = 6;
    TPngFilter Filter = TPngFilter::Adaptive;
};

// Writes Image as a PNG at Dest's position. Raises EInvalidGraphicOperation sNoPicture
// (Exports.h) for an empty image and, naming the fault, for an image the model does not
// allow (a pixel store of the wrong size, a palette of no or more than 256 entries, a
// transparent index outside it); EWriteError when Dest takes less than it is given.
void WritePng(TStream& Dest, const TPngImage& Image, const TPngOptions& Options = {});

// The picture of Width x Height pixels in Layout (RGB or RGBA) as a PNG at Dest's
// position, byte for byte as WritePng writes it whole, its rows taken as they come: each
// call of NextBand gives the next rows (Width pixels in Layout), top first, until Height
// rows are written. Raises EInvalidGraphicOperation sNoPicture for an empty picture,
// before anything is written, and as WritePng.
void WritePngBands(TStream& Dest, uint32_t Width, uint32_t Height, TPngLayout Layout,
                   const std::function<const TPngImage&()>& NextBand, const TPngOptions& Options = {});

// The checks WritePng makes before writing anything, for writers that assemble PNG
// chunks themselves (the animated PNG's frames): raises as WritePng does.
void CheckPngImage(const TPngImage& Image);

// WritePng into the named file through the atomic writer: on any failure an existing
// file of that name stays as it was.
void SavePng(const TPngImage& Image, const std::string& FileName, const TPngOptions& Options = {});

}  // namespace kadrograf
