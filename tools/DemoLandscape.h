// The demo's landscape: a valley with mountains, a lake and pines under a sunny sky.
#pragma once

#include <cstdint>
#include <vector>

#include "ResourceWriter.h"

// The picture in true colour: LandscapeWidth x LandscapeHeight pixels, red, green and
// blue bytes, rows top first.
constexpr int LandscapeWidth = 680, LandscapeHeight = 500;
std::vector<uint8_t> LandscapeRgb();

// The demo's MOS of it: each 64-pixel tile reduced to a 256-colour palette of its own.
rw::Mos LandscapeMos();
