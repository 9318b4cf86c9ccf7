// BIF archives: the entry table of an archive kept open for reading, and the kind of
// resource an archive entry or a loose file holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ResourceNames.h"
#include "platform/Streams.h"

namespace kadrograf {

// One 16-byte file entry, copied unchanged.
struct TBIFFEntry {
    uint32_t Locator = 0;
    uint32_t Offset = 0;   // first byte of the resource in the archive
    uint32_t Size = 0;
    uint32_t ResType = 0;
};
static_assert(sizeof(TBIFFEntry) == 16);

// One 20-byte tileset entry, copied unchanged: a tileset's tiles without a TIS header.
struct TBIFFTilesetEntry {
    uint32_t Locator = 0;  // the tileset's index in bits 14 to 19 (LocatorTileset)
    uint32_t Offset = 0;   // first byte of the tiles in the archive
    uint32_t TileCount = 0;
    uint32_t TileSize = 0;  // bytes of one tile: 5120 (palette tiles) or 12 (page tiles)
    uint32_t ResType = 0;   // ResTypeTIS in the low 16 bits
};
static_assert(sizeof(TBIFFTilesetEntry) == 20);

class TInflatedArchive;

class TFileBIFF {
public:
    // Opens the archive read-only and reads its entry tables (the file entries, then the
    // tileset entries that follow them); the file stays open. A
    // compressed archive (BIFC, or "BIF V1.0" of one stream) is read through its inflated
    // content, of which only what the table needs is inflated now, and its table is read
    // there, not copied. Raises EFOpenError when the file cannot be opened, EOutOfMemory
    // when a table it announces runs far past the end of the file (or its content),
    // EFormatError for a compressed archive that is damaged, of a version not supported
    // ("BIFC" or "BIF " with another version than "V1.0") or not holding a "BIFFV1  "
    // archive. Any other file is read as a plain archive, its signature not checked.
    explicit TFileBIFF(const std::string& FileName);
    ~TFileBIFF();

    // Entry Index (below FileCount) of the table, those past the end of the file (or of
    // a compressed archive's content) zero. Raises EListError for an index past the table,
    // and as TInflatedArchive::ReadAt for a compressed archive.
    TBIFFEntry Entry(uint32_t Index) const;
    // KindBAM, KindMOS or KindNone for entry Index (below FileCount), from its type.
    uint16_t EntryKind(uint32_t Index) const;
    // Tileset entry Index (below TilesetCount), as Entry reads a file entry.
    TBIFFTilesetEntry TilesetEntry(uint32_t Index) const;

    // Another reader of the archive's (inflated) bytes, with a position of its own: for
    // another thread, or to keep reading an entry after the archive is closed.
    std::unique_ptr<TStream> NewReader() const;
    // "BIFC V1.0" or "BIF V1.0" for a compressed archive, empty for a plain one.
    std::string Container() const;
    const std::string& FileName() const { return FFileName; }

    std::unique_ptr<TStream> Stream;
    uint32_t FileCount = 0;
    uint32_t TilesetCount = 0;

private:
    // The first byte of the tileset table: it follows the file table.
    uint64_t TilesetTableOffset() const;

    std::vector<TBIFFEntry> FEntries;  // a plain archive's FileCount entries
    std::vector<TBIFFTilesetEntry> FTilesetEntries;  // a plain archive's TilesetCount entries
    std::string FFileName;
    std::shared_ptr<TInflatedArchive> FInflated;  // none for a plain archive
};

// The kind of a loose file from its first four bytes ("BAM " or "BAMC", "MOS " or
// "MOSC"); the file is opened only for that read. Raises EFOpenError when it cannot be
// opened.
uint16_t DetectImageType(const std::string& FileName);
// The kind the first four bytes of a resource say, compressed or not.
uint16_t KindOfSignature(std::string_view Type);

}  // namespace kadrograf
