// Writer of PVRZ texture pages, for test fixtures, benchmarks, fuzz seeds and the demo:
// RGBA pixels compressed to DXT1 or DXT5 with libsquish (its range fit, which keeps a
// block of two 5-6-5 colours exact), in a PVR version 3 texture, deflated with zlib
// behind its inflated size. It knows nothing of the readers in the core.
//
// A page in a few lines:
//
//     rw::Pvr pvr{.Width = 8, .Height = 4, .Rgba = pixels};   // DXT5 unless told
//     rw::Bytes page = rw::WritePvrz(pvr);
//
// Hostile pages are byte edits, made where they are simplest: on the texture before it
// is deflated (WritePvr, then PutU32 at the offsets below or a resize, then ZlibPage), or
// on the page itself (its announced size at PvrzSizeOffset, its zlib stream from
// PvrzStreamOffset).
// A Width or Height that is not a multiple of 4 is written as given, with the blocks
// that cover the picture.
#pragma once

#include <cstdint>
#include <string>

#include "ResourceWriter.h"

namespace rw {

enum class Dxt { Dxt1, Dxt5 };

struct Pvr {
    uint32_t Width = 0;
    uint32_t Height = 0;
    Bytes Rgba;                 // Width x Height pixels of red, green, blue, alpha, top row first
    Dxt Format = Dxt::Dxt5;
    uint32_t Flags = 0;         // 2: colours premultiplied (Rgba is written as given)
    Bytes Metadata;             // between the header and the blocks
};

// Layout of the texture: header (52) | metadata | DXT blocks of the one mip level, rows of
// blocks top-down, 8 (DXT1) or 16 (DXT5) bytes each. Header fields at:
constexpr size_t PvrVersionOffset = 0;
constexpr size_t PvrFlagsOffset = 4;
constexpr size_t PvrFormatOffset = 8;  // u64; the high half is 0
constexpr size_t PvrHeightOffset = 24;
constexpr size_t PvrWidthOffset = 28;
constexpr size_t PvrMipLevelsOffset = 44;
constexpr size_t PvrMetadataSizeOffset = 48;
constexpr size_t PvrHeaderSize = 52;
constexpr uint32_t PvrFormatCodeDxt1 = 7;
constexpr uint32_t PvrFormatCodeDxt5 = 11;

// The texture, not yet deflated.
Bytes WritePvr(const Pvr& P);

// A page of Texture: its size, then Texture deflated by zlib.
constexpr size_t PvrzSizeOffset = 0;
constexpr size_t PvrzStreamOffset = 4;
Bytes ZlibPage(const Bytes& Texture);

inline Bytes WritePvrz(const Pvr& P) { return ZlibPage(WritePvr(P)); }

// The page file name of a page number: "MOS0042.PVRZ".
std::string PvrzName(uint32_t Page);

}  // namespace rw
