#include "formats/Compressed.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/Inflate.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

constexpr int64_t CompressedResourceHeader = 12;  // signature, version, inflated size
constexpr int64_t BifcBlocksOffset = 12;         // signature, version, inflated size
constexpr int64_t BlockHeader = 8;               // inflated size, compressed size
// Compressed input of a single-stream archive read in pieces of this size, so that
// reading its first entries inflates little of it.
constexpr size_t StreamPiece = size_t(1) << 20;

bool IsContainer(std::string_view Type) { return Type == "BAMC" || Type == "MOSC" || Type == "BIFC"; }

// Bytes of Src from Position to its end, none when past it.
int64_t Remaining(const TStream& Src, int64_t Position) { return std::max<int64_t>(Src.Size() - Position, 0); }

uint32_t ReadU32(TStream& Src) {
    uint32_t value = 0;
    Src.ReadBuffer(&value, sizeof value);
    return value;
}

}  // namespace

TSignature ReadSignature(TStream& Src, int64_t Offset) {
    TSignature signature;
    Src.Seek(Offset, TSeekOrigin::soBeginning);
    Src.Read(signature.Bytes, sizeof signature.Bytes);
    return signature;
}

bool IsCompressedResource(const TSignature& Signature) {
    return Signature.Type() == "BAMC" || Signature.Type() == "MOSC";
}

std::unique_ptr<TMemoryStream> InflateResource(TStream& Src, int64_t Offset, int64_t Size) {
    const TSignature signature = ReadSignature(Src, Offset);
    const std::string container(signature.Type());
    if (signature.Version() != "V1  ")
        throw EFormatError(container + " version \"" + std::string(signature.Version()) + "\" is not supported");
    Size = std::min(Size, Remaining(Src, Offset));
    if (Size < CompressedResourceHeader) throw EFormatError("the " + container + " header is cut short");
    Src.Seek(Offset + 8, TSeekOrigin::soBeginning);
    const uint32_t inflated = ReadU32(Src);
    const auto compressedSize = uint64_t(Size - CompressedResourceHeader);
    CheckAnnouncedSize(inflated, compressedSize, "the " + container + " header");

    std::vector<uint8_t> compressed(compressedSize);
    Src.ReadBuffer(compressed.data(), compressed.size());
    auto out = std::make_unique<TMemoryStream>();
    InflateExactly(compressed, {out->WriteInPlace(inflated), inflated});
    out->SetPosition(0);

    const TSignature inner = ReadSignature(*out, 0);
    if (IsContainer(inner.Type()))
        throw EFormatError("the " + container + " data holds another compressed container (" +
                           std::string(inner.Type()) + ")");
    const char* const held = container == "BAMC" ? "BAM " : "MOS ";
    if (inner.Type() != held)
        throw EFormatError("the " + container + " data does not begin with \"" + held + "\"");
    out->SetPosition(0);
    return out;
}

// ---- compressed archives ----

struct TInflatedArchive::TStreamState {
    std::unique_ptr<TStreamInflater> Inflater;
    uint64_t InputLeft = 0;  // compressed bytes not yet fed
    std::vector<uint8_t> Piece;
};

TInflatedArchive::TInflatedArchive(std::unique_ptr<TFileStream> File) : FFile(std::move(File)) {
    const TSignature signature = ReadSignature(*FFile, 0);
    FBlocks = signature.Type() == "BIFC";
    FContainer = std::string(signature.Type().substr(0, FBlocks ? 4 : 3)) + ' ' + std::string(signature.Version());
    try {
        ReadHeader();
    } catch (const EReadError&) {
        throw EFormatError("the " + FContainer + " header is cut short");
    }
    FData = std::make_unique_for_overwrite<uint8_t[]>(FSize);
    if (!FBlocks) FStream->Inflater = std::make_unique<TStreamInflater>(std::span(FData.get(), FSize));
}

TInflatedArchive::~TInflatedArchive() = default;

