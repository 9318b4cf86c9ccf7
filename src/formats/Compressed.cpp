/*
 * Inflates compressed resources and archives, and packs resources the other way. A single resource
 * is checked, peeked at and inflated whole into a memory stream. An archive is inflated strictly
 * front to back, as far as reads demand, into pieces that stay in memory; FDone marks how far it
 * has come, and a lock guards that progress. Archive streams add a position of their own over the
 * shared archive. The file's position is part of the inflating state: reading the header leaves it
 * at the first compressed byte, and each step continues from there.
 */
#include "formats/Compressed.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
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
// An archive's content is kept in pieces of this size: allocated as inflating reaches
// them, at most one piece past what was read.
constexpr size_t ArchivePiece = size_t(1) << 20;

bool IsContainer(std::string_view Type) {
    // "BIF " with its space is the compressed form; a plain archive begins with "BIFF" and does
    // not match.
    return Type == "BAMC" || Type == "MOSC" || Type == "BIFC" || Type == "BIF ";
}

// Raises EFormatError unless the content of Container, which begins with Inner, begins
// with Held: a compressed container inside is named as one.
void CheckHeld(const std::string& Container, const TSignature& Inner, std::string_view Held) {
    // Tested first so that a nested container gets its own message instead of the general one
    // below.
    if (IsContainer(Inner.Type()))
        throw EFormatError("the " + Container + " data holds another compressed container (" +
                           std::string(Inner.Type()) + ")");
    // Compares as many bytes as Held has: "BAM " tests the type alone, "BIFFV1  " the version as
    // well.
    if (std::string_view(Inner.Bytes, Held.size()) != Held)
        throw EFormatError("the " + Container + " data does not begin with \"" + std::string(Held) + "\"");
}

// The first bytes of the content of a zlib stream of Size bytes inflated: the rest is
// not inflated. Raises EFormatError for a stream that is corrupt there.
TSignature FirstInflated(std::span<const uint8_t> Stream, uint64_t Size) {
    TSignature signature;
    // The inflater is told the full size but given room for the signature only, so content of the
    // wrong kind is found before the whole output is allocated.
    TStreamInflater(Size).Inflate(Stream, {reinterpret_cast<uint8_t*>(signature.Bytes), sizeof signature.Bytes});
    return signature;
}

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
    // A non-raising read: past the end of the stream, the missing bytes keep what the signature
    // started with.
    Src.Read(signature.Bytes, sizeof signature.Bytes);
    return signature;
}

bool IsCompressedResource(const TSignature& Signature) {
    return Signature.Type() == "BAMC" || Signature.Type() == "MOSC";
}

std::unique_ptr<TMemoryStream> InflateResource(TStream& Src, int64_t Offset, int64_t Size) {
    const TSignature signature = ReadSignature(Src, Offset);
    // The type itself is not checked here, so callers should ask IsCompressedResource first:
    // anything other than BAMC is expected to hold a MOS.
    const std::string container(signature.Type());
    if (signature.Version() != "V1  ")
        throw EFormatError(container + " version \"" + std::string(signature.Version()) + "\" is not supported");
    // The caller's size may reach past the stream. With 100 given and 60 bytes left, Size becomes
    // 60, which leaves 48 compressed bytes after the header.
    Size = std::min(Size, Remaining(Src, Offset));
    if (Size < CompressedResourceHeader) throw EFormatError("the " + container + " header is cut short");
    Src.Seek(Offset + 8, TSeekOrigin::soBeginning);
    const uint32_t inflated = ReadU32(Src);
    const auto compressedSize = uint64_t(Size - CompressedResourceHeader);
    // The announced size comes from the data, so it is held against the compressed size and the
    // resource limit before any buffer of that size is made.
    CheckAnnouncedSize(inflated, compressedSize, "the " + container + " header");
    if (inflated > MaxResourceInflatedSize)
        throw EFormatError("the " + container + " header announces " + std::to_string(inflated) +
                           " bytes inflated, more than the " + std::to_string(MaxResourceInflatedSize) +
                           " a single resource may have");

    std::vector<uint8_t> compressed(compressedSize);
    Src.ReadBuffer(compressed.data(), compressed.size());
    CheckHeld(container, FirstInflated(compressed, inflated), container == "BAMC" ? "BAM " : "MOS ");
    auto out = std::make_unique<TMemoryStream>();
    InflateExactly(compressed, {out->WriteInPlace(inflated), inflated});
    out->SetPosition(0);
    return out;
}

// ---- compressed archives ----

