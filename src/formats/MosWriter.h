// Writing a picture as a first-generation MOS ("MOS V1  "): a grid of square tiles, row by
// row, each with a palette of its own and a palette index for every pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Colors.h"

namespace kadrograf {

// The side of the tiles we write: what the games' own pictures use.
constexpr uint32_t MosTileSide = 64;
// The header's 16-bit width and height.
constexpr uint32_t MaxMosSide = 65535;

// A tile to write: its own palette and its pixels.
struct TMosTile {
    std::array<TRGBQuad, 256> Palette{};
    std::vector<uint8_t> Pixels;  // palette indexes, the tile's width x height, top row first
};

// The tiles across (or down) a picture Side pixels wide (or high).
constexpr uint32_t MosTileCount(uint32_t Side) { return (Side + MosTileSide - 1) / MosTileSide; }
// The width (or height) of the tile at Index across (or down) a picture Side pixels wide
// (or high): MosTileSide, or what is left at the right (or bottom) edge.
constexpr uint32_t MosTileExtent(uint32_t Side, uint32_t Index) {
    return Side - Index * MosTileSide < MosTileSide ? Side - Index * MosTileSide : MosTileSide;
}

// Raises EFormatError for a picture a MOS V1 cannot hold: a side past MaxMosSide, or
// more pixels than MaxMOSPixels, which no reader would draw.
void CheckMosPicture(uint32_t Width, uint32_t Height);

// The MOS file of a Width x Height picture made of Tiles, row by row. Raises
// EFormatError, before anything is made, as CheckMosPicture does, and for a tile count
// other than the grid's or a tile whose pixels are not its size.
std::vector<uint8_t> WriteMOS(uint32_t Width, uint32_t Height, const std::vector<TMosTile>& Tiles);

}  // namespace kadrograf
