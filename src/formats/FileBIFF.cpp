#include "formats/FileBIFF.h"

#include <algorithm>
#include <bit>
#include <string>
#include <string_view>

#include "formats/Compressed.h"
#include "platform/Exceptions.h"

namespace kadrograf {

static_assert(std::endian::native == std::endian::little, "records are read as they lie in the file");

namespace {

constexpr int64_t BiffCountOffset = 8;  // the file count, then the tileset count
constexpr int64_t BiffEntriesOffset = 20;

// A cut copy of an archive keeps the rows it announces, zero-filled. A table running
// further than this many entries past the end of the file cannot come from a real
// archive, and would only allocate a giant table of blank rows (65536 rows: 1 MiB).
constexpr uint64_t MaxMissingBiffEntries = 65536;
// The same for the tileset table (65536 rows: 1.25 MiB). A real archive holds at most
// 63 tilesets, the locator having 6 bits for their index.
constexpr uint64_t MaxMissingBiffTilesets = 65536;

// Rows of EntrySize bytes from TableOffset of which the file holds at least one byte.
uint64_t RowsInFile(int64_t FileSize, uint64_t TableOffset, uint64_t EntrySize) {
    return uint64_t(FileSize) > TableOffset ? (uint64_t(FileSize) - TableOffset + EntrySize - 1) / EntrySize : 0;
}

// Raises EOutOfMemory when Count rows run more than MaxMissing past the end of the file.
void CheckTableSize(const char* What, uint32_t Count, uint64_t InFile, uint64_t MaxMissing, int64_t FileSize) {
    if (Count > InFile + MaxMissing)
        throw EOutOfMemory("The BIF archive announces " + std::to_string(Count) + " " + What + ", but the file (" +
                           std::to_string(FileSize) + " bytes) holds at most " + std::to_string(InFile));
}

}  // namespace

TFileBIFF::TFileBIFF(const std::string& FileName) : FFileName(FileName) {
    auto file = std::make_unique<TFileStream>(FileName, TFileMode::fmOpenRead);
    const TSignature signature = ReadSignature(*file, 0);
    if (signature.Type() == "BIFC" || signature.Type() == "BIF ") {
        if (signature.Version() != "V1.0")
            throw EFormatError(std::string(signature.Type().substr(0, signature.Type() == "BIFC" ? 4 : 3)) +
                               " version \"" + std::string(signature.Version()) + "\" is not supported");
        FInflated = std::make_shared<TInflatedArchive>(std::move(file));
        Stream = std::make_unique<TInflatedArchiveStream>(FInflated);
    } else {
        Stream = std::move(file);
    }
    Stream->Seek(BiffCountOffset, TSeekOrigin::soBeginning);
    Stream->ReadValue(FileCount);
    Stream->ReadValue(TilesetCount);

    const int64_t fileSize = Stream->Size();
    const uint64_t entriesHeld = RowsInFile(fileSize, BiffEntriesOffset, sizeof(TBIFFEntry));
    CheckTableSize("entries", FileCount, entriesHeld, MaxMissingBiffEntries, fileSize);
    const uint64_t tilesetsHeld = RowsInFile(fileSize, TilesetTableOffset(), sizeof(TBIFFTilesetEntry));
    CheckTableSize("tileset entries", TilesetCount, tilesetsHeld, MaxMissingBiffTilesets, fileSize);
    if (FInflated) {
        // The tables' blocks are inflated now, so that a fault in them shows on opening.
        const uint64_t held = std::min<uint64_t>(FileCount, entriesHeld);
        if (held != 0) Entry(uint32_t(held - 1));
        const uint64_t tilesets = std::min<uint64_t>(TilesetCount, tilesetsHeld);
        if (tilesets != 0) TilesetEntry(uint32_t(tilesets - 1));
        return;
    }
    FEntries.resize(FileCount);
    Stream->Seek(BiffEntriesOffset, TSeekOrigin::soBeginning);
    Stream->Read(FEntries.data(), FEntries.size() * sizeof(TBIFFEntry));
    FTilesetEntries.resize(TilesetCount);
    Stream->Seek(int64_t(TilesetTableOffset()), TSeekOrigin::soBeginning);
    Stream->Read(FTilesetEntries.data(), FTilesetEntries.size() * sizeof(TBIFFTilesetEntry));
}

TFileBIFF::~TFileBIFF() = default;

std::unique_ptr<TStream> TFileBIFF::NewReader() const {
    if (FInflated) return std::make_unique<TInflatedArchiveStream>(FInflated);
    return std::make_unique<TFileStream>(FFileName, TFileMode::fmOpenRead);
}

std::string TFileBIFF::Container() const { return FInflated ? FInflated->Container() : std::string(); }

TBIFFEntry TFileBIFF::Entry(uint32_t Index) const {
    if (Index >= FileCount) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    if (!FInflated) return FEntries[Index];
    TBIFFEntry entry;
    FInflated->ReadAt(BiffEntriesOffset + uint64_t(sizeof entry) * Index, &entry, sizeof entry);
    return entry;
}

TBIFFTilesetEntry TFileBIFF::TilesetEntry(uint32_t Index) const {
    if (Index >= TilesetCount)
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    if (!FInflated) return FTilesetEntries[Index];
    TBIFFTilesetEntry entry;
    FInflated->ReadAt(TilesetTableOffset() + uint64_t(sizeof entry) * Index, &entry, sizeof entry);
    return entry;
}

uint64_t TFileBIFF::TilesetTableOffset() const { return BiffEntriesOffset + uint64_t(sizeof(TBIFFEntry)) * FileCount; }

uint16_t TFileBIFF::EntryKind(uint32_t Index) const { return KindOfResType(Entry(Index).ResType); }

uint16_t DetectImageType(const std::string& FileName) {
    TFileStream file(FileName, TFileMode::fmOpenRead);
    return KindOfSignature(ReadSignature(file, 0).Type());
}

uint16_t KindOfSignature(std::string_view Type) {
    if (Type == "BAM " || Type == "BAMC") return KindBAM;
    if (Type == "MOS " || Type == "MOSC") return KindMOS;
    return KindNone;
}

}  // namespace kadrograf
