// Writer of second-generation BAM and MOS files, whose frames and pictures are data
// blocks cut from PVRZ pages (PvrzWriter.h writes the pages). Layouts written:
//   BAM V2: header (32) | frame entries (12 each) | cycle entries (4 each) | data blocks (28 each)
//   MOS V2: header (24) | data blocks (28 each)
// A frame's blocks are stored one after the other in frame order.
#pragma once

#include <cstdint>
#include <vector>

#include "ResourceWriter.h"

namespace rw {

struct DataBlock {
    uint32_t Page = 0;
    uint32_t SourceX = 0;
    uint32_t SourceY = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t TargetX = 0;
    uint32_t TargetY = 0;
};

struct BamV2Frame {
    uint16_t Width = 0;
    uint16_t Height = 0;
    int16_t CenterX = 0;
    int16_t CenterY = 0;
    std::vector<DataBlock> Blocks;
};

struct BamV2Cycle {
    uint16_t FirstFrame = 0;
    uint16_t FrameCount = 0;
};

struct BamV2 {
    std::vector<BamV2Frame> Frames;
    std::vector<BamV2Cycle> Cycles;
};

// Layout written: header (32: "BAM V2  ", frame, cycle and block counts, then the offsets
// of the frame, cycle and block tables) | frame entries (12 each) at 32 | cycle entries (4
// each: frame count, first frame) | data blocks (28 each).
constexpr size_t BamV2FrameCountOffset = 8;
constexpr size_t BamV2BlockCountOffset = 16;
constexpr size_t BamV2FramesOffset = 32;
constexpr size_t BamV2FrameEntrySize = 12;
constexpr size_t BamV2CycleEntrySize = 4;
constexpr size_t BamV2CycleFirstFrameOffset = 2;  // within a cycle entry
Bytes WriteBamV2(const BamV2& B);

struct MosV2 {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<DataBlock> Blocks;
};

constexpr size_t MosV2BlocksOffset = 24;
Bytes WriteMosV2(const MosV2& M);

}  // namespace rw
