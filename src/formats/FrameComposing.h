// The frames of an animated picture (GIF, APNG) as a player shows them: each frame's
// part drawn on the canvas by its blend operation, the canvas handed out whole, then the
// part disposed of before the next frame. The readers of both formats compose through
// this.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/BamLayout.h"
#include "formats/PngImage.h"

namespace kadrograf {

// One picture of a still image or one frame of an animation, the whole canvas.
struct TPictureFrame {
    TPngImage Image;
    uint32_t DelayMs = 0;  // how long the frame shows; 0 for a still picture or when the file gives none
};

// The most frames an animation may hold: as many as a BAM holds.
constexpr uint64_t MaxPictureFrames = MaxBAMFrames;

// The most pixels all frames of an animation hold together: every frame is kept as a
// whole canvas beside the canvas it is composed on, so a few bytes of GIF or APNG ask
// for Frames x Width x Height pixels and more; 2^26 (256 MiB as RGBA: 256 frames of
// 512 x 512, or one of 8192 x 8192), far beyond any sprite a BAM holds.
constexpr uint64_t MaxAnimationPixels = uint64_t(1) << 26;

// Raises EOutOfMemory, naming What and the figures, for an animation of Frames frames of
// Width x Height past MaxPictureFrames or MaxAnimationPixels (and for a canvas past
// MaxBitmapPixels), before anything is allocated for it.
void RequireAnimation(const char* What, uint64_t Frames, uint32_t Width, uint32_t Height);

// How a frame's part goes onto the canvas.
enum class TBlend : uint8_t {
    Source,  // replaces the pixels under it
    Over,    // drawn over them by its alpha: an Indexed part's transparent index leaves them
};

// What happens to the frame's rectangle after it has shown.
enum class TDispose : uint8_t {
    None,        // stays as drawn
    Background,  // cleared to transparent
    Previous,    // back to what it was before the frame was drawn
};

// Where and how one frame's part is drawn; the rectangle lies inside the canvas.
struct TFramePlacement {
    uint32_t Left = 0, Top = 0, Width = 0, Height = 0;
    TBlend Blend = TBlend::Source;
    TDispose Dispose = TDispose::None;
    uint32_t DelayMs = 0;
};

// Whether a canvas of Width x Height ever shows a pixel no frame has drawn or that a
// disposal cleared, judged from the placements alone: the first frame does not cover
// the canvas, or a frame other than the last is disposed to the background, or the
// first is disposed to what came before it. A palette without a transparent entry
// cannot show such pixels. Parts that draw every pixel they cover are assumed (no
// transparent index), so this is exact for them and cautious otherwise.
bool MayShowCleared(const std::vector<TFramePlacement>& Frames, uint32_t Width, uint32_t Height);

class TFrameComposer {
public:
    // A canvas of Width x Height in the layout of Like (Indexed with its palette and
    // transparent index, or RGBA), every pixel transparent at the start: the transparent
    // index, or RGBA 0. An Indexed canvas without a transparent index starts at index 0,
    // for animations whose first frame covers it (MayShowCleared false).
    TFrameComposer(uint32_t Width, uint32_t Height, const TPngImage& Like);

    // Draws Part (the canvas's layout, and an Indexed part its palette) at Where,
    // keeps the canvas as shown with Where's delay, then disposes of the rectangle.
    void Add(const TPngImage& Part, const TFramePlacement& Where);

    std::vector<TPictureFrame> TakeFrames() { return std::move(FFrames); }

private:
    void Draw(const TPngImage& Part, const TFramePlacement& Where);
    void Clear(const TFramePlacement& Where);

    TPngImage FCanvas;
    std::vector<TPictureFrame> FFrames;
};

// Indexed pixels as RGBA: each entry's colour, its transparent index with alpha 0.
TPngImage RgbaOfIndexed(const TPngImage& Picture);

// Picture as RGBA whatever its layout: RGB pixels opaque, Indexed as RgbaOfIndexed.
TPngImage RgbaOf(const TPngImage& Picture);

}  // namespace kadrograf
