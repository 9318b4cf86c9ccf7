// The files of the converter's memory checks (tests/CheckMemory.cmake):
// kadrograf-memory-cases OUTDIR writes, each a few MB on disk and up to gigabytes inflated,
//   game/chitin.key   a game of four BIFCs of 100 MiB inflated, each holding 50 small
//                     BAMs spread through it, one every other MiB
//   large.bif         a BIFC of 512 MiB inflated whose entry table fills it, its one BAM
//                     (entry 0) at its end
//   huge/chitin.key   a game whose one archive, a BIFC of 1.5 GiB inflated, has a table
//                     as large, named by two BAMs
//   bomb.bam          a BAMC of 2 MB announcing 2 GiB of zeros
//   zeros.bam         a BAMC of 256 KB holding 256 MiB of zeros
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KeyWriter.h"
#include "ResourceWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t MiB = 1 << 20;

rw::Bytes SmallBam(uint8_t Colour) {
    rw::Bam bam;
    bam.Frames.push_back({.Width = 3, .Height = 2, .Pixels = {Colour, 1, 2, 3, 4, Colour}});
    bam.Cycles.push_back({.Frames = {0}});
    return rw::WriteBam(bam);
}

// The header and table of a plain archive of Count entries, the first of them Entries
// (offset, size, type each; the locator is the entry's number), the rest zero.
rw::Bytes BifHead(uint32_t Count, const std::vector<rw::Placed>& Resources) {
    rw::Bytes head(rw::BifEntriesOffset + 16 * Resources.size(), 0);
    std::memcpy(head.data(), "BIFFV1  ", 8);
    rw::PutU32(head, 8, Count);
    rw::PutU32(head, 16, rw::BifEntriesOffset);
    for (uint32_t i = 0; i < Resources.size(); ++i) {
        const size_t entry = rw::BifEntriesOffset + 16 * i;
        rw::PutU32(head, entry, i);
        rw::PutU32(head, entry + 4, uint32_t(Resources[i].Offset));
        rw::PutU32(head, entry + 8, uint32_t(Resources[i].Data.size()));
        rw::PutU32(head, entry + 12, rw::ResTypeBam);
    }
    return head;
}

// A BIFC of Size bytes inflated holding Resources, with a table of Count entries.
rw::Bytes Archive(uint32_t Size, uint32_t Count, std::vector<rw::Placed> Resources) {
    const rw::Bytes head = BifHead(Count, Resources);
    Resources.push_back({0, head});
    return rw::WriteSparseBifc(Size, Resources);
}

void WriteGame(const fs::path& Dir) {
    rw::Key key;
    for (uint32_t a = 0; a < 4; ++a) {
        std::vector<rw::Placed> bams;
        for (uint32_t b = 0; b < 50; ++b) {
            bams.push_back({uint64_t(2 * b + 1) * MiB, SmallBam(uint8_t(a * 50 + b))});
            char name[9];
            std::snprintf(name, sizeof name, "A%uB%u", a, b);
            key.Resources.push_back({name, rw::ResTypeBam, rw::Locator(a, b)});
        }
        char name[16];
        std::snprintf(name, sizeof name, "pack%u.bif", a);
        key.Archives.push_back({.Name = std::string("data\\") + name});
        fs::create_directories(Dir / "data");
        rw::SaveFile((Dir / "data" / name).string(), Archive(100 * MiB, 50, bams));
    }
    rw::SaveFile((Dir / "chitin.key").string(), rw::WriteKey(key));
}

// A table of as many entries as the content holds after the header.
uint32_t TableFilling(uint64_t Size) { return uint32_t((Size - rw::BifEntriesOffset) / 16); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kadrograf-memory-cases OUTDIR\n");
        return 2;
    }
    const fs::path out(argv[1]);
    fs::create_directories(out / "game");
    WriteGame(out / "game");

    const uint32_t large = 512 * MiB;
    rw::SaveFile((out / "large.bif").string(),
                 Archive(large, TableFilling(large - MiB), {{large - MiB, SmallBam(9)}}));

    const uint32_t huge = 1536 * MiB;
    fs::create_directories(out / "huge" / "data");
    rw::SaveFile((out / "huge" / "data" / "huge.bif").string(), Archive(huge, TableFilling(huge), {}));
    rw::Key key;
    key.Archives.push_back({.Name = "data\\huge.bif"});
    key.Resources = {{"ONE", rw::ResTypeBam, rw::Locator(0, 0)}, {"TWO", rw::ResTypeBam, rw::Locator(0, 1)}};
    rw::SaveFile((out / "huge" / "chitin.key").string(), rw::WriteKey(key));

    const rw::Bytes zeros(MiB, 0);
    const auto bamc = [](uint32_t Announced, const rw::Bytes& Stream) {
        rw::Bytes bytes(12, 0);
        std::memcpy(bytes.data(), "BAMCV1  ", 8);
        rw::PutU32(bytes, 8, Announced);
        bytes.insert(bytes.end(), Stream.begin(), Stream.end());
        return bytes;
    };
    rw::SaveFile((out / "bomb.bam").string(), bamc(2048u * MiB, rw::DeflateRepeated(zeros, 2048)));
    rw::SaveFile((out / "zeros.bam").string(), bamc(256 * MiB, rw::DeflateRepeated(zeros, 256)));
    return 0;
}
