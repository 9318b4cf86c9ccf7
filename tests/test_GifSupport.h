// Helpers shared by the GIF tests: giflib as the independent decoder, BMP pixel
// arrays and bitmaps built from plain index lists, and a reader of LZW codes.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "gif/GifImage.h"
#include "platform/Bitmap.h"
#include "platform/Streams.h"

namespace kadrograf::giftest {

// ---- giflib ----

struct TGifCloser {
    void operator()(GifFileType* Gif) const {
        int error = 0;
        DGifCloseFile(Gif, &error);
    }
};
using TGifFile = std::unique_ptr<GifFileType, TGifCloser>;

struct TMemorySource {
    const uint8_t* Data;
    size_t Size;
    size_t Position;
};

inline int ReadFromMemory(GifFileType* Gif, GifByteType* Buffer, int Count) {
    auto* source = static_cast<TMemorySource*>(Gif->UserData);
    const size_t n = std::min(size_t(Count), source->Size - source->Position);
    std::memcpy(Buffer, source->Data + source->Position, n);
    source->Position += n;
    return int(n);
}

// The whole file decoded by giflib's DGifSlurp; a decoding error fails the test and
// gives nullptr.
inline TGifFile DecodeGif(const std::vector<uint8_t>& Bytes) {
    TMemorySource source{Bytes.data(), Bytes.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
    if (!gif) {
        ADD_FAILURE() << "DGifOpen: " << GifErrorString(error);
        return nullptr;
    }
    TGifFile file(gif);
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "DGifSlurp: " << GifErrorString(gif->Error);
        return nullptr;
    }
    gif->UserData = nullptr;
    return file;
}


// The whole GIF file of an image, as SaveStream writes it; giflib must decode it.
inline std::vector<uint8_t> SaveToBytes(TGIFImage& Image) {
    TMemoryStream stream;
    Image.SaveStream(stream);
    EXPECT_TRUE(DecodeGif(stream.Bytes()));
    return stream.Bytes();
}

inline std::vector<uint8_t> RasterOf(const SavedImage& Image) {
    return {Image.RasterBits, Image.RasterBits + size_t(Image.ImageDesc.Width) * size_t(Image.ImageDesc.Height)};
}

// A minimal GIF around one frame's table-based image data, so giflib can decode it.
inline std::vector<uint8_t> WrapImageData(const std::vector<uint8_t>& Data, int Width, int Height, int Bits,
                                          bool Interlaced = false) {
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&gif](int v) {
        gif.push_back(uint8_t(v));
        gif.push_back(uint8_t(v >> 8));
    };
    put16(Width);
    put16(Height);
    gif.push_back(uint8_t(0x80 | (Bits - 1)));
    gif.push_back(0);
    gif.push_back(0);
    gif.insert(gif.end(), size_t(3) << Bits, 0);  // a black global table
    gif.push_back(0x2C);
    put16(0);
    put16(0);
    put16(Width);
    put16(Height);
    gif.push_back(Interlaced ? 0x40 : 0x00);
    gif.insert(gif.end(), Data.begin(), Data.end());
    gif.push_back(0x3B);
    return gif;
}

// ---- pictures ----

inline uint64_t StrideOf(int Width, int Bits) { return (uint64_t(Width) * uint64_t(Bits) + 31) / 32 * 4; }

// A BMP pixel array (rows bottom-up, padded to 4 bytes) of the given top-down rows of
// indexes. Padding and unused low bits are all ones, so a reader that takes them shows.
inline std::vector<uint8_t> PackRows(const std::vector<uint8_t>& Indexes, int Width, int Height, int Bits) {
    const uint64_t stride = StrideOf(Width, Bits);
    std::vector<uint8_t> out(size_t(stride) * size_t(Height), 0xFF);
    for (int y = 0; y < Height; ++y) {
        uint8_t* row = out.data() + size_t(Height - 1 - y) * stride;
        std::fill(row, row + (size_t(Width) * size_t(Bits) + 7) / 8, 0);
        for (int x = 0; x < Width; ++x) {
            const uint8_t v = Indexes[size_t(y) * size_t(Width) + size_t(x)];
            if (Bits == 8) row[x] = v;
            if (Bits == 4) row[x / 2] |= uint8_t(v << ((x & 1) ? 0 : 4));
            if (Bits == 1) row[x / 8] |= uint8_t(v << (7 - x % 8));
        }
        const int usedBits = (Width * Bits) % 8;  // ones in the unused low bits of the last byte
        if (usedBits != 0) row[(size_t(Width) * size_t(Bits)) / 8] |= uint8_t(0xFF >> usedBits);
    }
    return out;
}

inline std::vector<uint8_t> RandomIndexes(size_t Count, int Bits, uint32_t Seed) {
    std::mt19937 random(Seed);
    std::vector<uint8_t> out(Count);
    for (uint8_t& v : out) v = uint8_t(random() & ((1u << Bits) - 1));
    return out;
}

