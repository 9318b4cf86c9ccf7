// Inflating the zlib streams of compressed resources, archives and texture pages. Every
// container announces how large its content is; that size is checked against what its
// compressed bytes can hold before anything is allocated, and a stream must inflate to
// exactly that size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kadrograf {

// Deflate cannot expand a byte into more than 1032 (runs of 258-byte copies at two bits
// a copy); a zlib stream of N bytes that claims more than N x 1032 is lying.
constexpr uint64_t MaxInflateRatio = 1032;

// The largest content we inflate: 2 GiB, the readers' offsets being 32-bit signed. Real
// archives stay below a few hundred MB.
constexpr uint64_t MaxInflatedSize = uint64_t(1) << 31;

// Raises EFormatError, saying what What is, when Announced bytes cannot come out of
// CompressedSize bytes of a zlib stream or pass MaxInflatedSize.
void CheckAnnouncedSize(uint64_t Announced, uint64_t CompressedSize, const std::string& What);

// Inflates the one zlib stream in In into Out, which it must fill exactly; bytes after
// the stream's end are ignored. Raises EFormatError for a corrupt or cut stream, one that
// inflates to fewer bytes than Out holds, or one that would inflate past it (nothing is
// written beyond Out).
void InflateExactly(std::span<const uint8_t> In, std::span<uint8_t> Out);

// One zlib stream inflated piece by piece into a buffer of known size, for content too
// large to hold compressed and inflated at once.
class TStreamInflater {
public:
    explicit TStreamInflater(std::span<uint8_t> Out);
    ~TStreamInflater();
    TStreamInflater(const TStreamInflater&) = delete;
    TStreamInflater& operator=(const TStreamInflater&) = delete;

    // Inflates the next input bytes, all of which are consumed unless the stream ends
    // among them. Raises EFormatError as InflateExactly does; a stream that ends before
    // Out is full is an error, one that is still going when Out is full also.
    void Inflate(std::span<const uint8_t> In);
    // Bytes of Out written so far.
    size_t Produced() const;
    bool Finished() const { return FFinished; }

private:
    struct TState;
    std::unique_ptr<TState> FState;
    std::span<uint8_t> FOut;
    bool FFinished = false;
};

}  // namespace kadrograf
