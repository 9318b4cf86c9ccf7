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
//   huge.png          a PNG of 32 KB holding 16384 x 16384 pixels of 1 bit (256 MiB as
//                     indexes, 1 GiB as RGBA)
//   wide.gif          a GIF of 12 MB: four images of 65535 x 65535 pixels of zeros (4 Gi
//                     pixels each) on a screen of 8 x 8
//   area/AR0100.WED   a map of 256 x 256 cells (16384 x 16384 pixels, 768 MiB as RGB),
//   area/AR0101.WED   one of 256 x 32 cells (96 MiB as a BMP), both of tileset AR0100.TIS:
//                     four palette tiles of a colour each
//   shared.wed        a map of 25 MB whose 64 overlays of 1580 x 1580 cells share one
//                     tilemap
//   black.tis         16384 solid black page tiles (80 MiB as palette tiles)
//   many.tis          2^20 solid black page tiles (12 MiB), 5 GiB as palette tiles
//   many.json         a description of 5000 frames, each cell.png (a PNG of 256 x 256
//                     pixels in RGBA, 256 KiB decoded) or the same rectangle of it
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AreaWriter.h"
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

void PutU32BE(rw::Bytes& Bytes, uint32_t Value) {
    for (const int shift : {24, 16, 8, 0}) Bytes.push_back(uint8_t(Value >> shift));
}

// A PNG chunk of Type holding Data, with its length and CRC.
void PutPngChunk(rw::Bytes& Png, const char (&Type)[5], const rw::Bytes& Data) {
    PutU32BE(Png, uint32_t(Data.size()));
    const size_t from = Png.size();
    Png.insert(Png.end(), Type, Type + 4);
    Png.insert(Png.end(), Data.begin(), Data.end());
    PutU32BE(Png, uint32_t(crc32(0, Png.data() + from, uInt(Png.size() - from))));
}

// A PNG of Side x Side pixels of BitDepth and ColourType, not interlaced, unfiltered
// Rows deflated, with the palette Palette when it has one.
rw::Bytes SquarePng(uint32_t Side, uint8_t BitDepth, uint8_t ColourType, const rw::Bytes& Palette,
                    const rw::Bytes& Rows) {
    rw::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    rw::Bytes header;
    PutU32BE(header, Side);
    PutU32BE(header, Side);
    header.insert(header.end(), {BitDepth, ColourType, 0, 0, 0});  // deflate, no filter, not interlaced
    PutPngChunk(png, "IHDR", header);
    if (!Palette.empty()) PutPngChunk(png, "PLTE", Palette);
    PutPngChunk(png, "IDAT", rw::Deflate(Rows));
    PutPngChunk(png, "IEND", {});
    return png;
}

// A palette PNG of Side x Side pixels of 1 bit, all of entry 0: its rows of zeros
// deflate to a thousandth of their size.
rw::Bytes BlackPng(uint32_t Side) {
    return SquarePng(Side, 1, 3, {0, 0, 0, 255, 255, 255}, rw::Bytes(size_t(Side) * (1 + Side / 8), 0));
}

