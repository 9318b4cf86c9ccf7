// A true-colour test picture for the colour work: smooth gradients, soft coloured shapes
// over them and a fine grain of noise, the mix that shows a quantiser's banding and
// lost hues.
#pragma once

#include <cstdint>
#include <vector>

// Side x Side pixels, red, green and blue bytes, rows top first.
std::vector<uint8_t> PaintedRgb(int Side);
