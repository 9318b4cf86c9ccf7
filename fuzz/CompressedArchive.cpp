#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "Targets.h"
#include "formats/FileBIFF.h"
#include "formats/Resource.h"

namespace kadrograf::fuzz {

namespace {

// Entries past this many take the same paths as the first ones.
constexpr uint32_t FuzzEntries = 64;

std::vector<uint8_t> ReadToEnd(TStream& Stream, int64_t From) {
    std::vector<uint8_t> bytes;
    uint8_t piece[4096];
    Stream.Seek(From, TSeekOrigin::soBeginning);
    for (size_t n; (n = Stream.Read(piece, sizeof piece)) != 0;) bytes.insert(bytes.end(), piece, piece + n);
    return bytes;
}

}  // namespace

void CheckCompressedArchive(const char (&Signature)[9], const uint8_t* Data, size_t Size) {
    std::vector<uint8_t> file(Signature, Signature + 8);
    file.insert(file.end(), Data, Data + Size);
    const std::string path = ScratchFile("archive.bif", file.data(), file.size());
    std::unique_ptr<TFileBIFF> archive;
    if (!Guarded([&] { archive = std::make_unique<TFileBIFF>(path); })) return;
    Check(!archive->Container().empty(), "a compressed archive taken for a plain one");
    char held[8] = {};
    archive->NewReader()->Read(held, sizeof held);
    Check(std::memcmp(held, "BIFFV1  ", 8) == 0, "content other than a plain archive read as one");
    for (uint32_t i = 0; i < std::min(archive->FileCount, FuzzEntries); ++i)
        Guarded([&] {
            TOpenedResource entry = OpenArchiveEntry(*archive, i);
            ReadToEnd(*entry.Stream, entry.Offset);
        });
    // Whatever was inflated reads the same through another reader, and the content never
    // runs past the size the header announced.
    Guarded([&] {
        const std::vector<uint8_t> first = ReadToEnd(*archive->Stream, 0);
        Check(int64_t(first.size()) == archive->Stream->Size(), "content of another size than announced");
        Check(ReadToEnd(*archive->NewReader(), 0) == first, "two readers read different bytes");
    });
}

}  // namespace kadrograf::fuzz
