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

#include "formats/PngImage.h"
#include "formats/v2/PvrzWriter.h"

namespace kadrograf {

// One frame: RGBA pixels (straight alpha) and the hot spot.
struct TColourFrame {
    TPngImage Image;      // RGBA; empty for a frame of zero width or height
    int32_t CenterX = 0;  // hot spot, from the frame's left edge
    int32_t CenterY = 0;
};

// A sprite of straight-alpha frames and cycles over them (frame numbers in playing order).
struct TColourSprite {
    std::vector<TColourFrame> Frames;
    std::vector<std::vector<uint32_t>> Cycles;
};

struct TBAMV2Options {
    uint32_t FirstPage = 1000;       // the pages are numbered from it up
    std::optional<TDxt> Format;      // every page's; else each page's own (DxtFor)
    TDxtQuality Quality = TDxtQuality::Best;
};

// A written BAM V2: its bytes and its pages, numbered.
struct TBAMV2Files {
    std::vector<uint8_t> Bam;
    struct TPage {
        uint32_t Number = 0;
        std::vector<uint8_t> File;
    };
    std::vector<TPage> Pages;
};

// The BAM V2 of Sprite and its pages. Raises EFormatError, before any page is
// compressed, naming the first fault of a sprite the format cannot hold: a cycle naming a
// frame the sprite lacks, a frame that is not RGBA or whose side passes 65535 or whose
// hot spot passes 16 signed bits, more than 65535 frame entries or data blocks, more
// cycles than MaxBAMV2Cycles, page numbers past MaxPageNumber.
TBAMV2Files WriteBAMV2(const TColourSprite& Sprite, const TBAMV2Options& Options);

}  // namespace kadrograf
