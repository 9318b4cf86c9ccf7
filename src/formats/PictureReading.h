// Pictures the builders take as input: PNG, animated PNG, GIF (still or animated) and
// BMP, told apart by their first bytes and read into our pixel model, one TPictureFrame
// per frame (one for a still picture). Palettised files keep their palette and indexes
// (PngReading.h and GifReading.h say when an animation cannot); BMPs of 1, 4 and 8 bits
// come as Indexed with their colour table, 32-bit ones as RGBA when their fourth bytes
// carry anything (else, as most writers leave them 0, as RGB), the others as RGB.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/FrameComposing.h"

namespace kadrograf {

// The largest picture file read, whole, into memory: 2^30 bytes, far more than any
// sprite input comes near.
constexpr uint64_t MaxPictureFileBytes = uint64_t(1) << 30;

// The format of a picture file; None for bytes of no format read here.
enum class TPictureFormat : uint8_t { None, Png, Gif, Bmp };

// The picture format Bytes begin as (by their first bytes alone; APNG is Png), None
// for bytes of no format read here.
TPictureFormat PictureFormatOf(std::span<const uint8_t> Bytes);

// The frames of the picture in Bytes. Raises EFormatError for bytes of no format read
// here and, naming the fault, for a file of one that cannot be decoded; EOutOfMemory for
// a picture or canvas past MaxPixels (the largest the caller can use; by default as large
// as an animation may be, a still picture counting as one frame), from its header alone
// for a PNG or GIF, and for pictures and animations past the limits (MaxBitmapPixels,
// MaxPictureFrames, MaxAnimationPixels), before they are allocated.
std::vector<TPictureFrame> ReadPicture(std::span<const uint8_t> Bytes, uint64_t MaxPixels = MaxAnimationPixels);

// The frames of the picture file Path; raises as above, EFOpenError for a file that
// cannot be opened and EOutOfMemory for one past MaxPictureFileBytes.
std::vector<TPictureFrame> ReadPicture(const std::string& Path, uint64_t MaxPixels = MaxAnimationPixels);

}  // namespace kadrograf