struct TInflatedArchive::TStreamState {
    std::unique_ptr<TStreamInflater> Inflater;
    uint64_t InputLeft = 0;  // compressed bytes not yet read from the file
    std::vector<uint8_t> Piece;
    // Views Piece, so Piece may be refilled only once this is empty.
    std::span<const uint8_t> Pending;  // of Piece, not yet fed
};

TInflatedArchive::TInflatedArchive(std::unique_ptr<TFileStream> File) : FFile(std::move(File)) {
    const TSignature signature = ReadSignature(*FFile, 0);
    FBlocks = signature.Type() == "BIFC";
    // Drops the type's trailing space for the single-stream form, so that messages read "BIF V1.0"
    // with one space.
    FContainer = std::string(signature.Type().substr(0, FBlocks ? 4 : 3)) + ' ' + std::string(signature.Version());
    try {
        ReadHeader();
    } catch (const EReadError&) {
        throw EFormatError("the " + FContainer + " header is cut short");
    }
    // Rounds up: 2,500,000 bytes need 3 pieces. The slots stay null until RoomAt fills them, and
    // the vector must not be resized later, because ReadAt indexes it outside the lock.
    FPieces.resize(size_t((FSize + ArchivePiece - 1) / ArchivePiece));
    if (!FBlocks) FStream->Inflater = std::make_unique<TStreamInflater>(FSize);
    TSignature inner;
    // Reading the signature inflates the beginning of the archive, so damage there shows on
    // opening.
    ReadAt(0, inner.Bytes, sizeof inner.Bytes);
    CheckHeld(FContainer, inner, "BIFFV1  ");
}

// Defined here because destroying FStream needs the complete TStreamState.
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
    // A name of 10 bytes puts the sizes at 22 and 26 and the stream at 30.
    FFile->Seek(nameLength, TSeekOrigin::soCurrent);
    FSize = ReadU32(*FFile);
    const uint32_t compressed = ReadU32(*FFile);
    FStream = std::make_unique<TStreamState>();
    FStream->InputLeft = std::min<uint64_t>(compressed, uint64_t(Remaining(*FFile, FFile->Position())));
    CheckAnnouncedSize(FSize, FStream->InputLeft, "the BIF V1.0 header");
}

size_t TInflatedArchive::ReadAt(uint64_t Position, void* Buffer, size_t Count) {
    if (Position >= FSize || Count == 0) return 0;
    // Cuts the request at the archive's end, so the sum below stays within FSize; callers see a
    // short count there and 0 beyond it.
    Count = size_t(std::min<uint64_t>(Count, FSize - Position));
    {
        // Held while inflating but not while copying, so readers of content that is ready do not
        // wait for each other's copies.
        const std::lock_guard lock(FLock);
        InflateUpTo(Position + Count);
    }
    // Inflated bytes never change again, and the lock published them.
    auto* out = static_cast<uint8_t*>(Buffer);
    for (size_t copied = 0; copied < Count;) {
        const uint64_t at = Position + copied;
        const size_t inPiece = size_t(at % ArchivePiece);
        // Copies up to the piece's end at most: 10 bytes from position 1048570 are 6 from the
        // first piece and 4 from the second.
        const size_t count = std::min(Count - copied, ArchivePiece - inPiece);
        std::memcpy(out + copied, FPieces[size_t(at / ArchivePiece)].get() + inPiece, count);
        copied += count;
    }
    return Count;
}

void TInflatedArchive::InflateUpTo(uint64_t End) {
    // Comes before the failure test, so what was inflated before an error stays readable.
    if (End <= FDone) return;
    // A failed step leaves the file position and the inflater midway, so it is not retried: later
    // calls that need more get the same error.
    if (FFailure) std::rethrow_exception(FFailure);
    try {
        while (FDone < End) FBlocks ? InflateNextBlock() : InflateNextPiece();
    } catch (const std::bad_alloc&) {
        // Kept apart from the case below, so that a lack of memory is not reported as a damaged
        // archive.
        FFailure = std::make_exception_ptr(EOutOfMemory("no memory to inflate the " + FContainer + " archive past byte " +
                                                        std::to_string(FDone) + " of " + std::to_string(FSize)));
        std::rethrow_exception(FFailure);
    } catch (const std::exception& e) {
        FFailure = std::make_exception_ptr(EFormatError(e.what()));
        std::rethrow_exception(FFailure);
    }
}

