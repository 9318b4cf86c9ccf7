#include "export/PngWriting.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "export/Exports.h"
#include "platform/Exceptions.h"
#include "platform/ReusedStore.h"
#include "platform/Uninitialized.h"

namespace kadrograf {

namespace {

struct TSpngFree {
    void operator()(spng_ctx* Context) const { spng_ctx_free(Context); }
};
using TSpngContext = std::unique_ptr<spng_ctx, TSpngFree>;

// What spng writes, gathered into large pieces before it goes to the stream: spng hands
// over a chunk at a time, and a file stream makes a system call for each write. An
// exception from the stream must not cross spng's C frames: it is kept, spng is told
// the write failed, and the exception is raised again once spng has returned.
class TSpngSink {
public:
    explicit TSpngSink(TStream& Dest) : FDest(Dest), FBuffer(SpareBuffer) {}

    static int Write(spng_ctx*, void* User, void* Data, size_t Length) {
        auto* self = static_cast<TSpngSink*>(User);
        try {
            self->Put(static_cast<const uint8_t*>(Data), Length);
            return 0;
        } catch (...) {
            self->FError = std::current_exception();
            return SPNG_IO_ERROR;
        }
    }

    void Flush() {
        FDest.WriteBuffer(FBuffer->data(), FBuffer->size());
        FBuffer->clear();
    }

    // After a failed spng call: the stream's own exception, if that was the cause.
    void RaiseStreamError() const {
        if (FError) std::rethrow_exception(FError);
    }

private:
    void Put(const uint8_t* Data, size_t Length) {
        if (FBuffer->size() + Length > Capacity) Flush();
        if (Length >= Capacity)
            FDest.WriteBuffer(Data, Length);
        else
            FBuffer->insert(FBuffer->end(), Data, Data + Length);
    }

    using TBytes = std::vector<uint8_t, TUninitializedAllocator<uint8_t>>;
    static constexpr size_t Capacity = size_t(1) << 20;
    // Grown to the size of the files a thread writes once, not for every file.
    static inline thread_local TBytes SpareBuffer;
    TStream& FDest;
    TReusedStore<TBytes> FBuffer;
    std::exception_ptr FError;
};

// The encoder's working memory (spng's and zlib's, some 300 KB at level 6 whatever the
// picture's size), kept per thread from one picture to the next. Allocated and freed
// for every frame of a batch, it went back to the system each time and was faulted in
// again: most of a batch's time went to that.
class TEncoderMemory {
public:
    static spng_alloc Functions() { return {&Allocate, &Reallocate, &AllocateZeroed, &Release}; }

private:
    // Each block begins with its capacity; a released block is kept for the next request
    // it holds, up to MaxKept of them.
    struct alignas(std::max_align_t) THeader {
        size_t Capacity;
    };
    static constexpr size_t MaxKept = 32;

    struct TKept {
        std::vector<THeader*> Blocks;
        ~TKept() {
            for (THeader* block : Blocks) std::free(block);
        }
    };
    static inline thread_local TKept Kept;

    static void* Allocate(size_t Size) {
        std::vector<THeader*>& kept = Kept.Blocks;
        // The smallest kept block that holds Size.
        auto best = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if ((*it)->Capacity >= Size && (best == kept.end() || (*it)->Capacity < (*best)->Capacity)) best = it;
        if (best != kept.end()) {
            THeader* block = *best;
            kept.erase(best);
            return block + 1;
        }
        if (Size > SIZE_MAX - sizeof(THeader)) return nullptr;
        auto* block = static_cast<THeader*>(std::malloc(sizeof(THeader) + Size));
        if (!block) return nullptr;
        block->Capacity = Size;
        return block + 1;
    }

    static void* AllocateZeroed(size_t Count, size_t Size) {
        if (Size != 0 && Count > SIZE_MAX / Size) return nullptr;
        void* memory = Allocate(Count * Size);
        if (memory) std::memset(memory, 0, Count * Size);
        return memory;
    }

    static void* Reallocate(void* Memory, size_t Size) {
        if (!Memory) return Allocate(Size);
        const size_t capacity = (static_cast<THeader*>(Memory) - 1)->Capacity;
        if (capacity >= Size) return Memory;
        void* grown = Allocate(Size);
        if (!grown) return nullptr;
        std::memcpy(grown, Memory, capacity);
        Release(Memory);
        return grown;
    }

