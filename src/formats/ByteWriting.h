// Little-endian fields appended to a file being made in memory, as the game's formats
// store them whatever the machine.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kadrograf {

inline void Put16(std::vector<uint8_t>& Out, uint16_t Value) {
    Out.push_back(uint8_t(Value));
    Out.push_back(uint8_t(Value >> 8));
}

inline void Put32(std::vector<uint8_t>& Out, uint32_t Value) {
    for (int shift = 0; shift < 32; shift += 8) Out.push_back(uint8_t(Value >> shift));
}

// A signature or version, its bytes as they stand.
inline void PutText(std::vector<uint8_t>& Out, std::string_view Text) {
    for (const char c : Text) Out.push_back(uint8_t(c));
}

}  // namespace kadrograf
