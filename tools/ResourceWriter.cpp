/*
 * Builds resource files in memory, appending header, tables and data to a byte vector in file
 * order. Offsets are worked out from counts and sizes before the bytes they point at exist, so the
 * offset sums and the order of the appends must change together. BAM, MOS and BIF bytes come out
 * plain; the compressed containers take finished bytes and wrap the streams made by Deflate in
 * their own headers. PutU16 and PutU32 patch such a result afterwards, and SaveFile puts it on
 * disk.
 */
#include "ResourceWriter.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <zlib.h>

namespace rw {

namespace {

void AppendU16(Bytes& Data, uint16_t Value) {
    Data.push_back(uint8_t(Value));
    Data.push_back(uint8_t(Value >> 8));
}

// Low half first, so 0x12345678 is stored as 78 56 34 12.
void AppendU32(Bytes& Data, uint32_t Value) {
    AppendU16(Data, uint16_t(Value));
    AppendU16(Data, uint16_t(Value >> 16));
}

void Append(Bytes& Data, const uint8_t* Begin, size_t Count) { Data.insert(Data.end(), Begin, Begin + Count); }

// Edge of tile Index along an axis of Length pixels cut into Block-pixel tiles; 0 for
// tiles past the end.
uint32_t TileEdge(uint32_t Index, uint32_t Block, uint32_t Length) {
    // The product is taken in 64 bits so that a large Index cannot wrap back into the picture.
    // With Length 100 and Block 64, tile 0 is 64 wide, tile 1 is 36, and tile 2 would start at 128
    // and gets 0.
    const uint64_t start = uint64_t(Index) * Block;
    return start >= Length ? 0 : uint32_t(std::min<uint64_t>(Block, Length - start));
}

uint16_t TilesToCover(uint32_t Length, uint32_t Block) {
    // Rounds up: 100 pixels in tiles of 64 give (100 + 63) / 64 = 2. A Block of 0 gives an empty
    // grid instead of a division by zero.
    return Block == 0 ? 0 : uint16_t((uint64_t(Length) + Block - 1) / Block);
}

// Called before pixels are used by computed position: WriteMos copies whole tile rows through a
// raw pointer and relies on this count.
void RequireSize(const Bytes& Pixels, size_t Expected, const char* What) {
    if (Pixels.size() != Expected)
        throw std::invalid_argument(std::string(What) + ": " + std::to_string(Pixels.size()) + " pixels given, " +
                                    std::to_string(Expected) + " expected");
}

Bytes BifcHeader(uint32_t InflatedSize) {
    Bytes out = {'B', 'I', 'F', 'C', 'V', '1', '.', '0'};
    AppendU32(out, InflatedSize);
    return out;
}

// One block: inflated size, compressed size, one zlib stream.
void AppendBifcBlock(Bytes& Out, const Bytes& Block) {
    const Bytes stream = Deflate(Block);
    AppendU32(Out, uint32_t(Block.size()));
    AppendU32(Out, uint32_t(stream.size()));
    Append(Out, stream.data(), stream.size());
}

}  // namespace

Palette GreyPalette() {
    Palette pal{};
    // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i) SetColor(pal, uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i));
    return pal;
}

void SetColor(Palette& Pal, uint8_t Index, uint8_t Red, uint8_t Green, uint8_t Blue) {
    uint8_t* entry = Pal.data() + 4 * Index;
    entry[0] = Blue;
    entry[1] = Green;
    entry[2] = Red;
    entry[3] = 0;
}

Bytes RleEncode(const Bytes& Pixels, uint8_t RleIndex) {
    Bytes codes;
    for (size_t i = 0; i < Pixels.size();) {
        if (Pixels[i] != RleIndex) {
            codes.push_back(Pixels[i++]);
            continue;
        }
        // The count byte holds run - 1, hence the cap of 256. A run of 300 becomes two pairs, with
        // counts 255 and 43.
        size_t run = 1;
        while (run < 256 && i + run < Pixels.size() && Pixels[i + run] == RleIndex) ++run;
        codes.push_back(RleIndex);
        codes.push_back(uint8_t(run - 1));
        i += run;
    }
    return codes;
}

Bytes WriteBam(const Bam& B) {
    const auto frameCount = uint32_t(B.Frames.size());
    const auto cycleCount = uint32_t(B.Cycles.size());
    size_t lookupLength = 0;
    for (const BamCycle& cycle : B.Cycles) lookupLength += cycle.Frames.size();

    // Frames are encoded ahead of the header because each frame entry needs the stored sizes of
    // the frames before it.
    std::vector<Bytes> data;
    for (const BamFrame& frame : B.Frames) {
        // A frame with Data skips the check, since its Pixels are not stored.
        if (!frame.Data) RequireSize(frame.Pixels, size_t(frame.Width) * frame.Height, "BAM frame");
        data.push_back(frame.Data ? *frame.Data : frame.Compressed ? RleEncode(frame.Pixels, B.RleIndex) : frame.Pixels);
    }

    // With one frame and one cycle of one frame, the palette lies at 24 + 12 + 4 = 40, the lookup
    // table at 1064 and the frame data at 1066.
    const uint32_t paletteOffset = BamFramesOffset + 12 * frameCount + 4 * cycleCount;
    const uint32_t lookupOffset = paletteOffset + 1024;
    uint32_t dataOffset = lookupOffset + uint32_t(2 * lookupLength);

    Bytes out = {'B', 'A', 'M', ' ', 'V', '1', ' ', ' '};
    AppendU16(out, uint16_t(frameCount));
    out.push_back(uint8_t(cycleCount));
    out.push_back(B.RleIndex);
    AppendU32(out, BamFramesOffset);
    AppendU32(out, paletteOffset);
    AppendU32(out, lookupOffset);

    for (size_t f = 0; f < B.Frames.size(); ++f) {
        const BamFrame& frame = B.Frames[f];
        AppendU16(out, frame.Width);
        AppendU16(out, frame.Height);
        AppendU16(out, uint16_t(frame.CenterX));
        AppendU16(out, uint16_t(frame.CenterY));
        // Bit 31 follows Compressed even when Data replaces the encoding, so the caller chooses
        // how replaced bytes are labelled.
        AppendU32(out, dataOffset | (frame.Compressed ? 0 : 0x80000000u));
        dataOffset += uint32_t(data[f].size());
    }
    uint16_t firstIndex = 0;
    for (const BamCycle& cycle : B.Cycles) {
        AppendU16(out, uint16_t(cycle.Frames.size()));
        AppendU16(out, cycle.FirstIndex.value_or(firstIndex));
        // Advances by the cycle's real length even if its FirstIndex was overridden, so an
        // override changes that entry alone. Cycles of 3, 0 and 2 frames start at 3 x 0 = 0, then
        // 3 and 3.
        firstIndex = uint16_t(firstIndex + cycle.Frames.size());
    }
    Append(out, B.Pal.data(), B.Pal.size());
    for (const BamCycle& cycle : B.Cycles)
        for (uint16_t frame : cycle.Frames) AppendU16(out, frame);
    for (const Bytes& d : data) Append(out, d.data(), d.size());
    return out;
}

Bytes WriteMos(const Mos& M) {
    const uint16_t columns = M.Columns.value_or(TilesToCover(M.Width, M.BlockSize));
    const uint16_t rows = M.Rows.value_or(TilesToCover(M.Height, M.BlockSize));
    const size_t tiles = size_t(columns) * rows;
    RequireSize(M.Pixels, size_t(M.Width) * M.Height, "MOS picture");

    Bytes out = {'M', 'O', 'S', ' ', 'V', '1', ' ', ' '};
    AppendU16(out, M.Width);
    AppendU16(out, M.Height);
    AppendU16(out, columns);
    AppendU16(out, rows);
    AppendU32(out, M.BlockSize);
    AppendU32(out, 24);  // palettes right after the header

    for (size_t t = 0; t < tiles; ++t) {
        // Unless there is exactly one palette, each tile needs its own; at() throws
        // std::out_of_range when they run out.
        const Palette& pal = M.Palettes.size() == 1 ? M.Palettes[0] : M.Palettes.at(t);
        Append(out, pal.data(), pal.size());
    }
    // Collected apart, because the whole offset table comes before the first tile's pixels in the
    // file.
    Bytes data;
    Bytes offsets;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            // Counted from the start of the tile data, not of the file, so the first tile has 0.
            AppendU32(offsets, uint32_t(data.size()));
            const uint32_t tw = TileEdge(c, M.BlockSize, M.Width);
            const uint32_t th = TileEdge(r, M.BlockSize, M.Height);
            for (uint32_t y = 0; y < th; ++y) {
                // Start of row y of the tile within the full picture. For Width 100 and BlockSize
                // 64, row 2 of the second tile starts at 2 x 100 + 64 = 264 and is 36 pixels long.
                const size_t at = (size_t(r) * M.BlockSize + y) * M.Width + size_t(c) * M.BlockSize;
                Append(data, M.Pixels.data() + at, tw);
            }
        }
    Append(out, offsets.data(), offsets.size());
    Append(out, data.data(), data.size());
    return out;
}

