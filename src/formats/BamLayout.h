// The records of a first-generation BAM as they lie in the file, little-endian, and what
// their fields hold: the reader (BAMImage) and the writer (BamWriter) share them.
//
// Header (24 bytes) | frame entries (12 each) | cycle entries (4 each), directly after |
// palette (256 x 4 bytes: blue, green, red, reserved) | lookup table (16-bit frame
// numbers, cycle after cycle) | frame data. Every offset counts from the BAM's first byte.
#pragma once

#include <cstdint>
#include <span>

#include "platform/Colors.h"

namespace kadrograf {

#pragma pack(push, 1)
struct TBamHeader {
    char Signature[4];
    char Version[4];
    uint16_t FrameCount;
    uint8_t CycleCount;
    uint8_t RleIndex;
    uint32_t FramesOffset;
    uint32_t PaletteOffset;
    uint32_t LookupOffset;
};
#pragma pack(pop)
static_assert(sizeof(TBamHeader) == 24);

struct TBamFrameEntry {
    uint16_t Width;
    uint16_t Height;
    int16_t CenterX;
    int16_t CenterY;
    uint32_t DataWord;  // the data's offset; bit 31 (BamRawDataFlag) set when stored raw
};
static_assert(sizeof(TBamFrameEntry) == 12);

struct TBamCycleEntry {
    uint16_t FrameCount;
    uint16_t FirstIndex;  // of the cycle's first entry in the lookup table
};
static_assert(sizeof(TBamCycleEntry) == 4);

// Bit 31 of a frame's data word: its data is stored raw, not run-length coded.
constexpr uint32_t BamRawDataFlag = 0x80000000u;

// What the fields of a BAM hold.
constexpr uint32_t MaxBAMFrames = 65535;           // the header's 16-bit frame count
constexpr uint32_t MaxBAMCycles = 255;             // the header's 8-bit cycle count
constexpr uint32_t MaxBAMLookupEntries = 65535;    // reached by the cycles' 16-bit first index
constexpr uint32_t MaxBAMFrameSide = 65535;        // a frame entry's 16-bit width and height, in both generations
constexpr uint64_t MaxBAMDataOffset = 0x7FFFFFFF;  // the 31 bits of a frame's data word

// The colour the engine draws see-through in a first-generation BAM (blue, green, red,
// unused), and the entry it takes for it: the first of that colour, else entry 0. A
// run-length index elsewhere leaves its pixels to be drawn in their colour.
constexpr TRGBQuad KeyGreen = {0, 255, 0, 0};

inline uint8_t EngineTransparentIndex(std::span<const TRGBQuad> Palette) {
    for (size_t i = 0; i < Palette.size() && i < 256; ++i)
        if (Palette[i].Red == KeyGreen.Red && Palette[i].Green == KeyGreen.Green && Palette[i].Blue == KeyGreen.Blue)
            return uint8_t(i);
    return 0;
}

}  // namespace kadrograf
