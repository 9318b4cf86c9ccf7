#include "formats/RenderBAM.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "platform/Bitmap.h"
#include "platform/CheckedSize.h"
#include "platform/ReusedStore.h"
#include "platform/Uninitialized.h"

namespace kadrograf {

namespace {

// Frame data, read from the source a block at a time. Past the end of the source it
// reads as the byte delivered last (0 when there was none), repeated: a truncated frame
// is drawn to its full size, its missing part repeating that byte (a literal, or runs of
// RleIndex when that byte was RleIndex or a run's count equal to it).
class TFrameDataReader {
public:
    explicit TFrameDataReader(TStream& Src) : FSrc(Src) {}

    // The bytes read ahead and not yet taken; never empty.
    std::span<const uint8_t> Ahead() {
        if (FAt == FCount) {
            FAt = 0;
            FCount = FEnded ? 0 : FSrc.Read(FBuffer, sizeof FBuffer);
            if (FCount == 0) {
                FEnded = true;
                std::memset(FBuffer, FLast, sizeof FBuffer);
                FCount = sizeof FBuffer;
            }
        }
        return {FBuffer + FAt, FCount - FAt};
    }
    void Skip(size_t Count) {
        if (Count == 0) return;
        FAt += Count;
        FLast = FBuffer[FAt - 1];
    }
    uint8_t Next() {
        Ahead();
        Skip(1);
        return FLast;
    }

private:
    TStream& FSrc;
    uint8_t FBuffer[4096];
    size_t FAt = 0;
    size_t FCount = 0;
    uint8_t FLast = 0;
    bool FEnded = false;
};

// Run-length codes: a byte other than RleIndex is one pixel; RleIndex followed by n is
// n + 1 pixels of RleIndex. Runs may cross row ends; the last one is cut at Count.
// Literals are copied in blocks, up to the next RleIndex.
void DecodeRle(TFrameDataReader& In, uint8_t RleIndex, uint8_t* Out, size_t Count) {
    for (size_t i = 0; i < Count;) {
        const std::span<const uint8_t> ahead = In.Ahead();
        const size_t limit = std::min(ahead.size(), Count - i);
        const auto* run = static_cast<const uint8_t*>(std::memchr(ahead.data(), RleIndex, limit));
        const size_t literals = run ? size_t(run - ahead.data()) : limit;
        std::memcpy(Out + i, ahead.data(), literals);
        In.Skip(literals);
        i += literals;
        if (run) {
            In.Skip(1);
            const size_t length = std::min<size_t>(size_t(In.Next()) + 1, Count - i);
            std::memset(Out + i, RleIndex, length);
            i += length;
        }
    }
}

// Raw data: the bytes as they stand.
void DecodeRaw(TFrameDataReader& In, uint8_t* Out, size_t Count) {
    for (size_t i = 0; i < Count;) {
        const std::span<const uint8_t> ahead = In.Ahead();
        const size_t n = std::min(ahead.size(), Count - i);
        std::memcpy(Out + i, ahead.data(), n);
        In.Skip(n);
        i += n;
    }
}

template <typename T>
const T& Entry(const std::vector<T>& Table, int32_t Index) {
    if (Index < 0 || size_t(Index) >= Table.size())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return Table[size_t(Index)];
}

using TIndexes = std::vector<uint8_t, TUninitializedAllocator<uint8_t>>;
// The frames a thread renders are decoded into one store, grown to the largest of them.
thread_local TIndexes SpareIndexes;

// The frame's palette indexes, top row first, read from its data in Src into Indexes.
void DecodeFrameIndexes(const TBAMImage& Image, const TBAMFrame& Frame, TStream& Src, int32_t BaseOffset,
                        TIndexes& Indexes) {
    RequirePicture("A BAM frame", Frame.Width, Frame.Height, MaxBAMPixels);
    Indexes.resize(size_t(Frame.Width) * Frame.Height);
    Src.Seek(int64_t(BaseOffset) + Frame.DataOffset, TSeekOrigin::soBeginning);
    TFrameDataReader in(Src);
    if (Frame.Compressed)
        DecodeRle(in, Image.RleIndex, Indexes.data(), Indexes.size());
    else
        DecodeRaw(in, Indexes.data(), Indexes.size());
}

// A palette as 3-byte BMP pixels (blue, green, red), for putting rows of indexes.
class TPixelPalette {
public:
    explicit TPixelPalette(const TPalette256& Palette) {
        for (int i = 0; i < 256; ++i) {
            const TRGBQuad q = Palette[i];
            FColors[i] = q.Blue | q.Green << 8 | q.Red << 16;
            FChannels[0][i] = q.Blue;
            FChannels[1][i] = q.Green;
            FChannels[2][i] = q.Red;
        }
    }

