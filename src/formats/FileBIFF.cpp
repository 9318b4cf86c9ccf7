#include "formats/FileBIFF.h"

#include <bit>
#include <string>
#include <string_view>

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

TFileBIFF::TFileBIFF(const std::string& FileName)
    : Stream(std::make_unique<TFileStream>(FileName, TFileMode::fmOpenRead)) {
    Stream->Seek(BiffCountOffset, TSeekOrigin::soBeginning);
    Stream->ReadValue(FileCount);

    const int64_t fileSize = Stream->Size();
    if (FileCount > EntriesInFile(fileSize) + MaxMissingBiffEntries)
        throw EOutOfMemory("The BIF archive announces " + std::to_string(FileCount) + " entries, but the file (" +
                           std::to_string(fileSize) + " bytes) holds at most " +
                           std::to_string(EntriesInFile(fileSize)));
    Entries.resize(FileCount);
    Stream->Seek(BiffEntriesOffset, TSeekOrigin::soBeginning);
    Stream->Read(Entries.data(), Entries.size() * sizeof(TBIFFEntry));
}

uint16_t TFileBIFF::EntryKind(uint32_t Index) const {
    if (Index >= Entries.size()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    switch (Entries[Index].ResType) {
        case ResTypeBAM: return KindBAM;
        case ResTypeMOS: return KindMOS;
        default: return KindNone;
    }
}

uint16_t DetectImageType(const std::string& FileName) {
    TFileStream file(FileName, TFileMode::fmOpenRead);
    char signature[4] = {};
    if (file.Read(signature, sizeof signature) != sizeof signature) return KindNone;
    const std::string_view text(signature, sizeof signature);
    return text == "BAM " ? KindBAM : text == "MOS " ? KindMOS : KindNone;
}

}  // namespace kadrograf
