// KEY V1 files (chitin.key): the table of a game's archives and of every resource in
// them, by an 8-byte name and a type. This unit reads the tables only; the game index
// (GameIndex.h) finds the archives and answers look-ups.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ResourceNames.h"

namespace kadrograf {

// The largest key read: 64 MiB. A key of a whole game is a few MB (14 bytes a
// resource); past this the file is not read into memory.
constexpr uint64_t MaxKeyBytes = uint64_t(64) << 20;

// Header (24 bytes) and table entries as they lie in the file.
constexpr uint32_t KeyHeaderSize = 24;
constexpr uint32_t KeyArchiveEntrySize = 12;
constexpr uint32_t KeyResourceEntrySize = 14;

// Bits of an archive entry's location flags.
constexpr uint16_t KeyLocationData = 0x01;   // the game's own folder
constexpr uint16_t KeyLocationCache = 0x02;  // the game's cache folder
constexpr uint16_t KeyLocationCD1 = 0x04;    // CD1 to CD6: bits 2 to 7

struct TKeyArchive {
    uint32_t FileSize = 0;
    std::string Name;       // the bytes before the terminating zero, as written
    uint16_t Location = 0;  // KeyLocation* bits
};

// The parts of a locator, of a key's resource or an archive's entry: the archive's index
// in the key (top 12 bits), a tileset entry's index (the next 6), the file index (low 14).
constexpr uint32_t LocatorArchive(uint32_t Locator) { return Locator >> 20; }
constexpr uint32_t LocatorTileset(uint32_t Locator) { return (Locator >> 14) & 0x3F; }
constexpr uint32_t LocatorFile(uint32_t Locator) { return Locator & 0x3FFF; }

// A resource name: 8 bytes, upper case, zero-padded.
using TResourceName = std::array<char, 8>;

struct TKeyResource {
    TResourceName Name{};  // folded to upper case (ASCII letters only)
    uint16_t Type = 0;
    uint32_t Locator = 0;

    uint32_t ArchiveIndex() const { return LocatorArchive(Locator); }
    uint32_t TilesetIndex() const { return LocatorTileset(Locator); }
    uint32_t FileIndex() const { return LocatorFile(Locator); }
};

struct TKey {
    std::vector<TKeyArchive> Archives;
    std::vector<TKeyResource> Resources;  // in the key's order
};

// The tables of a whole key file. Raises EFormatError for a signature or version other
// than "KEY V1  ", and for a table or an archive name that runs past the end of the file
// (checked before anything is allocated or followed).
TKey ReadKey(std::span<const uint8_t> File);
// ReadKey of the file; raises EFOpenError when it cannot be opened, EFormatError for
// one larger than MaxKeyBytes.
TKey ReadKeyFile(const std::string& FileName);

// ---- names ----

// Name folded to upper case and zero-padded; false when it is longer than 8 bytes.
bool MakeResourceName(std::string_view Name, TResourceName& Result);
// The bytes of a name before its padding.
inline std::string_view NameBytes(const TResourceName& Name) {
    size_t length = 0;
    while (length < Name.size() && Name[length] != 0) ++length;
    return {Name.data(), length};
}
// Bytes as they can be shown: printable ASCII as it is, every other byte and the
// backslash as \xNN, so that the text is never taken for a path or a control sequence.
std::string EscapedName(std::string_view Bytes);
// True when every byte is printable ASCII.
bool IsPrintableName(std::string_view Bytes);

}  // namespace kadrograf