    // The colours of Count indexes as 3-byte pixels at Out; Scratch holds Count words.
    void Put(const uint8_t* In, uint8_t* Out, size_t Count, uint32_t* Scratch) const {
        const size_t x = HasVbmi ? PutVbmi(In, Out, Count) : 0;
        MapIndexes(In + x, Scratch, Count - x, FColors);
        PackBgrRow(Scratch, Out + 3 * x, int(Count - x));
    }

private:
    static inline const bool HasVbmi = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");

    // Output byte j of a 64-pixel step is channel j % 3 of pixel j / 3: blue and green
    // come from one permute of the two (green at 64 + pixel), red is put over it by mask.
    struct TWeave {
        alignas(64) uint8_t BlueGreen[3][64];
        alignas(64) uint8_t Red[3][64];
        __mmask64 IsRed[3] = {};
        TWeave() {
            for (int j = 0; j < 192; ++j) {
                const int v = j / 64, b = j % 64, pixel = j / 3, channel = j % 3;
                BlueGreen[v][b] = uint8_t(channel == 1 ? 64 + pixel : pixel);
                Red[v][b] = uint8_t(pixel);
                if (channel == 2) IsRed[v] |= __mmask64(1) << b;
            }
        }
    };

    // One channel of 64 indexes: two 128-entry byte permutes over the channel's 256-byte
    // table, chosen between by each index's top bit.
    __attribute__((target("avx512f,avx512bw,avx512vbmi"))) static __m512i Channel(const __m512i* Table, __m512i Indexes,
                                                                                  __mmask64 High) {
        return _mm512_mask_blend_epi8(High, _mm512_permutex2var_epi8(Table[0], Indexes, Table[1]),
                                      _mm512_permutex2var_epi8(Table[2], Indexes, Table[3]));
    }

    // Put, 64 pixels a step, with whole-register byte permutes (AVX-512 VBMI): the three
    // channels are looked up, then woven into 192 bytes of pixels. Returns the pixels put.
    __attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t PutVbmi(const uint8_t* In, uint8_t* Out,
                                                                          size_t Count) const {
        if (Count < 64) return 0;
        __m512i tables[3][4];
        for (int c = 0; c < 3; ++c)
            for (int q = 0; q < 4; ++q) tables[c][q] = _mm512_loadu_si512(FChannels[c] + 64 * q);
        static const TWeave weave;
        const auto& [blueGreen, red, isRed] = weave;
        size_t x = 0;
        for (; x + 64 <= Count; x += 64) {
            const __m512i indexes = _mm512_loadu_si512(In + x);
            const __mmask64 high = _mm512_movepi8_mask(indexes);
            const __m512i blue = Channel(tables[0], indexes, high), green = Channel(tables[1], indexes, high),
                          reds = Channel(tables[2], indexes, high);
            for (int v = 0; v < 3; ++v) {
                const __m512i woven = _mm512_permutex2var_epi8(blue, _mm512_load_si512(blueGreen[v]), green);
                _mm512_storeu_si512(Out + 3 * x + 64 * v,
                                    _mm512_mask_permutexvar_epi8(woven, isRed[v], _mm512_load_si512(red[v]), reds));
            }
        }
        return x;
    }

