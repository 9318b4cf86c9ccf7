#include "formats/MosWriter.h"

#include <string>

#include "formats/ByteWriting.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

constexpr uint32_t HeaderSize = 24;

void CheckTiles(uint32_t Width, uint32_t Height, const std::vector<TMosTile>& Tiles) {
    const uint32_t columns = MosTileCount(Width), rows = MosTileCount(Height);
    if (Tiles.size() != size_t(columns) * rows)
        throw EFormatError(std::to_string(Tiles.size()) + " tiles for a grid of " + std::to_string(columns) + " x " +
                           std::to_string(rows));
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column) {
            const size_t pixels = size_t(MosTileExtent(Width, column)) * MosTileExtent(Height, row);
            if (Tiles[size_t(row) * columns + column].Pixels.size() != pixels)
                throw EFormatError("tile " + std::to_string(column) + ", " + std::to_string(row) + " holds " +
                                   std::to_string(Tiles[size_t(row) * columns + column].Pixels.size()) +
                                   " pixels, not " + std::to_string(pixels));
        }
}

}  // namespace

void CheckMosPicture(uint32_t Width, uint32_t Height) {
    const std::string size = std::to_string(Width) + " x " + std::to_string(Height);
    if (Width > MaxMosSide || Height > MaxMosSide)
        throw EFormatError("a picture of " + size + " pixels is wider or taller than the " +
                           std::to_string(MaxMosSide) + " a MOS V1 holds");
    if (uint64_t(Width) * Height > MaxMOSPixels)
        throw EFormatError("a picture of " + size + " pixels is larger than the " + std::to_string(MaxMOSPixels) +
                           " pixels a MOS is read with");
}

std::vector<uint8_t> WriteMOS(uint32_t Width, uint32_t Height, const std::vector<TMosTile>& Tiles) {
    CheckMosPicture(Width, Height);
    CheckTiles(Width, Height, Tiles);
    std::vector<uint8_t> mos;
    PutText(mos, "MOS V1  ");
    Put16(mos, uint16_t(Width));
    Put16(mos, uint16_t(Height));
    Put16(mos, uint16_t(MosTileCount(Width)));
    Put16(mos, uint16_t(MosTileCount(Height)));
    Put32(mos, MosTileSide);
    Put32(mos, HeaderSize);
    for (const TMosTile& tile : Tiles)
        for (const TRGBQuad& c : tile.Palette) {
            mos.push_back(c.Blue);
            mos.push_back(c.Green);
            mos.push_back(c.Red);
            mos.push_back(0);
        }
    uint32_t offset = 0;  // from the first tile's data
    for (const TMosTile& tile : Tiles) {
        Put32(mos, offset);
        offset += uint32_t(tile.Pixels.size());
    }
    for (const TMosTile& tile : Tiles) mos.insert(mos.end(), tile.Pixels.begin(), tile.Pixels.end());
    return mos;
}

}  // namespace kadrograf
