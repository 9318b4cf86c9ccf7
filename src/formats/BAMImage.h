// The tables of one BAM animation: header, palette, frames, cycles, each cycle's frame
// list and canvas bounds. No pixel data is read here; frames are decoded on demand from
// the same stream (RenderBAM.h).
#pragma once

#include <cstdint>
#include <vector>

#include "formats/BmpHeader.h"
#include "formats/Sprite.h"
#include "platform/Colors.h"
#include "platform/Streams.h"

namespace kadrograf {

struct TBAMFrame : TSpriteFrame {
    uint32_t DataOffset = 0;  // from the BAM's first byte; bit 31 of the stored word cleared
    bool Compressed = false;  // run-length coded: bit 31 of the stored word was clear
};

// With the canvas that holds every frame of the cycle (ComputeCycleBounds).
struct TBAMCycle : TSpriteCanvas {
    uint16_t FrameCount = 0;
    uint16_t FirstIndex = 0;  // as read; the lookup table is consumed in cycle order instead
};

class TBAMImage {
public:
    // Reads the tables of the BAM at Offset in Stream. Reads are non-raising: whatever
    // lies past the end of the stream reads as zero. The stream is not kept; frames are
    // rendered later from the same stream.
    TBAMImage(TStream& Stream, int32_t Offset);

    char Signature[4] = {};
    char Version[4] = {};
    uint16_t FrameCount = 0;
    uint8_t CycleCount = 0;
    uint8_t RleIndex = 0;      // background index; the one index that runs are made of
    uint32_t FramesOffset = 0;
    uint32_t PaletteOffset = 0;
    TColor BackColor = 0;      // palette entry RleIndex as read
    uint32_t LookupOffset = 0;
    TPalette256 Palette = {};  // entry RleIndex may be rewritten before rendering
    std::vector<TBAMFrame> Frames;
    std::vector<std::vector<uint16_t>> CycleFrames;  // per cycle: frame numbers in playing order
    std::vector<TBAMCycle> Cycles;                   // empty when CycleCount is 0
};

}  // namespace kadrograf