std::span<uint8_t> TInflatedArchive::RoomAt(uint64_t Position) {
    // Position must be below FSize. The room ends at the piece's end, and the last piece has just
    // the bytes that remain: 402,848 for an archive of 2,500,000.
    const size_t index = size_t(Position / ArchivePiece), at = size_t(Position % ArchivePiece);
    const size_t size = size_t(std::min<uint64_t>(ArchivePiece, FSize - uint64_t(index) * ArchivePiece));
    std::unique_ptr<uint8_t[]>& piece = FPieces[index];
    // The memory is left uninitialised; readers do not see it before FDone has passed it.
    if (!piece) piece = std::make_unique_for_overwrite<uint8_t[]>(size);
    return {piece.get() + at, size - at};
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
    // FDone does not exceed FSize, so the subtraction cannot wrap, whereas adding inflated to
    // FDone might in a narrower type.
    if (inflated > FSize - FDone)
        throw EFormatError(block + " inflates to " + std::to_string(inflated) + " bytes, past the archive's " +
                           std::to_string(FSize));
    // Comes before the input buffer is allocated, so a false size cannot ask for more than the
    // file holds.
    if (compressed > uint64_t(Remaining(*FFile, FFile->Position())))
        throw EFormatError(block + " announces " + std::to_string(compressed) +
                           " compressed bytes, past the end of the file");
    CheckAnnouncedSize(inflated, compressed, block);
    std::vector<uint8_t> input(compressed);
    FFile->ReadBuffer(input.data(), input.size());
    // An empty block is still checked, but FDone stays put and the caller's loop moves on to the
    // next block.
    if (inflated == 0) return InflateExactly(input, {});
    const std::span<uint8_t> room = RoomAt(FDone);
    if (inflated <= room.size()) {
        InflateExactly(input, room.first(inflated));
        FDone += inflated;
        return;
    }
    // A block across pieces: inflated piece by piece, and counted once it is all there.
    TStreamInflater inflater(inflated);
    std::span<const uint8_t> in(input);
    while (inflater.Produced() < inflated) {
        if (in.empty()) throw EFormatError(block + " is corrupt or cut short");
        // With FDone at 1,000,000, a block of 100,000 bytes puts its first 48,576 in one piece and
        // the other 51,424 in the next.
        inflater.Inflate(in, RoomAt(FDone + inflater.Produced()));
    }
    FDone += inflated;
}

void TInflatedArchive::InflateNextPiece() {
    TStreamState& s = *FStream;
    if (s.Pending.empty()) {
        if (s.InputLeft == 0 || s.Inflater->Finished())
            throw EFormatError("the BIF V1.0 stream stops at " + std::to_string(FDone) + " of the " +
                               std::to_string(FSize) + " bytes its header announces");
        s.Piece.resize(size_t(std::min<uint64_t>(s.InputLeft, StreamPiece)));
        FFile->ReadBuffer(s.Piece.data(), s.Piece.size());
        s.InputLeft -= s.Piece.size();
        s.Pending = s.Piece;
    }
    // Advances by what came out, at most to the end of the current piece; InflateUpTo calls again
    // until it has enough.
    FDone += s.Inflater->Inflate(s.Pending, RoomAt(FDone));
}

size_t TInflatedArchiveStream::Read(void* Buffer, size_t Count) {
    if (FPosition < 0) return 0;
    // The archive handles its own end and locking, so streams that share it need to keep no more
    // than their position.
    const size_t read = FArchive->ReadAt(uint64_t(FPosition), Buffer, Count);
    FPosition += int64_t(read);
    return read;
}

size_t TInflatedArchiveStream::Write(const void*, size_t) { return 0; }

int64_t TInflatedArchiveStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    // Measured against the inflated size. Seeking inflates nothing; the next read does.
    FPosition = SeekTarget(FPosition, Size(), Offset, Origin);
    return FPosition;
}

std::vector<uint8_t> CompressResource(std::string_view Type, std::span<const uint8_t> Resource) {
    // The same limit that InflateResource enforces, so what is packed here is not refused there
    // for its size.
    if (Resource.size() > MaxResourceInflatedSize)
        throw EFormatError("the " + std::string(Type.substr(0, 3)) + " is " + std::to_string(Resource.size()) +
                           " bytes, more than the " + std::to_string(MaxResourceInflatedSize) + " a " +
                           std::string(Type) + " may hold");
    uint8_t header[12];
    // Type must have at least 4 characters, since four bytes are copied whatever its length.
    std::memcpy(header, Type.data(), 4);
    std::memcpy(header + 4, "V1  ", 4);
    const auto inflated = uint32_t(Resource.size());
    std::memcpy(header + 8, &inflated, sizeof inflated);
    return HeaderAndZlib(header, Resource, StrongestDeflate);
}

}  // namespace kadrograf