Bytes WriteBif(const std::vector<BifEntry>& Entries, const std::vector<BifTileset>& Tilesets) {
    const auto count = uint32_t(Entries.size());
    const auto tilesets = uint32_t(Tilesets.size());
    Bytes out = {'B', 'I', 'F', 'F', 'V', '1', ' ', ' '};
    AppendU32(out, count);
    AppendU32(out, tilesets);
    AppendU32(out, BifEntriesOffset);
    // The entry one past the last tileset is where the tables end and the resources begin: for 2
    // files and 1 tileset, 20 + 32 + 20 = 72.
    auto offset = uint32_t(BifTilesetEntryAt(count, tilesets));
    for (uint32_t i = 0; i < count; ++i) {
        const auto size = uint32_t(Entries[i].Data.size());
        AppendU32(out, i);
        AppendU32(out, offset);
        AppendU32(out, size);
        AppendU32(out, Entries[i].ResType);
        offset += size;
    }
    for (uint32_t i = 0; i < tilesets; ++i) {
        const BifTileset& tileset = Tilesets[i];
        AppendU32(out, (i + 1) << 14);
        AppendU32(out, offset);
        // TileSize must not be 0. A partial tile at the end is not counted, yet its bytes are
        // stored and move the offset on.
        AppendU32(out, uint32_t(tileset.Tiles.size() / tileset.TileSize));
        AppendU32(out, tileset.TileSize);
        AppendU32(out, 0x3EB);  // the TIS type, then 2 zero bytes
        offset += uint32_t(tileset.Tiles.size());
    }
    for (const BifEntry& entry : Entries) Append(out, entry.Data.data(), entry.Data.size());
    for (const BifTileset& tileset : Tilesets) Append(out, tileset.Tiles.data(), tileset.Tiles.size());
    return out;
}

