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

constexpr int64_t BiffCountOffset = 8;
constexpr int64_t BiffEntriesOffset = 20;

// A cut copy of an archive keeps the rows it announces, zero-filled. A table running
// further than this many entries past the end of the file cannot come from a real
// archive, and would only allocate a giant table of blank rows (65536 rows: 1 MiB).
constexpr uint64_t MaxMissingBiffEntries = 65536;

// Entries of which the file holds at least one byte.
uint64_t EntriesInFile(int64_t FileSize) {
    return FileSize > BiffEntriesOffset ? uint64_t(FileSize - BiffEntriesOffset + 15) / 16 : 0;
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

    const int64_t fileSize = Stream->Size();
    if (FileCount > EntriesInFile(fileSize) + MaxMissingBiffEntries)
        throw EOutOfMemory("The BIF archive announces " + std::to_string(FileCount) + " entries, but the file (" +
                           std::to_string(fileSize) + " bytes) holds at most " +
                           std::to_string(EntriesInFile(fileSize)));
    if (FInflated) {
        // The table's blocks are inflated now, so that a fault in them shows on opening.
        const uint64_t held = std::min<uint64_t>(FileCount, EntriesInFile(fileSize));
        if (held != 0) Entry(uint32_t(held - 1));
        return;
    }
    FEntries.resize(FileCount);
    Stream->Seek(BiffEntriesOffset, TSeekOrigin::soBeginning);
    Stream->Read(FEntries.data(), FEntries.size() * sizeof(TBIFFEntry));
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