void TInflatedArchive::ReadHeader() {
    FFile->Seek(8, TSeekOrigin::soBeginning);
    if (FBlocks) {
        FSize = ReadU32(*FFile);
        CheckAnnouncedSize(FSize, uint64_t(Remaining(*FFile, BifcBlocksOffset)), "the BIFC header");
        return;
    }
    // Name length and name (the archive's own file name, of no use here), sizes, stream.
    const uint32_t nameLength = ReadU32(*FFile);
    FFile->Seek(nameLength, TSeekOrigin::soCurrent);
    FSize = ReadU32(*FFile);
    const uint32_t compressed = ReadU32(*FFile);
    FStream = std::make_unique<TStreamState>();
    FStream->InputLeft = std::min<uint64_t>(compressed, uint64_t(Remaining(*FFile, FFile->Position())));
    CheckAnnouncedSize(FSize, FStream->InputLeft, "the BIF V1.0 header");
}

size_t TInflatedArchive::ReadAt(uint64_t Position, void* Buffer, size_t Count) {
    if (Position >= FSize || Count == 0) return 0;
    Count = size_t(std::min<uint64_t>(Count, FSize - Position));
    {
        const std::lock_guard lock(FLock);
        InflateUpTo(Position + Count);
    }
    // Inflated bytes never change again, and the lock published them.
    std::memcpy(Buffer, FData.get() + Position, Count);
    return Count;
}

void TInflatedArchive::InflateUpTo(uint64_t End) {
    if (End <= FDone) return;
    if (!FFailure.empty()) throw EFormatError(FFailure);
    try {
        while (FDone < End) FBlocks ? InflateNextBlock() : InflateNextPiece();
    } catch (const std::exception& e) {
        FFailure = e.what();
        throw EFormatError(FFailure);
    }
}

void TInflatedArchive::InflateNextBlock() {
    const auto stopsShort = [this] {
        return EFormatError("the BIFC blocks stop at " + std::to_string(FDone) + " of the " + std::to_string(FSize) +
                            " bytes its header announces");
    };
    if (Remaining(*FFile, FFile->Position()) < BlockHeader) throw stopsShort();
    const uint32_t inflated = ReadU32(*FFile);
    const uint32_t compressed = ReadU32(*FFile);
    const std::string block = "the BIFC block at byte " + std::to_string(FFile->Position() - BlockHeader);
    if (inflated > FSize - FDone)
        throw EFormatError(block + " inflates to " + std::to_string(inflated) + " bytes, past the archive's " +
                           std::to_string(FSize));
    if (compressed > uint64_t(Remaining(*FFile, FFile->Position())))
        throw EFormatError(block + " announces " + std::to_string(compressed) +
                           " compressed bytes, past the end of the file");
    CheckAnnouncedSize(inflated, compressed, block);
    std::vector<uint8_t> input(compressed);
    FFile->ReadBuffer(input.data(), input.size());
    InflateExactly(input, {FData.get() + FDone, inflated});
    FDone += inflated;
}

void TInflatedArchive::InflateNextPiece() {
    TStreamState& s = *FStream;
    if (s.InputLeft == 0 || s.Inflater->Finished())
        throw EFormatError("the BIF V1.0 stream stops at " + std::to_string(FDone) + " of the " +
                           std::to_string(FSize) + " bytes its header announces");
    s.Piece.resize(size_t(std::min<uint64_t>(s.InputLeft, StreamPiece)));
    FFile->ReadBuffer(s.Piece.data(), s.Piece.size());
    s.InputLeft -= s.Piece.size();
    s.Inflater->Inflate(s.Piece);
    FDone = s.Inflater->Produced();
}

size_t TInflatedArchiveStream::Read(void* Buffer, size_t Count) {
    if (FPosition < 0) return 0;
    const size_t read = FArchive->ReadAt(uint64_t(FPosition), Buffer, Count);
    FPosition += int64_t(read);
    return read;
}

size_t TInflatedArchiveStream::Write(const void*, size_t) { return 0; }

int64_t TInflatedArchiveStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    FPosition = SeekTarget(FPosition, Size(), Offset, Origin);
    return FPosition;
}

}  // namespace kadrograf