    static void Release(void* Memory) {
        if (!Memory) return;
        THeader* block = static_cast<THeader*>(Memory) - 1;
        if (Kept.Blocks.size() < MaxKept)
            Kept.Blocks.push_back(block);
        else
            std::free(block);
    }
};

[[noreturn]] void Refuse(const std::string& Why) { throw EInvalidGraphicOperation("Cannot write the PNG: " + Why); }

}  // namespace

// The model's rules, checked before spng sees the pixels; spng's own checks would only
// say "invalid argument".
void CheckPngImage(const TPngImage& Image) {
    if (Image.Empty()) throw EInvalidGraphicOperation(sNoPicture);
    if (Image.Pixels.size() != Image.Stride() * Image.Height)
        Refuse("its pixel store holds " + std::to_string(Image.Pixels.size()) + " bytes, not the " +
               std::to_string(Image.Stride() * Image.Height) + " of " + std::to_string(Image.Width) + " x " +
               std::to_string(Image.Height) + " pixels");
    if (Image.Layout != TPngLayout::Indexed) return;
    const size_t entries = Image.Palette.size();
    if (entries == 0 || entries > 256) Refuse("a palette of " + std::to_string(entries) + " entries");
    if (Image.TransparentIndex && *Image.TransparentIndex >= entries)
        Refuse("transparent index " + std::to_string(*Image.TransparentIndex) + " is outside the palette");
    // Every index must name an entry; decoders treat the others as errors.
    if (entries < 256) {
        const uint8_t top = *std::max_element(Image.Pixels.begin(), Image.Pixels.end());
        if (top >= entries)
            Refuse("pixel index " + std::to_string(top) + " is outside the palette of " + std::to_string(entries) +
                   " entries");
    }
}

namespace {

uint8_t ColourType(TPngLayout Layout) {
    switch (Layout) {
        case TPngLayout::Indexed: return SPNG_COLOR_TYPE_INDEXED;
        case TPngLayout::RGB: return SPNG_COLOR_TYPE_TRUECOLOR;
        case TPngLayout::RGBA: return SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    }
    return SPNG_COLOR_TYPE_TRUECOLOR;
}

void Check(int Result, const TSpngSink& Sink) {
    if (Result == 0) return;
    Sink.RaiseStreamError();
    throw EInvalidGraphicOperation(std::string("PNG encoding failed: ") + spng_strerror(Result));
}

}  // namespace

namespace {

// An encoder writing into Sink a PNG of Image's size, layout and palette (its pixels are
// not looked at) under Options.
TSpngContext NewEncoder(TSpngSink& Sink, const TPngImage& Image, const TPngOptions& Options) {
    spng_alloc memory = TEncoderMemory::Functions();  // copied by spng
    TSpngContext context(spng_ctx_new2(&memory, SPNG_CTX_ENCODER));
    if (!context) throw EOutOfMemory("Out of memory");
    spng_ctx* ctx = context.get();
    Check(spng_set_png_stream(ctx, &TSpngSink::Write, &Sink), Sink);

    spng_ihdr header{};
    header.width = Image.Width;
    header.height = Image.Height;
    header.bit_depth = 8;
    header.color_type = ColourType(Image.Layout);
    Check(spng_set_ihdr(ctx, &header), Sink);

    if (Image.Layout == TPngLayout::Indexed) {
        spng_plte palette{};
        palette.n_entries = uint32_t(Image.Palette.size());
        for (size_t i = 0; i < Image.Palette.size(); ++i)
            palette.entries[i] = {Image.Palette[i].Red, Image.Palette[i].Green, Image.Palette[i].Blue, 255};
        Check(spng_set_plte(ctx, &palette), Sink);
        if (Image.TransparentIndex) {
            // Entries up to the transparent one: those after it stay opaque without one.
            spng_trns transparency{};
            transparency.n_type3_entries = uint32_t(*Image.TransparentIndex) + 1;
            std::fill_n(transparency.type3_alpha, transparency.n_type3_entries, uint8_t(255));
            transparency.type3_alpha[*Image.TransparentIndex] = 0;
            Check(spng_set_trns(ctx, &transparency), Sink);
        }
    }

    const bool predict = Image.Layout != TPngLayout::Indexed && Options.Filter == TPngFilter::Adaptive;
    // The average filter is left out: on our pictures it made files larger and slower.
    const int filters = predict ? SPNG_FILTER_CHOICE_NONE | SPNG_FILTER_CHOICE_SUB | SPNG_FILTER_CHOICE_UP |
                                      SPNG_FILTER_CHOICE_PAETH
                                : SPNG_DISABLE_FILTERING;
    Check(spng_set_option(ctx, SPNG_FILTER_CHOICE, filters), Sink);
    Check(spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, std::clamp(Options.Level, 0, 9)), Sink);
    Check(spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, predict ? Z_FILTERED : Z_DEFAULT_STRATEGY), Sink);
    return context;
}

}  // namespace

void WritePng(TStream& Dest, const TPngImage& Image, const TPngOptions& Options) {
    CheckPngImage(Image);
    TSpngSink sink(Dest);
    const TSpngContext context = NewEncoder(sink, Image, Options);
    Check(spng_encode_image(context.get(), Image.Pixels.data(), Image.Pixels.size(), SPNG_FMT_PNG,
                            SPNG_ENCODE_FINALIZE),
          sink);
    sink.Flush();
}

void WritePngBands(TStream& Dest, uint32_t Width, uint32_t Height, TPngLayout Layout,
                   const std::function<const TPngImage&()>& NextBand, const TPngOptions& Options) {
    TPngImage shape;
    shape.Width = Width;
    shape.Height = Height;
    shape.Layout = Layout;
    if (shape.Empty()) throw EInvalidGraphicOperation(sNoPicture);
    TSpngSink sink(Dest);
    const TSpngContext context = NewEncoder(sink, shape, Options);
    spng_ctx* ctx = context.get();
    Check(spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE), sink);
    for (uint32_t y = 0; y < Height;) {
        const TPngImage& band = NextBand();
        for (uint32_t row = 0; row < band.Height && y < Height; ++row, ++y) {
            const int result = spng_encode_row(ctx, band.Row(row), band.Stride());
            if (result != SPNG_EOI) Check(result, sink);  // the last row ends the image
        }
    }
    sink.Flush();
}

void SavePng(const TPngImage& Image, const std::string& FileName, const TPngOptions& Options) {
    // Refused before the target is touched, not halfway through writing it.
    CheckPngImage(Image);
    WriteFileAtomic(FileName, [&](TStream& Stream) { WritePng(Stream, Image, Options); });
}

}  // namespace kadrograf
