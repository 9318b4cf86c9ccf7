// The tables every sprite is stepped and sized by, whatever its format and generation:
// frames with their hot spots, and cycles as frame lists with the canvas that holds
// their frames. Below them, the sprites that files are made from.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/PngImage.h"

namespace kadrograf {

// Sprites drawn from palette indexes (the first generation) or cut from texture pages
// with straight alpha (the second).
enum class TGeneration : uint8_t { First = 1, Second = 2 };

struct TSpriteFrame {
    uint16_t Width = 0;
    uint16_t Height = 0;
    int16_t CenterX = 0;  // hot spot, from the frame's left edge
    int16_t CenterY = 0;  // hot spot, from the frame's top edge
};

// The canvas that holds every frame of a cycle with the hot spots at one point: a frame
// lies at (MaxCenterX - CenterX, MaxCenterY - CenterY).
struct TSpriteCanvas {
    uint16_t Width = 0;
    uint16_t Height = 0;
    int16_t MaxCenterX = 0;
    int16_t MaxCenterY = 0;
};

struct TSpriteCycle : TSpriteCanvas {
    std::vector<uint16_t> Frames;  // frame numbers in playing order
};

struct TSpriteTables {
    std::vector<TSpriteFrame> Frames;
    std::vector<TSpriteCycle> Cycles;

    // Cycle Index (from 0); raises EListError for a cycle the tables do not have.
    const TSpriteCycle& Cycle(int Index) const;
    // The frame number at Position (from 0) of cycle Cycle; raises EListError for a
    // cycle or position that does not exist.
    uint16_t FrameAt(int Cycle, int Position) const;
};

// A canvas size before it is cut to the canvas's 16-bit fields.
struct TCanvasSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// The start of the hot-spot maxima: a cycle without frames keeps it.
constexpr int32_t NoCenter = -1000;

// Sets Canvas to hold every frame of List (numbers of Frames, each below its size);
// a cycle without frames keeps NoCenter. Returns the size in full, which nonsense hot
// spots can take past 16 bits.
template <typename TFrame>
TCanvasSize ComputeCycleBounds(TSpriteCanvas& Canvas, const std::vector<uint16_t>& List,
                               const std::vector<TFrame>& Frames) {
    int32_t maxX = NoCenter, maxY = NoCenter;
    for (const uint16_t f : List) {
        maxX = std::max<int32_t>(maxX, Frames[f].CenterX);
        maxY = std::max<int32_t>(maxY, Frames[f].CenterY);
    }
    int32_t width = 0, height = 0;
    for (const uint16_t f : List) {
        width = std::max(width, maxX - Frames[f].CenterX + Frames[f].Width);
        height = std::max(height, maxY - Frames[f].CenterY + Frames[f].Height);
    }
    Canvas.MaxCenterX = int16_t(maxX);
    Canvas.MaxCenterY = int16_t(maxY);
    // Sizes beyond 16 bits only come from nonsense hot spots; the renderers clip.
    Canvas.Width = uint16_t(width);
    Canvas.Height = uint16_t(height);
    return {uint32_t(width), uint32_t(height)};
}

// ---- sprites being made ----

// One frame of a sprite being made. Hot spots are wider than a file's fields, so that a
// writer can name what does not fit instead of cutting it.
struct TSpritePicture {
    // Palette indexes (Indexed, with their palette and transparent index) or RGBA with
    // straight alpha; a frame of zero width or height keeps its sizes and no pixels.
    TPngImage Image;
    int32_t CenterX = 0;  // hot spot, from the frame's left edge
    int32_t CenterY = 0;  // hot spot, from the frame's top edge
};

// A sprite ready to write: the frames, and the cycles as lists of frame numbers. A frame
// may appear in several cycles, or several times in one, or in none.
struct TSprite {
    std::vector<TSpritePicture> Frames;
    std::vector<std::vector<uint32_t>> Cycles;  // per cycle: frame numbers in playing order
};

}  // namespace kadrograf
