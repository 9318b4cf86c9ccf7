// Where the fields of a BMP file lie, for the tests that write BMP headers by hand: the
// 14-byte file header, then the 40-byte information header.
#pragma once

#include <cstddef>

namespace kadrograf::testing {

constexpr size_t BmpFileSizeOffset = 2;
constexpr size_t BmpPixelsAtOffset = 10;  // where the file keeps the offset of its rows
constexpr size_t BmpInfoSizeOffset = 14;
constexpr size_t BmpWidthOffset = 18;
constexpr size_t BmpHeightOffset = 22;
constexpr size_t BmpPlanesOffset = 26;
constexpr size_t BmpBitCountOffset = 28;
constexpr size_t BmpCompressionOffset = 30;
constexpr size_t BmpHeadersSize = 54;

}  // namespace kadrograf::testing
