// The bytes of settings.dat files the settings tests write and expect.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "export/ExportSettings.h"

namespace kadrograf::settingstest {

using Bytes = std::vector<uint8_t>;

// The file the program creates: the built-in defaults, gap bytes zero.
inline const Bytes DefaultFile = {0x01, 0, 0, 0, 0xFF, 0x00, 0xFF, 0x00, 0x01, 0, 0, 0,
                                  0x0F, 0, 0, 0, 0x00, 0, 0, 0, 0x03, 0, 0, 0};

// A file a foreign tool could have written: transparency off, a custom colour, no loop,
// 7 frames/s, 24 bits, and every gap byte set.
inline const Bytes ForeignFile = {0x00, 0xA1, 0xA2, 0xA3, 0x10, 0x20, 0x30, 0x00, 0x00, 0xB1, 0xB2, 0xB3,
                                  0x07, 0, 0, 0, 0x01, 0xC1, 0xC2, 0xC3, 0x06, 0xD1, 0xD2, 0xD3};

// The 24 bytes of a record, gap bytes included.
inline Bytes RecordBytes(const TExportSettings& s) {
    Bytes b(sizeof s);
    std::memcpy(b.data(), &s, sizeof s);
    return b;
}

}  // namespace kadrograf::settingstest
