// The tables of one BAM animation: header, palette, frames, cycles, each cycle's frame
// list and canvas bounds. No pixel data is read here; frames are decoded on demand from
// the same stream (RenderBAM.h).
#pragma once

#include <cstdint>
#include <vector>

#include "formats/BmpHeader.h"
#include "platform/Colors.h"
#include "platform/Streams.h"

namespace kadrograf {

struct TBAMFrame {
    uint16_t Width = 0;
    uint16_t Height = 0;
    int16_t CenterX = 0;      // hot spot, from the frame's left edge
    int16_t CenterY = 0;      // hot spot, from the frame's top edge
    uint32_t DataOffset = 0;  // from the BAM's first byte; bit 31 of the stored word cleared
    bool Compressed = false;  // run-length coded: bit 31 of the stored word was clear
};

struct TBAMCycle {
    uint16_t FrameCount = 0;
    uint16_t FirstIndex = 0;  // as read; the lookup table is consumed in cycle order instead
    // The canvas that holds every frame of the cycle with the hot spots at one point.
    uint16_t Width = 0;
    uint16_t Height = 0;
    int16_t MaxCenterX = 0;
    int16_t MaxCenterY = 0;
};

class TBAMImage {
public:
    // Reads the tables of the BAM at Offset in Stream. Reads are non-raising: whatever
    // lies past the end of the stream reads as zero. The stream is not kept; frames are
    // rendered later from the same stream.
    TBAMImage(TStream& Stream, int32_t Offset);
    // Empty tables, for a second-generation BAM to fill (v2/ImagesV2.h).
    TBAMImage() = default;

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

// A canvas size before it is cut to the cycle's 16-bit fields.
struct TCanvasSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// The canvas of a cycle: every frame it lists drawn at (MaxCenterX - CenterX,
// MaxCenterY - CenterY) fits in Width x Height; a cycle without frames keeps -1000.
// Returns the size in full, which nonsense hot spots can take past 16 bits.
TCanvasSize ComputeCycleBounds(TBAMCycle& Cycle, const std::vector<uint16_t>& List,
                               const std::vector<TBAMFrame>& Frames);

}  // namespace kadrograf
