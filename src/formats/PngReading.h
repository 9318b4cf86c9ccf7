// Reading PNG and animated PNG (APNG) files into our pixel model. libspng decodes the
// pictures; the animation chunks (acTL, fcTL, fdAT), which no PNG library in Debian
// reads, are read here and each frame's data handed to libspng as a PNG of its own.
//
// Layouts: a palette PNG stays Indexed with its palette, its indexes as they are, and
// its one fully transparent entry (tRNS) as the transparent index; one with partly
// transparent entries, or more than one transparent entry, becomes RGBA, since the model
// holds one transparent index. Grey and colour PNGs become RGB, or RGBA when they carry
// alpha or a transparent colour; 16-bit samples are taken to 8 bits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/FrameComposing.h"
#include "formats/PngImage.h"

namespace kadrograf {

// The picture of a PNG (for an APNG, its default image). Raises EFormatError naming the
// fault for bytes libspng cannot decode (a cut file, a wrong CRC, chunks out of order)
// and for palette indexes outside the palette; EOutOfMemory, from its header alone, for a
// picture past MaxPixels (the largest the caller can use; by default as large as an
// animation may be, a still picture counting as one frame) or MaxBitmapPixels.
TPngImage ReadPng(std::span<const uint8_t> Png, uint64_t MaxPixels = MaxAnimationPixels);

// The frames of a PNG: its picture alone, or an APNG's frames each composed on the
// canvas by its blend and dispose operations, with its delay. A palette animation stays
// Indexed when its frames never show a cleared pixel or the palette has a transparent
// entry; true-colour animations come as RGBA. Raises as ReadPng, and EFormatError for
// animation chunks the APNG format does not allow (sequence numbers out of order,
// a frame outside the canvas, a frame count that is not the announced one), EOutOfMemory
// for a canvas past MaxPixels, past MaxPictureFrames or MaxAnimationPixels.
std::vector<TPictureFrame> ReadPngFrames(std::span<const uint8_t> Png, uint64_t MaxPixels = MaxAnimationPixels);

}  // namespace kadrograf
