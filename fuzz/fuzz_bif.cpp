// BIF archive index: open the input as an archive, classify every entry, and detect the
// kind of the same bytes as a loose file (compressed or not). The file table must be the file's bytes from offset
// 20, entry by entry, and the tileset table the bytes after it, 20 a row, with whatever the file lacks read as zero.
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "Targets.h"
#include "formats/FileBIFF.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

void kadrograf::fuzz::FuzzBif(const uint8_t* Data, size_t Size) {
    const std::string path = ScratchFile("archive.bif", Data, Size);
    Guarded([&] {
        TFileBIFF bif(path);
        // A compressed archive's signature is never read as a plain archive's; what such
        // an archive holds is the compressed targets' to check.
        const bool compressed = Size >= 4 && (std::memcmp(Data, "BIFC", 4) == 0 || std::memcmp(Data, "BIF ", 4) == 0);
        Check(compressed == !bif.Container().empty(), "a compressed archive taken for a plain one, or the reverse");
        if (compressed) return;
        for (uint32_t i = 0; i < bif.FileCount; ++i) {
            uint8_t expected[16] = {};
            const size_t at = 20 + size_t(i) * 16;
            if (at < Size) std::memcpy(expected, Data + at, std::min<size_t>(16, Size - at));
            const TBIFFEntry entry = bif.Entry(i);
            Check(std::memcmp(&entry, expected, 16) == 0, "entry differs from the file's bytes");
            const uint16_t kind = bif.EntryKind(i);
            const uint32_t type = entry.ResType;
            Check(kind == (type == ResTypeBAM ? KindBAM : type == ResTypeMOS ? KindMOS : KindNone), "entry kind");
        }
        for (uint32_t i = 0; i < bif.TilesetCount; ++i) {
            uint8_t expected[20] = {};
            const uint64_t at = 20 + uint64_t(bif.FileCount) * 16 + uint64_t(i) * 20;
            if (at < Size) std::memcpy(expected, Data + at, std::min<uint64_t>(20, Size - at));
            const TBIFFTilesetEntry entry = bif.TilesetEntry(i);
            Check(std::memcmp(&entry, expected, 20) == 0, "tileset entry differs from the file's bytes");
        }
    });
    Guarded([&] {
        const uint16_t kind = DetectImageType(path);
        const auto begins = [&](const char* Type) { return Size >= 4 && std::memcmp(Data, Type, 4) == 0; };
        const bool bam = begins("BAM ") || begins("BAMC");
        const bool mos = begins("MOS ") || begins("MOSC");
        Check(kind == (bam ? KindBAM : mos ? KindMOS : KindNone), "loose file kind");
    });
}
