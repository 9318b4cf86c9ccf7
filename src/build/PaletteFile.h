// Fixed palettes a build maps onto, read from the files modders keep them in.
#pragma once

#include <string>
#include <vector>

#include "platform/Colors.h"

namespace kadrograf {

// The palette of the file Path: a first-generation BAM's (plain or compressed) 256
// entries; a palettised PNG's or BMP's entries; or a raw palette of 256 red, green, blue
// triples (.pal, .act: 768 bytes, or 772 with Adobe's count and transparent index, of
// which the count is honoured). Raises EFOpenError for a file that cannot be opened and
// EFormatError for one of none of these forms, naming it.
std::vector<TRGBQuad> ReadPaletteFile(const std::string& Path);

}  // namespace kadrograf
