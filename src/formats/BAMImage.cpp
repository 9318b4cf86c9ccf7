#include "formats/BAMImage.h"

#include <algorithm>

#include "formats/BamLayout.h"

namespace kadrograf {

namespace {

// Non-raising read of Count bytes at Position; what the stream does not hold stays as it was.
void ReadAt(TStream& Stream, int64_t Position, void* Buffer, size_t Count) {
    Stream.Seek(Position, TSeekOrigin::soBeginning);
    if (Count != 0) Stream.Read(Buffer, Count);
}

}  // namespace

TBAMImage::TBAMImage(TStream& Stream, int32_t Offset) {
    const int64_t base = Offset;
    TBamHeader header = {};
    ReadAt(Stream, base, &header, sizeof header);
    std::copy_n(header.Signature, 4, Signature);
    std::copy_n(header.Version, 4, Version);
    FrameCount = header.FrameCount;
    CycleCount = header.CycleCount;
    RleIndex = header.RleIndex;
    FramesOffset = header.FramesOffset;
    PaletteOffset = header.PaletteOffset;
    LookupOffset = header.LookupOffset;
    ReadAt(Stream, base + PaletteOffset, Palette, sizeof Palette);
    BackColor = QuadToColor(Palette[RleIndex]);

    // The cycle entries follow the last frame entry: one read for both tables.
    std::vector<TBamFrameEntry> frameEntries(FrameCount);
    std::vector<TBamCycleEntry> cycleEntries(CycleCount);
    ReadAt(Stream, base + FramesOffset, frameEntries.data(), frameEntries.size() * sizeof(TBamFrameEntry));
    if (CycleCount != 0) Stream.Read(cycleEntries.data(), cycleEntries.size() * sizeof(TBamCycleEntry));

    Frames.reserve(FrameCount);
    for (const TBamFrameEntry& e : frameEntries)
        Frames.push_back({{e.Width, e.Height, e.CenterX, e.CenterY}, e.DataWord & ~BamRawDataFlag,
                          (e.DataWord & BamRawDataFlag) == 0});

    // Without frames no cycle can list one: such cycles are taken as empty, and the
    // lookup table is not read at all.
    size_t listed = 0;
    Cycles.resize(CycleCount);
    for (size_t c = 0; c < CycleCount; ++c) {
        Cycles[c].FrameCount = FrameCount == 0 ? 0 : cycleEntries[c].FrameCount;
        Cycles[c].FirstIndex = cycleEntries[c].FirstIndex;
        listed += Cycles[c].FrameCount;
    }

    // The lookup table is consumed in cycle order, each cycle taking as many entries as
    // it has frames; an entry that names no frame becomes frame 0.
    std::vector<uint16_t> lookup(listed);
    ReadAt(Stream, base + LookupOffset, lookup.data(), lookup.size() * sizeof(uint16_t));
    CycleFrames.resize(CycleCount);
    auto next = lookup.begin();
    for (size_t c = 0; c < CycleCount; ++c) {
        CycleFrames[c].assign(next, next + Cycles[c].FrameCount);
        next += Cycles[c].FrameCount;
        for (uint16_t& f : CycleFrames[c])
            if (f >= FrameCount) f = 0;
        ComputeCycleBounds(Cycles[c], CycleFrames[c], Frames);
    }
}

}  // namespace kadrograf
