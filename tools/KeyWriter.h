// Writer of KEY V1 files (chitin.key), for test fixtures, benchmarks, fuzz seeds and the
// demo game: the table of archives with their names and location flags, and the table of
// resources with their names, types and locators. It knows nothing of the readers in
// the core and depends on the standard library only.
//
// A game's key in a few lines:
//
//     rw::Key key;
//     key.Archives.push_back({.Name = "data\\AREA.bif"});                // in the game folder
//     key.Resources.push_back({.Name = "HERO", .Type = rw::ResTypeBam, .Locator = rw::Locator(0, 0)});
//     rw::SaveFile(folder + "/chitin.key", rw::WriteKey(key));
//
// Hostile keys are byte edits of the returned bytes (PutU16, PutU32 of ResourceWriter.h,
// or a resize) at the offsets below: the counts and table offsets of the header, an
// archive entry's name offset and length, a resource's name bytes or locator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ResourceWriter.h"

namespace rw {

constexpr uint32_t ResTypePvrz = 1028;  // 0x404, a texture page

// Location flags of an archive: bit 0 the game folder, bit 1 its cache folder, bits 2
// to 7 the CDs 1 to 6.
constexpr uint16_t KeyLocationData = 0x01;
constexpr uint16_t KeyLocationCache = 0x02;
constexpr uint16_t KeyLocationCD(unsigned N) { return uint16_t(0x04 << (N - 1)); }

struct KeyArchive {
    std::string Name;              // written as given (any bytes), then its zero
    uint32_t FileSize = 0;
    uint16_t Location = KeyLocationData;
};

struct KeyResource {
    std::string Name;  // up to 8 bytes, written as given and zero-padded (a longer one is cut)
    uint16_t Type = 0;
    uint32_t Locator = 0;
};

// The locator of entry File of archive Archive (its index in the key), or of a tileset.
constexpr uint32_t Locator(uint32_t Archive, uint32_t File, uint32_t Tileset = 0) {
    return Archive << 20 | (Tileset & 0x3F) << 14 | (File & 0x3FFF);
}

struct Key {
    std::vector<KeyArchive> Archives;
    std::vector<KeyResource> Resources;
};

// Layout written: header (24: "KEY V1  ", archive count, resource count, archive table
// offset, resource table offset) | archive entries (12 each: file size, name offset, name
// length with its zero, location flags) at 24 | the names with their zeros, in archive
// order | resource entries (14 each: name, type, locator) at KeyResourcesOffset.
constexpr size_t KeyArchiveCountOffset = 8;
constexpr size_t KeyResourceCountOffset = 12;
constexpr size_t KeyArchivesAtOffset = 16;   // where the header keeps the archive table's offset
constexpr size_t KeyResourcesAtOffset = 20;  // where the header keeps the resource table's offset
constexpr uint32_t KeyArchivesOffset = 24;
constexpr size_t KeyArchiveEntrySize = 12;
constexpr size_t KeyResourceEntrySize = 14;
// Within an archive entry, and within a resource entry.
constexpr size_t KeyArchiveNameOffset = 4;
constexpr size_t KeyArchiveNameLength = 8;
constexpr size_t KeyArchiveLocation = 10;
constexpr size_t KeyResourceType = 8;
constexpr size_t KeyResourceLocator = 10;

uint32_t KeyResourcesOffset(const Key& K);
Bytes WriteKey(const Key& K);

}  // namespace rw