// Indexes in which no two neighbours repeat an earlier neighbour pair, so that every
// LZW code is a single pixel and every code assigns a new table entry.
inline std::vector<uint8_t> DistinctPairs(size_t Count) {
    // Martin's prefer-largest rule: a de Bruijn sequence of 65537 indexes.
    std::set<std::pair<int, int>> used;
    std::vector<uint8_t> out = {0};
    while (out.size() < Count) {
        int v = 255;
        while (v >= 0 && used.count({out.back(), v})) --v;
        if (v < 0) {
            ADD_FAILURE() << "no distinct pair left";
            break;
        }
        used.insert({out.back(), v});
        out.push_back(uint8_t(v));
    }
    return out;
}

// Count different colours whose channels all differ, so a swapped channel shows.
inline std::vector<TRGBQuad> DistinctPalette(int Count) {
    std::vector<TRGBQuad> palette(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i) palette[size_t(i)] = {uint8_t(i * 255 / (Count - 1)), uint8_t(i), uint8_t(200 - i / 2), 0};
    return palette;
}

// A palette bitmap (1, 4 or 8 bits) holding the given top-down indexes.
inline TBitmap MakeBitmap(TPixelFormat Format, int Width, int Height, const std::vector<TRGBQuad>& Palette,
                          const std::vector<uint8_t>& Indexes) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(Format);
    bitmap.SetSize(Width, Height);
    bitmap.SetPalette(Palette);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) bitmap.ScanLine(y)[x] = Indexes[size_t(y) * size_t(Width) + size_t(x)];
    return bitmap;
}

// A destination that takes at most Limit bytes in all, like a full disk.
class TShortStream : public TMemoryStream {
public:
    explicit TShortStream(size_t Limit) : FLimit(Limit) {}
    size_t Write(const void* Buffer, size_t Count) override {
        const size_t room = FLimit - std::min(FLimit, size_t(Size()));
        return TMemoryStream::Write(Buffer, std::min(Count, room));
    }

private:
    size_t FLimit;
};

// ---- LZW codes ----

// Reads codes of stated widths from table-based image data, after checking its
// sub-block layout: full 255-byte blocks, one shorter last block, the terminator.
class TCodeReader {
public:
    explicit TCodeReader(const std::vector<uint8_t>& Data) {
        EXPECT_GE(Data.size(), 2u);
        MinimumCodeSize = Data[0];
        size_t at = 1;
        while (at < Data.size() && Data[at] != 0) {
            const size_t n = Data[at];
            EXPECT_TRUE(at + 1 + n <= Data.size()) << "sub-block past the end";
            if (at + 1 + n > Data.size()) break;
            if (ShortBlockSeen) ADD_FAILURE() << "a short sub-block before the last one";
            ShortBlockSeen = n < 255;
            Bytes.insert(Bytes.end(), Data.begin() + long(at) + 1, Data.begin() + long(at + 1 + n));
            at += 1 + n;
            ++Blocks;
        }
        EXPECT_EQ(at + 1, Data.size()) << "the terminator must end the data";
    }

    uint32_t Read(int Width) {
        uint32_t code = 0;
        for (int i = 0; i < Width; ++i, ++BitPos) {
            if (BitPos / 8 >= Bytes.size()) {
                ADD_FAILURE() << "read past the data";
                return 0xFFFF;
            }
            code |= uint32_t((Bytes[BitPos / 8] >> (BitPos % 8)) & 1) << i;
        }
        return code;
    }

    // After the last code: only zero bits in its byte, and no further byte.
    void ExpectEnd() {
        EXPECT_EQ((BitPos + 7) / 8, Bytes.size()) << "bytes after the end code";
        for (size_t bit = BitPos; bit < Bytes.size() * 8; ++bit)
            EXPECT_EQ((Bytes[bit / 8] >> (bit % 8)) & 1, 0) << "unused bit " << bit << " is set";
    }

    uint8_t MinimumCodeSize = 0;
    std::vector<uint8_t> Bytes;  // the sub-blocks' contents, joined
    size_t Blocks = 0;
    size_t BitPos = 0;
    bool ShortBlockSeen = false;
};

struct TCode {
    uint32_t Code;
    int Width;
};

inline void ExpectCodes(const std::vector<uint8_t>& Data, uint8_t MinimumCodeSize, const std::vector<TCode>& Codes) {
    TCodeReader reader(Data);
    EXPECT_EQ(reader.MinimumCodeSize, MinimumCodeSize);
    for (size_t i = 0; i < Codes.size(); ++i)
        ASSERT_EQ(reader.Read(Codes[i].Width), Codes[i].Code) << "code " << i << " at width " << Codes[i].Width;
    reader.ExpectEnd();
}

}  // namespace kadrograf::giftest