    uint32_t FColors[256];
    uint8_t FChannels[3][256];
};

// The canvas rows, bottom row first, each a copy of FillRow (padding included), with the
// frame's rows put over them at (Left, Top) by PutRow(indexes, first byte, count),
// clipped at the canvas edges.
template <typename TPutRow>
void DrawCanvasRows(uint8_t* Rows, const TBAMCycle& Cycle, const std::vector<uint8_t>& FillRow, int BytesPerPixel,
                    const TBAMFrame& Frame, const uint8_t* Indexes, int Left, int Top, TPutRow PutRow) {
    const int w = Cycle.Width, h = Cycle.Height;
    const size_t stride = FillRow.size();
    const int x0 = std::max(Left, 0), x1 = std::min(Left + int(Frame.Width), w);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = Rows + size_t(h - 1 - y) * stride;
        std::memcpy(out, FillRow.data(), stride);
        const int fy = y - Top;
        if (fy < 0 || fy >= Frame.Height || x0 >= x1) continue;
        PutRow(Indexes + size_t(fy) * Frame.Width + size_t(x0 - Left), out + size_t(BytesPerPixel) * size_t(x0),
               x1 - x0);
    }
}

// The canvas as a BMP at DisplayPixelFormat: the fill colour around the frame, the
// frame's pixels in their palette colours.
void WriteColorCanvas(TMemoryStream& Dest, const TBAMImage& Image, const TBAMCycle& Cycle, const TBAMFrame& Frame,
                      const uint8_t* Indexes, int Left, int Top, TColor FillColor) {
    static_assert(DisplayPixelFormat == pf24bit);
    uint8_t* rows = BeginDirectBmp(Dest, Cycle.Width, Cycle.Height, pf24bit);
    std::vector<uint8_t> fillRow(BmpStride(Cycle.Width, 24), 0);
    for (size_t x = 0; x < Cycle.Width; ++x) {
        fillRow[3 * x] = GetBValue(FillColor);
        fillRow[3 * x + 1] = GetGValue(FillColor);
        fillRow[3 * x + 2] = GetRValue(FillColor);
    }
    const TPixelPalette palette(Image.Palette);
    std::vector<uint32_t> scratch(Frame.Width);
    DrawCanvasRows(rows, Cycle, fillRow, 3, Frame, Indexes, Left, Top, [&](const uint8_t* In, uint8_t* Out, int Count) {
        palette.Put(In, Out, size_t(Count), scratch.data());
    });
}

// The canvas as an 8-bit BMP with the BAM's palette: RleIndex around the frame, the
// frame's indexes as they are.
void WriteIndexCanvas(TMemoryStream& Dest, const TBAMImage& Image, const TBAMCycle& Cycle, const TBAMFrame& Frame,
                      const uint8_t* Indexes, int Left, int Top) {
    WriteBmpHeader(Dest, Cycle.Width, Cycle.Height, Image.Palette);
    std::vector<uint8_t> fillRow(Cycle.Width + RowPadding(Cycle.Width), 0);
    std::fill_n(fillRow.begin(), Cycle.Width, Image.RleIndex);
    uint8_t* rows = Dest.WriteInPlace(fillRow.size() * Cycle.Height);
    DrawCanvasRows(rows, Cycle, fillRow, 1, Frame, Indexes, Left, Top,
                   [](const uint8_t* In, uint8_t* Out, int Count) { std::memcpy(Out, In, size_t(Count)); });
}

// What both renderings share: the checks, decoding, and placing the frame by its hot
// spot; WriteCanvas(Dest, cycle, frame, indexes, left, top) writes the picture.
template <typename TWriteCanvas>
bool Render(const TBAMImage& Image, TStream& Src, TMemoryStream& Dest, int32_t FrameIndex, int32_t CycleIndex,
            int32_t BaseOffset, TWriteCanvas WriteCanvas) {
    const TBAMFrame& frame = Entry(Image.Frames, FrameIndex);
    const TBAMCycle& cycle = Entry(Image.Cycles, CycleIndex);
    if (frame.Width == 0 || frame.Height == 0) return false;
    RequirePicture("A BAM cycle canvas", cycle.Width, cycle.Height, MaxBAMPixels);
    TReusedStore<TIndexes> indexes(SpareIndexes);
    DecodeFrameIndexes(Image, frame, Src, BaseOffset, *indexes);

    Dest.Clear();
    if (cycle.Width != 0 && cycle.Height != 0)
        WriteCanvas(Dest, cycle, frame, indexes->data(), cycle.MaxCenterX - frame.CenterX,
                    cycle.MaxCenterY - frame.CenterY);
    Dest.SetPosition(0);
    return true;
}

}  // namespace

bool RenderBAMFrame(const TBAMImage& Image, TStream& Src, TMemoryStream& Dest, int32_t FrameIndex,
                    int32_t CycleIndex, int32_t BaseOffset, TColor FillColor) {
    return Render(Image, Src, Dest, FrameIndex, CycleIndex, BaseOffset,
                  [&](TMemoryStream& Out, const TBAMCycle& Cycle, const TBAMFrame& Frame, const uint8_t* Indexes,
                      int Left, int Top) {
                      WriteColorCanvas(Out, Image, Cycle, Frame, Indexes, Left, Top, FillColor);
                  });
}

bool RenderBAMFrameIndexes(const TBAMImage& Image, TStream& Src, TMemoryStream& Dest, int32_t FrameIndex,
                           int32_t CycleIndex, int32_t BaseOffset) {
    return Render(Image, Src, Dest, FrameIndex, CycleIndex, BaseOffset,
                  [&](TMemoryStream& Out, const TBAMCycle& Cycle, const TBAMFrame& Frame, const uint8_t* Indexes,
                      int Left, int Top) { WriteIndexCanvas(Out, Image, Cycle, Frame, Indexes, Left, Top); });
}

}  // namespace kadrograf
