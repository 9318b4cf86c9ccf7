// Fixed palettes a build maps onto, read from the files modders keep them in.
#pragma once

#include <string>
#include <vector>

#include "platform/Colors.h"

namespace kadrograf {

// The palette of the file Path, told by its content: a first-generation BAM's (plain or
// compressed) 256 entries; a palettised PNG's, GIF's or BMP's entries; or else, by its
// size, a raw palette of 256 red, green, blue triples (.pal, .act: 768 bytes, or 772 with
// Adobe's count and transparent index, of which the count is honoured when 1 to 256).
// Entries come with their fourth byte 0. Raises EFOpenError for a file that cannot be
// opened, EFormatError, naming it and its fault, for one of none of these forms, one
// that cannot be decoded or one whose entries are all the transparent entry and the
// shadow's (a palette of one entry), and EOutOfMemory for one past MaxPictureFileBytes (refused
// before reading).
std::vector<TRGBQuad> ReadPaletteFile(const std::string& Path);

}  // namespace kadrograf