Bytes Deflate(const Bytes& Data) {
    // compressBound is the worst case, so the output always fits. compress2 reads size as the room
    // available and sets it to the length written.
    uLongf size = compressBound(uLong(Data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, Data.data(), uLong(Data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress");
    out.resize(size);
    return out;
}

Bytes DeflateRepeated(const Bytes& Piece, uint64_t Times) {
    z_stream z{};
    // Negative window bits give raw deflate without header or checksum; both are added by hand
    // below, around the repeated copies.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib could not start compressing");
    const auto deflated = [&z](const Bytes& In, int Flush) {
        Bytes out(deflateBound(&z, uLong(In.size())) + 16);
        z.next_in = const_cast<Bytef*>(In.data());
        z.avail_in = uInt(In.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        if (deflate(&z, Flush) == Z_STREAM_ERROR || z.avail_in != 0) throw std::runtime_error("zlib could not compress");
        out.resize(out.size() - z.avail_out);
        return out;
    };
    // The order matters, as both calls feed one stream. The copy comes first, so its matches stay
    // within itself, and the flush ends it on a byte boundary, which lets it be appended
    // repeatedly. The end piece holds no content and only closes the stream.
    const Bytes copy = deflated(Piece, Z_FULL_FLUSH), end = deflated({}, Z_FINISH);
    deflateEnd(&z);
    Bytes out = {0x78, 0xDA};  // zlib header: deflate, 32 KiB window, best compression
    out.reserve(out.size() + copy.size() * Times + end.size() + 4);
    for (uint64_t i = 0; i < Times; ++i) Append(out, copy.data(), copy.size());
    Append(out, end.data(), end.size());
    const uLong one = adler32(adler32(0, nullptr, 0), Piece.data(), uInt(Piece.size()));
    uLong sum = adler32(0, nullptr, 0);
    // Joins checksums without reading the content again; the length is that of the second part.
    // With Times 0 the sum stays that of empty data.
    for (uint64_t i = 0; i < Times; ++i) sum = adler32_combine(sum, one, z_off_t(Piece.size()));
    // The zlib checksum is stored high byte first, unlike the other numbers here.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(sum >> shift));
    return out;
}

Bytes WriteCompressedResource(const char (&Signature)[5], const Bytes& Inner) {
    // The array of 5 is four characters and the closing zero, which is dropped here.
    const std::string head = std::string(Signature, 4) + "V1  ";
    Bytes out(head.begin(), head.end());
    AppendU32(out, uint32_t(Inner.size()));
    const Bytes stream = Deflate(Inner);
    Append(out, stream.data(), stream.size());
    return out;
}

Bytes WriteBifc(const Bytes& Bif, uint32_t BlockSize) {
    Bytes out = BifcHeader(uint32_t(Bif.size()));
    // BlockSize is the step and must be above 0. 20000 bytes in blocks of 8192 give 8192, 8192 and
    // 3616; an empty Bif gives the header alone.
    for (size_t at = 0; at < Bif.size(); at += BlockSize)
        AppendBifcBlock(out, Bytes(Bif.begin() + long(at), Bif.begin() + long(std::min(Bif.size(), at + BlockSize))));
    return out;
}

Bytes WriteSparseBifc(uint32_t Size, const std::vector<Placed>& Content, uint32_t BlockSize) {
    Bytes out = BifcHeader(Size);
    Bytes zeros;  // the block of zeros as appended, for BlockSize bytes
    // A 64-bit position cannot wrap when Size is close to 4 GiB.
    for (uint64_t at = 0; at < Size; at += BlockSize) {
        Bytes block(std::min<uint64_t>(BlockSize, Size - at), 0);
        bool empty = true;
        for (const Placed& p : Content) {
            // Copies only the overlap with this block. With blocks of 16, four bytes placed at 14
            // put two at the end of block 0 and two at the start of block 1. Later entries
            // overwrite earlier ones, and bytes past Size are dropped.
            for (uint64_t i = std::max(p.Offset, at); i < std::min(p.Offset + p.Data.size(), at + block.size()); ++i) {
                block[i - at] = p.Data[i - p.Offset];
                empty = false;
            }
        }
        // A short last block is deflated on its own, because the kept zero block states a full
        // BlockSize.
        if (!empty || block.size() != BlockSize) {
            AppendBifcBlock(out, block);
            continue;
        }
        if (zeros.empty()) AppendBifcBlock(zeros, block);
        Append(out, zeros.data(), zeros.size());
    }
    return out;
}

Bytes WriteCbf(const Bytes& Bif, const std::string& Name) {
    Bytes out = {'B', 'I', 'F', ' ', 'V', '1', '.', '0'};
    // The closing zero counts: "data.bif" is stored with length 9.
    AppendU32(out, uint32_t(Name.size() + 1));
    out.insert(out.end(), Name.begin(), Name.end());
    out.push_back(0);
    const Bytes stream = Deflate(Bif);
    AppendU32(out, uint32_t(Bif.size()));
    AppendU32(out, uint32_t(stream.size()));
    Append(out, stream.data(), stream.size());
    return out;
}

void PutU16(Bytes& Data, size_t Position, uint16_t Value) {
    // Overwrites and never grows Data; at() throws std::out_of_range past the end.
    Data.at(Position) = uint8_t(Value);
    Data.at(Position + 1) = uint8_t(Value >> 8);
}

void PutU32(Bytes& Data, size_t Position, uint32_t Value) {
    PutU16(Data, Position, uint16_t(Value));
    PutU16(Data, Position + 2, uint16_t(Value >> 16));
}

void SaveFile(const std::string& FileName, const Bytes& Data) {
    std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
    // Closing flushes the buffer, so a late write error shows up only in the test after it.
    file.close();
    if (!file) throw std::runtime_error("Cannot write " + FileName);
}

}  // namespace rw
