#include "formats/Inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <limits>

#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

const char* const sCorrupt = "the compressed data is corrupt or cut short";

std::string ShortOf(size_t Produced, size_t Announced) {
    return "the compressed data inflates to " + std::to_string(Produced) + " bytes, not the " +
           std::to_string(Announced) + " its header announces";
}

std::string PastOf(size_t Announced) {
    return "the compressed data inflates to more than the " + std::to_string(Announced) +
           " bytes its header announces";
}

// One decompressor per thread: libdeflate's holds 32 KiB of tables, made once.
libdeflate_decompressor& Decompressor() {
    struct TOwner {
        libdeflate_decompressor* D = libdeflate_alloc_decompressor();
        ~TOwner() { libdeflate_free_decompressor(D); }
    };
    thread_local TOwner owner;
    if (!owner.D) throw EOutOfMemory("no memory for a decompressor");
    return *owner.D;
}

}  // namespace

void CheckAnnouncedSize(uint64_t Announced, uint64_t CompressedSize, const std::string& What) {
    if (Announced > MaxInflatedSize)
        throw EFormatError(What + " announces " + std::to_string(Announced) + " bytes inflated, more than the " +
                           std::to_string(MaxInflatedSize) + " we take");
    if (Announced > CompressedSize * MaxInflateRatio)
        throw EFormatError(What + " announces " + std::to_string(Announced) + " bytes inflated, more than " +
                           std::to_string(CompressedSize) + " compressed bytes can hold");
}

void InflateExactly(std::span<const uint8_t> In, std::span<uint8_t> Out) {
    size_t produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(&Decompressor(), In.data(), In.size(), Out.data(), Out.size(), &produced);
    switch (result) {
        case LIBDEFLATE_SUCCESS:
            if (produced != Out.size()) throw EFormatError(ShortOf(produced, Out.size()));
            return;
        case LIBDEFLATE_INSUFFICIENT_SPACE: {
            // libdeflate reads zeros past a cut stream and may run out of room on them; zlib
            // tells a cut stream from a long one.
            TStreamInflater again(Out);
            again.Inflate(In);
            if (!again.Finished()) throw EFormatError(sCorrupt);
            throw EFormatError(PastOf(Out.size()));
        }
        default: throw EFormatError(sCorrupt);
    }
}

// ---- piece by piece, through zlib (libdeflate inflates whole buffers only) ----

struct TStreamInflater::TState {
    z_stream Z = {};
};

TStreamInflater::TStreamInflater(std::span<uint8_t> Out) : FState(std::make_unique<TState>()), FOut(Out) {
    if (inflateInit(&FState->Z) != Z_OK) throw EOutOfMemory("no memory for a decompressor");
    FState->Z.next_out = Out.data();
}

TStreamInflater::~TStreamInflater() { inflateEnd(&FState->Z); }

size_t TStreamInflater::Produced() const { return size_t(FState->Z.next_out - FOut.data()); }

void TStreamInflater::Inflate(std::span<const uint8_t> In) {
    z_stream& z = FState->Z;
    z.next_in = const_cast<Bytef*>(In.data());
    while (!FFinished && (z.next_in < In.data() + In.size())) {
        const size_t room = FOut.size() - Produced();
        const size_t left = size_t(In.data() + In.size() - z.next_in);
        z.avail_in = uInt(std::min<size_t>(left, std::numeric_limits<uInt>::max()));
        z.avail_out = uInt(std::min<size_t>(room, std::numeric_limits<uInt>::max()));
        // Out full: one more byte of room tells a stream that ends here from one that goes on.
        uint8_t probe = 0;
        if (room == 0) {
            z.next_out = &probe;
            z.avail_out = 1;
        }
        const int status = inflate(&z, Z_NO_FLUSH);
        if (room == 0 && z.avail_out == 0) throw EFormatError(PastOf(FOut.size()));
        if (room == 0) z.next_out = FOut.data() + FOut.size();
        if (status == Z_STREAM_END) {
            FFinished = true;
            if (Produced() != FOut.size()) throw EFormatError(ShortOf(Produced(), FOut.size()));
        } else if (status != Z_OK) {
            throw EFormatError(sCorrupt);
        }
    }
}

}  // namespace kadrograf
