// PVRZ texture pages, from which second-generation frames and pictures are cut: a u32
// inflated size, then a zlib stream holding a PVR version 3 texture (a 52-byte header,
// its metadata, then the texture data, top mip level first) in DXT1 or DXT5. A page
// decodes to 8-bit RGBA with straight alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Uninitialized.h"

namespace kadrograf {

// The widest and tallest page we decode: 4096 pixels a side. The game's pages are 1024
// (a few 2048) square; 4096 leaves room and keeps a decoded page within 64 MiB.
constexpr uint32_t MaxPageSide = 4096;

// The most a page may announce inflated: 32 MiB holds a 4096 x 4096 DXT5 texture (16 MiB)
// with all its mip levels (a third more) and generous metadata.
constexpr uint64_t MaxPageInflated = uint64_t(32) << 20;

constexpr uint32_t PvrVersion3 = 0x03525650;  // "PVR" 3, little-endian
constexpr uint64_t PvrFormatDxt1 = 7;         // BC1: 8 bytes a 4 x 4 block
constexpr uint64_t PvrFormatDxt5 = 11;        // BC3: 16 bytes a 4 x 4 block
// Flags: the colours are multiplied by alpha (we divide them back out).
constexpr uint32_t PvrFlagPremultiplied = 0x02;

// Laid out as in the file.
#pragma pack(push, 4)
struct TPvrHeader {
    uint32_t Version;
    uint32_t Flags;
    uint64_t PixelFormat;
    uint32_t ColourSpace;
    uint32_t ChannelType;
    uint32_t Height;
    uint32_t Width;
    uint32_t Depth;
    uint32_t Surfaces;
    uint32_t Faces;
    uint32_t MipLevels;
    uint32_t MetadataSize;  // bytes between the header and the texture data
};
#pragma pack(pop)
static_assert(sizeof(TPvrHeader) == 52);

// A decoded page.
struct TTexturePage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    // Width x Height pixels of red, green, blue and straight alpha, 4 bytes each, top row
    // first.
    std::vector<uint8_t, TUninitializedAllocator<uint8_t>> Pixels;

    const uint8_t* Row(uint32_t Y) const { return Pixels.data() + size_t(Y) * Width * 4; }
    size_t Bytes() const { return Pixels.size(); }
};

// Decodes a whole PVRZ file. MaxSide tightens the page-side limit (the fuzz target's
// small pages). Raises EFormatError saying what is wrong: a size the compressed bytes
// cannot hold or past MaxPageInflated, a corrupt zlib stream or one that does not inflate
// to the announced size, then whatever DecodePvr raises. Nothing is allocated from a size
// before it is checked. Callers prefix the page's file name.
TTexturePage ReadPvrz(std::span<const uint8_t> File, uint32_t MaxSide = MaxPageSide);

// Decodes an inflated PVR version 3 texture: checks its header (version, pixel format
// DXT1 or DXT5, sides non-zero multiples of 4 within MaxSide, metadata within the data,
// the top level's blocks all there) and decodes the top level. Depth, surfaces, faces and
// mip levels are not read: the top level of the first surface comes first whatever they
// say. Raises EFormatError naming the first fault.
TTexturePage DecodePvr(std::span<const uint8_t> Texture, uint32_t MaxSide = MaxPageSide);

}  // namespace kadrograf
