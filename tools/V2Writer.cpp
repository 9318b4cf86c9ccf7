/*
 * Writes BAM V2 and MOS V2 files front to back in memory. They hold no pixels: a data block only
 * names a page, a rectangle in it and a target position. WriteBamV2 totals the blocks first, as
 * the header comes before the tables it describes.
 */
#include "V2Writer.h"

namespace rw {

namespace {

void AppendU32(Bytes& Data, uint32_t Value) {
    for (int k = 0; k < 4; ++k) Data.push_back(uint8_t(Value >> (8 * k)));
}

void AppendU16(Bytes& Data, uint16_t Value) {
    Data.push_back(uint8_t(Value));
    Data.push_back(uint8_t(Value >> 8));
}

void AppendBlock(Bytes& Data, const DataBlock& B) {
    // The list order is the file order, seven numbers making 28 bytes.
    for (uint32_t v : {B.Page, B.SourceX, B.SourceY, B.Width, B.Height, B.TargetX, B.TargetY}) AppendU32(Data, v);
}

}  // namespace

Bytes WriteBamV2(const BamV2& B) {
    uint32_t blocks = 0;
    for (const BamV2Frame& f : B.Frames) blocks += uint32_t(f.Blocks.size());
    const auto frames = uint32_t(B.Frames.size()), cycles = uint32_t(B.Cycles.size());
    Bytes out = {'B', 'A', 'M', ' ', 'V', '2', ' ', ' '};
    // For 2 frames and 1 cycle the tables start at 32, 56 and 60.
    for (uint32_t v : {frames, cycles, blocks, uint32_t(BamV2FramesOffset), uint32_t(BamV2FramesOffset + 12 * frames),
                       uint32_t(BamV2FramesOffset + 12 * frames + 4 * cycles)})
        AppendU32(out, v);
    // Numbers blocks across the whole file: frames with 2, 0 and 3 blocks start at 0, 2 and 2.
    uint16_t first = 0;
    for (const BamV2Frame& f : B.Frames) {
        for (uint16_t v : {f.Width, f.Height, uint16_t(f.CenterX), uint16_t(f.CenterY), first, uint16_t(f.Blocks.size())})
            AppendU16(out, v);
        first = uint16_t(first + f.Blocks.size());
    }
    for (const BamV2Cycle& c : B.Cycles) {
        // The count goes first, the reverse of the struct's order.
        AppendU16(out, c.FrameCount);
        AppendU16(out, c.FirstFrame);
    }
    for (const BamV2Frame& f : B.Frames)
        for (const DataBlock& b : f.Blocks) AppendBlock(out, b);
    return out;
}

Bytes WriteMosV2(const MosV2& M) {
    Bytes out = {'M', 'O', 'S', ' ', 'V', '2', ' ', ' '};
    for (uint32_t v : {M.Width, M.Height, uint32_t(M.Blocks.size()), uint32_t(MosV2BlocksOffset)}) AppendU32(out, v);
    for (const DataBlock& b : M.Blocks) AppendBlock(out, b);
    return out;
}

}  // namespace rw
