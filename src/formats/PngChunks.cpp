#include "formats/PngChunks.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "platform/Exceptions.h"

namespace kadrograf {

void PutU32BE(uint8_t* At, uint32_t Value) {
    At[0] = uint8_t(Value >> 24);
    At[1] = uint8_t(Value >> 16);
    At[2] = uint8_t(Value >> 8);
    At[3] = uint8_t(Value);
}

void PutU16BE(uint8_t* At, uint16_t Value) {
    At[0] = uint8_t(Value >> 8);
    At[1] = uint8_t(Value);
}

uint32_t GetU32BE(const uint8_t* At) {
    return uint32_t(At[0]) << 24 | uint32_t(At[1]) << 16 | uint32_t(At[2]) << 8 | At[3];
}

uint16_t GetU16BE(const uint8_t* At) { return uint16_t(At[0] << 8 | At[1]); }

namespace {

// Chunk data is at most 2^31 - 1 bytes.
constexpr uint64_t MaxChunkData = 0x7FFFFFFF;

}  // namespace

void WritePngChunk(TStream& Dest, TPngChunkType Type, std::span<const uint8_t> Prefix, std::span<const uint8_t> Data) {
    const uint64_t length = uint64_t(Prefix.size()) + Data.size();
    if (length > MaxChunkData) throw EInvalidGraphicOperation("A PNG chunk of " + std::to_string(length) + " bytes");
    uint8_t head[8];
    PutU32BE(head, uint32_t(length));
    std::memcpy(head + 4, Type.data(), 4);
    // The CRC covers the type and the data, not the length. zlib takes a null pointer
    // (an empty span's) as a request for the initial value, so empty parts are skipped.
    uLong crc = crc32(0, head + 4, 4);
    if (!Prefix.empty()) crc = crc32_z(crc, Prefix.data(), Prefix.size());
    if (!Data.empty()) crc = crc32_z(crc, Data.data(), Data.size());
    uint8_t tail[4];
    PutU32BE(tail, uint32_t(crc));
    Dest.WriteBuffer(head, sizeof head);
    Dest.WriteBuffer(Prefix.data(), Prefix.size());
    Dest.WriteBuffer(Data.data(), Data.size());
    Dest.WriteBuffer(tail, sizeof tail);
}

std::vector<TPngChunk> PngChunksOf(std::span<const uint8_t> Png) {
    if (Png.size() < sizeof PngSignature || std::memcmp(Png.data(), PngSignature, sizeof PngSignature) != 0)
        throw EFormatError("Not a PNG: no signature");
    std::vector<TPngChunk> chunks;
    size_t at = sizeof PngSignature;
    while (at < Png.size()) {
        if (Png.size() - at < 12) throw EFormatError("PNG chunk cut short at byte " + std::to_string(at));
        const uint32_t length = GetU32BE(Png.data() + at);
        if (length > Png.size() - at - 12) throw EFormatError("PNG chunk cut short at byte " + std::to_string(at));
        TPngChunk chunk;
        std::memcpy(chunk.Type.data(), Png.data() + at + 4, 4);
        chunk.Data = Png.subspan(at + 8, length);
        chunk.Whole = Png.subspan(at, size_t(length) + 12);
        chunks.push_back(chunk);
        at += size_t(length) + 12;
        if (chunk.Type == IEND) break;
    }
    return chunks;
}

bool PngChunkCrcMatches(const TPngChunk& Chunk) {
    const uLong crc = crc32_z(crc32(0, Chunk.Whole.data() + 4, 4), Chunk.Data.data(), Chunk.Data.size());
    return GetU32BE(Chunk.Whole.data() + Chunk.Whole.size() - 4) == uint32_t(crc);
}

}  // namespace kadrograf
