// Writing a sprite of straight-alpha frames as a second-generation BAM ("BAM V2  ") and
// the texture pages its frames are cut from.
//
// Frames alike in pixels are placed once and share their data blocks; each cycle is a run
// of frame entries (the format has no lookup table), so a frame a cycle repeats, or that
// several cycles list, is one more entry over the same blocks. Frames no cycle lists
// follow the cycles' runs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/Sprite.h"
#include "formats/v2/PagePacker.h"
#include "formats/v2/PvrzWriter.h"

namespace kadrograf {

// A sprite laid out as a BAM V2: its frame entries, and its pictures placed on pages not
// yet numbered, so that a caller can choose the numbers once it knows how many.
class TBAMV2Layout {
public:
    // Raises EFormatError, before anything is drawn, naming the first fault of a sprite
    // the format cannot hold: a cycle naming a frame the sprite lacks, a frame that is
    // not RGBA, whose side passes MaxBAMFrameSide, whose pixels pass MaxBAMPixels or whose
    // hot spot passes 16 signed bits, more than MaxBAMV2Frames frame entries or
    // MaxBAMV2Blocks data blocks, more cycles than MaxBAMV2Cycles, a cycle whose canvas
    // the reader refuses (CheckBAMCycleCanvas).
    explicit TBAMV2Layout(const TSprite& Sprite);

    uint32_t PageCount() const { return uint32_t(FPacking.Pages.size()); }

    // The BAM and its pages, numbered from Options.FirstPage; the pages are compressed on
    // all cores. Raises EFormatError for page numbers past MaxPageNumber, before any page
    // is made.
    TWrittenFiles Write(const TPageOptions& Options) const;

private:
    const TSprite& FSprite;
    std::vector<uint32_t> FEntries;  // frame numbers in entry order
    std::vector<uint32_t> FAlike;    // for each frame, the first frame of the same pixels
    std::vector<uint32_t> FPlaced;   // the frames whose pictures are placed
    TPacking FPacking;               // of the placed pictures
};
}  // namespace kadrograf