// An RGBA PNG of Side x Side pixels, opaque, its colours changing along both sides.
rw::Bytes ColourPng(uint32_t Side) {
    rw::Bytes rows;
    for (uint32_t y = 0; y < Side; ++y) {
        rows.push_back(0);  // no filter
        for (uint32_t x = 0; x < Side; ++x) rows.insert(rows.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
    }
    return SquarePng(Side, 8, 6, {}, rows);
}

// A description of Count frames, every other one the whole of Picture, the rest the same
// rectangle of it.
std::string ManyFrames(const std::string& Picture, uint32_t Count) {
    std::string frames;
    for (uint32_t i = 0; i < Count; ++i)
        frames += std::string(i ? ", " : "") + "{\"image\": \"" + Picture + "\"" +
                  (i % 2 ? ", \"rect\": {\"x\": 16, \"y\": 16, \"w\": 128, \"h\": 128}}" : "}");
    return "{\"cycles\": [{\"frames\": [" + frames + "]}]}\n";
}

// LZW codes of a GIF image, packed from the low bits of each byte.
class TLzwCodes {
public:
    void Put(uint32_t Code, uint32_t Width) {
        FBits |= uint64_t(Code) << FCount;
        for (FCount += Width; FCount >= 8; FCount -= 8, FBits >>= 8) FBytes.push_back(uint8_t(FBits));
    }
    // The codes in sub-blocks of 255 bytes at most, then the block terminator.
    rw::Bytes Blocks() {
        if (FCount > 0) FBytes.push_back(uint8_t(FBits));
        rw::Bytes blocks;
        for (size_t at = 0; at < FBytes.size(); at += 255) {
            const size_t size = std::min<size_t>(255, FBytes.size() - at);
            blocks.push_back(uint8_t(size));
            const auto from = FBytes.begin() + std::ptrdiff_t(at);
            blocks.insert(blocks.end(), from, from + std::ptrdiff_t(size));
        }
        blocks.push_back(0);
        return blocks;
    }

private:
    rw::Bytes FBytes;
    uint64_t FBits = 0;
    uint32_t FCount = 0;
};

// The image data of Pixels pixels of index 0 in codes of at least 3 bits (a minimum code
// size of 2: clear is 4, end 5, the first free code 6). After each clear, index 0, then
// each next free code (a run one longer than the last, as a decoder builds it), until
// the table is nearly full; the last run is an entry already made.
rw::Bytes ZeroLzw(uint64_t Pixels) {
    constexpr uint32_t Clear = 4, End = 5, LastStep = 4000;  // steps below the 4096 codes of 12 bits
    TLzwCodes codes;
    uint32_t width = 3;
    codes.Put(Clear, width);
    while (Pixels > 0) {
        width = 3;
        for (uint32_t step = 0; step <= LastStep && Pixels > 0; ++step) {
            const uint64_t run = std::min<uint64_t>(step + 1, Pixels);  // code 5 + step holds step + 1 pixels
            codes.Put(run == 1 ? 0 : uint32_t(4 + run), width);
            Pixels -= run;
            // As the decoder does: the next code is one bit wider once the count of
            // codes it could make passes what this width holds.
            if (7 + step > (1u << width) && width < 12) ++width;
        }
        codes.Put(Pixels > 0 ? Clear : End, width);
    }
    return codes.Blocks();
}

// A GIF of a Screen x Screen screen, black and white, holding Images images of Side x
// Side pixels of black at its corner.
rw::Bytes ZeroGif(uint16_t Screen, uint16_t Side, uint32_t Images) {
    // The screen's size, a global table of 2 entries (0x80), no background or aspect.
    rw::Bytes gif = {'G', 'I', 'F', '8', '9', 'a', uint8_t(Screen), uint8_t(Screen >> 8), uint8_t(Screen),
                     uint8_t(Screen >> 8), 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    const rw::Bytes data = ZeroLzw(uint64_t(Side) * Side);
    for (uint32_t i = 0; i < Images; ++i) {
        // An image descriptor (at 0, 0, no local table), then the minimum code size.
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, uint8_t(Side), uint8_t(Side >> 8), uint8_t(Side), uint8_t(Side >> 8), 0});
        gif.push_back(2);
        gif.insert(gif.end(), data.begin(), data.end());
    }
    gif.push_back(0x3B);
    return gif;
}

// A map of Width x Height cells of tileset AR0100, cell i showing tile i % 4.
rw::Bytes PlainMap(uint16_t Width, uint16_t Height) {
    rw::WedOverlay overlay{.Width = Width, .Height = Height, .Tileset = "AR0100", .Lookup = {0, 1, 2, 3}};
    for (uint32_t i = 0; i < uint32_t(Width) * Height; ++i) overlay.Cells.push_back({.Start = uint16_t(i % 4)});
    return rw::WriteWed({.Overlays = {overlay}});
}

void WriteAreas(const fs::path& Dir) {
    fs::create_directories(Dir);
    rw::SaveFile((Dir / "AR0100.WED").string(), PlainMap(256, 256));
    rw::SaveFile((Dir / "AR0101.WED").string(), PlainMap(256, 32));
    rw::SaveFile((Dir / "AR0100.TIS").string(),
                 rw::WriteTis({rw::PlainTile(200, 40, 40), rw::PlainTile(40, 200, 40), rw::PlainTile(40, 40, 200),
                               rw::PlainTile(90, 90, 90)}));
}

// A map of Overlays overlays of Side x Side cells, all of them over overlay 0's tilemap
// and lookup table: written with overlay 0's cells alone, the others' records pointed there.
rw::Bytes SharedTilemapMap(uint32_t Overlays, uint16_t Side) {
    rw::Wed wed;
    wed.Overlays.push_back({.Width = Side, .Height = Side, .Tileset = "SHARED",
                            .Cells = std::vector<rw::WedCell>(size_t(Side) * Side), .Lookup = {0}});
    wed.Overlays.resize(Overlays, {.Tileset = "SHARED"});
    rw::Bytes map = rw::WriteWed(wed);
    rw::Bytes first(map.begin() + rw::WedOverlaysOffset, map.begin() + rw::WedOverlaysOffset + rw::WedOverlaySize);
    for (uint32_t i = 1; i < Overlays; ++i)
        std::copy(first.begin(), first.end(), map.begin() + rw::WedOverlaysOffset + i * rw::WedOverlaySize);
    return map;
}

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
    rw::SaveFile((out / "huge.png").string(), BlackPng(16384));
    rw::SaveFile((out / "wide.gif").string(), ZeroGif(8, 65535, 4));
    WriteAreas(out / "area");
    rw::SaveFile((out / "shared.wed").string(), SharedTilemapMap(64, 1580));
    const rw::TisPageTile black{0xFFFFFFFF, 0, 0};
    rw::SaveFile((out / "black.tis").string(), rw::WritePageTis(std::vector<rw::TisPageTile>(16384, black)));
    rw::SaveFile((out / "many.tis").string(), rw::WritePageTis(std::vector<rw::TisPageTile>(1u << 20, black)));
    rw::SaveFile((out / "cell.png").string(), ColourPng(256));
    const std::string many = ManyFrames("cell.png", 5000);
    rw::SaveFile((out / "many.json").string(), rw::Bytes(many.begin(), many.end()));
    return 0;
}
