// Compressed containers: BAMC / MOSC resources (one zlib stream holding a whole BAM or
// MOS file), BIFC archives (a chain of zlib blocks) and single-stream "BIF V1.0"
// archives, each given to the readers as a stream of the inflated bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Streams.h"

namespace kadrograf {

// The 8 bytes a resource or archive begins with, read without raising (zeros past the end).
struct TSignature {
    char Bytes[8] = {};
    std::string_view Type() const { return {Bytes, 4}; }
    std::string_view Version() const { return {Bytes + 4, 4}; }
};
TSignature ReadSignature(TStream& Src, int64_t Offset);

// "BAMC" or "MOSC": a resource that must be inflated before it is read.
bool IsCompressedResource(const TSignature& Signature);

// The BAMC / MOSC resource of Size bytes at Offset in Src, inflated into memory (position
// 0). Raises EFormatError for a version other than "V1  ", an announced size past what
// the data can hold or past MaxResourceInflatedSize (before allocating), a corrupt stream
// or one of another size, and a compressed container or another kind of resource inside
// (told from the first bytes inflated, before the rest is).
std::unique_ptr<TMemoryStream> InflateResource(TStream& Src, int64_t Offset, int64_t Size);

// Resource (a whole BAM or MOS file) as its compressed container: Type ("BAMC" or
// "MOSC"), "V1  ", the resource's size, then the resource as one zlib stream at
// libdeflate's strongest level. Raises EFormatError for a resource past
// MaxResourceInflatedSize, which InflateResource would refuse.
std::vector<uint8_t> CompressResource(std::string_view Type, std::span<const uint8_t> Resource);

// A compressed archive's content, inflated front to back as far as reads need it and
// kept, so that reading an archive's entry table inflates only the blocks it lies in.
// The content is kept in pieces allocated as they are inflated: memory grows with what
// was read, never to the whole announced size at once. Shared by the streams that read
// it, on any thread.
class TInflatedArchive {
public:
    // Reads the header of the BIFC or "BIF V1.0" archive in File and inflates the
    // content's first bytes; raises EFormatError for an announced size past what the file
    // can hold and for content that is not a "BIFFV1  " archive (a compressed container
    // inside, or anything else).
    explicit TInflatedArchive(std::unique_ptr<TFileStream> File);
    ~TInflatedArchive();

    // "BIFC V1.0" or "BIF V1.0".
    const std::string& Container() const { return FContainer; }
    uint64_t Size() const { return FSize; }
    // Copies up to Count bytes from Position (inflating what is still missing); returns
    // the count copied. Raises EFormatError when the compressed data is bad, again on
    // every later read of what lies past the fault, and EOutOfMemory when there is no
    // memory for the content (again on every later read, the inflating being cut short).
    size_t ReadAt(uint64_t Position, void* Buffer, size_t Count);

private:
    void ReadHeader();
    void InflateUpTo(uint64_t End);
    void InflateNextBlock();
    void InflateNextPiece();
    // The room from content byte Position to the end of its piece, the piece allocated
    // when first needed.
    std::span<uint8_t> RoomAt(uint64_t Position);

    std::unique_ptr<TFileStream> FFile;
    std::string FContainer;
    bool FBlocks = false;  // BIFC: a chain of blocks; otherwise one stream
    uint64_t FSize = 0;
    // The content in pieces of ArchivePiece bytes (the last one shorter), each allocated
    // when inflating first reaches it; never moved once written.
    std::vector<std::unique_ptr<uint8_t[]>> FPieces;
    std::mutex FLock;
    uint64_t FDone = 0;       // bytes of the content inflated
    std::exception_ptr FFailure;  // the error that stopped inflating, if any
    struct TStreamState;
    std::unique_ptr<TStreamState> FStream;  // single-stream archives
};

// A reader of a compressed archive's inflated content with a position of its own.
class TInflatedArchiveStream : public TStream {
public:
    explicit TInflatedArchiveStream(std::shared_ptr<TInflatedArchive> Archive) : FArchive(std::move(Archive)) {}
    size_t Read(void* Buffer, size_t Count) override;
    size_t Write(const void* Buffer, size_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() const override { return int64_t(FArchive->Size()); }

private:
    std::shared_ptr<TInflatedArchive> FArchive;
};

}  // namespace kadrograf
