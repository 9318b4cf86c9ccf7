// Reading GIF files, still or animated, into our pixel model through giflib's decoder.
// Each frame is composed on the logical screen by its disposal method and handed out as
// the whole screen, as a player shows it. A frame that reaches past the screen is cut
// at its edge; the screen's background colour is not drawn (players show transparency
// there, as here).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/FrameComposing.h"

namespace kadrograf {

// The frames of a GIF with their delays. They are Indexed, with the global colour table
// and the transparent index, when every frame uses that table (or a local one equal to
// it), their transparent indexes agree, and a cleared pixel is either transparent or
// never shown; otherwise RGBA. A frame's rows below the screen are not decoded, so a
// pixel value outside the colour table or damaged data there goes unseen. Raises
// EFormatError naming the fault for bytes giflib cannot decode, a frame without a colour
// table or with pixel values outside it, frames reaching so far past the screen that
// decoding them would take more pixels than the animation may hold (MaxAnimationPixels);
// EOutOfMemory, from the screen's size alone, for a screen past MaxPixels (the largest
// picture the caller can use; by default as large as an animation may be), and past
// MaxPictureFrames or MaxAnimationPixels, before the frame is allocated.
std::vector<TPictureFrame> ReadGif(std::span<const uint8_t> Gif, uint64_t MaxPixels = MaxAnimationPixels);

}  // namespace kadrograf
