#include "formats/v2/Dxt.h"

#include <immintrin.h>

#include <array>
#include <cstring>

namespace kadrograf {

namespace {

// A pixel as a little-endian word: red in the low byte, alpha in the high one.
constexpr uint32_t Pixel(uint32_t R, uint32_t G, uint32_t B, uint32_t A) { return R | G << 8 | B << 16 | A << 24; }

uint32_t Load16(const uint8_t* P) { return uint32_t(P[0]) | uint32_t(P[1]) << 8; }

uint32_t Load32(const uint8_t* P) {
    uint32_t value;
    std::memcpy(&value, P, 4);
    return value;
}

void Store(uint8_t* P, uint32_t Value) { std::memcpy(P, &Value, 4); }

// The four colours of a colour block, with Alpha in the opaque ones. DXT1 blocks whose
// first colour is not above the second hold three colours and transparent black; DXT5's
// colour blocks always hold four.
void BlockColours(const uint8_t* Block, bool Dxt1, uint32_t Alpha, uint32_t* Colours) {
    const uint32_t c0 = Load16(Block), c1 = Load16(Block + 2);
    // 5 and 6 bits widened to 8 by repeating their high bits.
    const uint32_t r0 = (c0 >> 11) << 3 | c0 >> 13, g0 = (c0 >> 5 & 63) << 2 | (c0 >> 9 & 3),
                   b0 = (c0 & 31) << 3 | (c0 >> 2 & 7);
    const uint32_t r1 = (c1 >> 11) << 3 | c1 >> 13, g1 = (c1 >> 5 & 63) << 2 | (c1 >> 9 & 3),
                   b1 = (c1 & 31) << 3 | (c1 >> 2 & 7);
    Colours[0] = Pixel(r0, g0, b0, Alpha);
    Colours[1] = Pixel(r1, g1, b1, Alpha);
    if (Dxt1 && c0 <= c1) {
        Colours[2] = Pixel((r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2, Alpha);
        Colours[3] = 0;
    } else {
        Colours[2] = Pixel((2 * r0 + r1) / 3, (2 * g0 + g1) / 3, (2 * b0 + b1) / 3, Alpha);
        Colours[3] = Pixel((r0 + 2 * r1) / 3, (g0 + 2 * g1) / 3, (b0 + 2 * b1) / 3, Alpha);
    }
}

// The eight alphas of a DXT5 alpha block. Its first alpha not above the second means six
// steps between them, then 0 and 255; otherwise eight steps.
void BlockAlphas(const uint8_t* Block, uint8_t* Alphas) {
    const uint32_t a0 = Block[0], a1 = Block[1];
    Alphas[0] = uint8_t(a0);
    Alphas[1] = uint8_t(a1);
    if (a0 <= a1) {
        for (uint32_t i = 1; i < 5; ++i) Alphas[1 + i] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        Alphas[6] = 0;
        Alphas[7] = 255;
    } else {
        for (uint32_t i = 1; i < 7; ++i) Alphas[1 + i] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    }
}

// A DXT5 block's 48 bits of alpha indexes, 3 a pixel, row by row, left pixel lowest.
uint64_t AlphaIndexes(const uint8_t* Block) { return Load32(Block + 2) | uint64_t(Load16(Block + 6)) << 32; }

// ---- plain loops ----

void Dxt1Scalar(const uint8_t* Blocks, uint32_t Width, uint32_t Height, uint8_t* Out) {
    const size_t stride = size_t(Width) * 4;
    for (uint32_t by = 0; by < Height; by += 4, Out += 4 * stride)
        for (uint32_t bx = 0; bx < Width; bx += 4, Blocks += Dxt1BlockBytes) {
            uint32_t colours[4];
            BlockColours(Blocks, true, 255, colours);
            uint32_t indexes = Load32(Blocks + 4);  // 2 bits a pixel, row by row, left pixel lowest
            for (size_t y = 0; y < 4; ++y, indexes >>= 8) {
                uint8_t* out = Out + y * stride + size_t(bx) * 4;
                for (size_t x = 0; x < 4; ++x) Store(out + 4 * x, colours[indexes >> 2 * x & 3]);
            }
        }
}

void Dxt5Scalar(const uint8_t* Blocks, uint32_t Width, uint32_t Height, uint8_t* Out) {
    const size_t stride = size_t(Width) * 4;
    for (uint32_t by = 0; by < Height; by += 4, Out += 4 * stride)
        for (uint32_t bx = 0; bx < Width; bx += 4, Blocks += Dxt5BlockBytes) {
            uint8_t alphas[8];
            uint32_t colours[4];
            BlockAlphas(Blocks, alphas);
            BlockColours(Blocks + 8, false, 0, colours);
            uint64_t alphaIndexes = AlphaIndexes(Blocks);
            uint32_t indexes = Load32(Blocks + 12);
            for (size_t y = 0; y < 4; ++y, indexes >>= 8, alphaIndexes >>= 12) {
                uint8_t* out = Out + y * stride + size_t(bx) * 4;
                for (size_t x = 0; x < 4; ++x)
                    Store(out + 4 * x,
                          colours[indexes >> 2 * x & 3] | uint32_t(alphas[alphaIndexes >> 3 * x & 7]) << 24);
            }
        }
}

// ---- SSSE3: a block's colours and alphas made in vector lanes without branches (which
// of a block's modes applies is as good as random), then each row of the block one byte
// shuffle of its colours and one of its alphas ----

// The four colours of a colour block as 16 bytes, as BlockColours makes them.
__attribute__((target("ssse3"))) __m128i ColourCodebook(const uint8_t* Block, bool Dxt1) {
    const uint32_t e0 = Load16(Block), e1 = Load16(Block + 2);
    const auto c0 = int16_t(e0), c1 = int16_t(e1);
    // Red, green and blue of each end, moved to the top of a 16-bit lane.
    const __m128i fields = _mm_and_si128(_mm_setr_epi16(c0, c0, c0, 0, c1, c1, c1, 0),
                                         _mm_setr_epi16(-0x800, 0x7E0, 0x1F, 0, -0x800, 0x7E0, 0x1F, 0));
    const __m128i top = _mm_mullo_epi16(fields, _mm_setr_epi16(1, 32, 2048, 0, 1, 32, 2048, 0));
    // f << 3 | f >> 2 for 5 bits, f << 2 | f >> 4 for 6: the lane's top byte, then its top
    // bits again (a high multiplication by 8 or 4 shifts right by 13 or 14).
    const __m128i ends =
        _mm_or_si128(_mm_srli_epi16(top, 8), _mm_mulhi_epu16(top, _mm_setr_epi16(8, 4, 8, 0, 8, 4, 8, 0)));
    const __m128i swapped = _mm_shuffle_epi32(ends, _MM_SHUFFLE(1, 0, 3, 2));
    // (2 x one end + the other) / 3 for the third and fourth colours; the multiplication by
    // 21846 / 65536 divides sums up to 765 by 3 exactly.
    const __m128i thirds = _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(ends, ends), swapped), _mm_set1_epi16(21846));
    if (!Dxt1) return _mm_packus_epi16(ends, thirds);  // alpha lanes 0, for the alpha block

    const __m128i opaque = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i half = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(_mm_add_epi16(ends, swapped), 1),
                                                    _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0)),
                                      _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 0));  // then transparent black
    const __m128i threeColours = _mm_set1_epi16(int16_t(e0 <= e1 ? -1 : 0));
    const __m128i middle = _mm_or_si128(_mm_and_si128(threeColours, half),
                                        _mm_andnot_si128(threeColours, _mm_or_si128(thirds, opaque)));
    return _mm_packus_epi16(_mm_or_si128(ends, opaque), middle);
}

// The eight alphas of a DXT5 alpha block as bytes 0 to 7, as BlockAlphas makes them:
// both codebooks are made and one is kept. Multiplications by 9363 / 65536 and 13108 /
// 65536 divide sums of 7 or 5 bytes by 7 or 5 exactly.
__attribute__((target("ssse3"))) __m128i AlphaCodebook(const uint8_t* Block) {
    const __m128i a0 = _mm_set1_epi16(Block[0]), a1 = _mm_set1_epi16(Block[1]);
    const __m128i eight = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a0, _mm_setr_epi16(7, 0, 6, 5, 4, 3, 2, 1)),
                                                        _mm_mullo_epi16(a1, _mm_setr_epi16(0, 7, 1, 2, 3, 4, 5, 6))),
                                          _mm_set1_epi16(9363));
    const __m128i six = _mm_or_si128(
        _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a0, _mm_setr_epi16(5, 0, 4, 3, 2, 1, 0, 0)),
                                      _mm_mullo_epi16(a1, _mm_setr_epi16(0, 5, 1, 2, 3, 4, 0, 0))),
                        _mm_set1_epi16(13108)),
        _mm_setr_epi16(0, 0, 0, 0, 0, 0, 0, 255));
    const __m128i useSix = _mm_set1_epi16(int16_t(Block[0] <= Block[1] ? -1 : 0));
    return _mm_packus_epi16(_mm_or_si128(_mm_and_si128(useSix, six), _mm_andnot_si128(useSix, eight)),
                            _mm_setzero_si128());
}

// For each byte of four 2-bit colour indexes, the shuffle that picks those four colours
// (4 bytes each) out of a block's four.
constexpr auto ColourShuffles = [] {
    std::array<std::array<uint8_t, 16>, 256> table{};
    for (size_t b = 0; b < 256; ++b)
        for (size_t x = 0; x < 4; ++x)
            for (size_t c = 0; c < 4; ++c) table[b][4 * x + c] = uint8_t(4 * (b >> 2 * x & 3) + c);
    return table;
}();

// For each 6 bits of two 3-bit alpha indexes, the shuffle (8 bytes, two pixels) that puts
// those alphas into the alpha bytes and zeros elsewhere (0x80).
constexpr auto AlphaShuffles = [] {
    std::array<uint64_t, 64> table{};
    for (uint64_t b = 0; b < 64; ++b) table[b] = 0x0080'8080'0080'8080 | (b & 7) << 24 | (b >> 3) << 56;
    return table;
}();

__attribute__((target("ssse3"))) __m128i ColourRow(__m128i Colours, uint32_t Indexes) {
    const auto* shuffle = reinterpret_cast<const __m128i*>(ColourShuffles[Indexes & 255].data());
    return _mm_shuffle_epi8(Colours, _mm_loadu_si128(shuffle));
}

__attribute__((target("ssse3"))) void Dxt1Ssse3(const uint8_t* Blocks, uint32_t Width, uint32_t Height, uint8_t* Out) {
    const size_t stride = size_t(Width) * 4;
    for (uint32_t by = 0; by < Height; by += 4, Out += 4 * stride)
        for (uint32_t bx = 0; bx < Width; bx += 4, Blocks += Dxt1BlockBytes) {
            const __m128i colours = ColourCodebook(Blocks, true);
            uint32_t indexes = Load32(Blocks + 4);
            for (size_t y = 0; y < 4; ++y, indexes >>= 8) {
                auto* out = reinterpret_cast<__m128i*>(Out + y * stride + size_t(bx) * 4);
                _mm_storeu_si128(out, ColourRow(colours, indexes));
            }
        }
}

__attribute__((target("ssse3"))) void Dxt5Ssse3(const uint8_t* Blocks, uint32_t Width, uint32_t Height, uint8_t* Out) {
    const size_t stride = size_t(Width) * 4;
    for (uint32_t by = 0; by < Height; by += 4, Out += 4 * stride)
        for (uint32_t bx = 0; bx < Width; bx += 4, Blocks += Dxt5BlockBytes) {
            const __m128i alphas = AlphaCodebook(Blocks);
            const __m128i colours = ColourCodebook(Blocks + 8, false);
            uint64_t alphaIndexes = AlphaIndexes(Blocks);
            uint32_t indexes = Load32(Blocks + 12);
            for (size_t y = 0; y < 4; ++y, indexes >>= 8, alphaIndexes >>= 12) {
                const __m128i alphaShuffle = _mm_set_epi64x(int64_t(AlphaShuffles[alphaIndexes >> 6 & 63]),
                                                            int64_t(AlphaShuffles[alphaIndexes & 63]));
                const __m128i row = _mm_or_si128(ColourRow(colours, indexes), _mm_shuffle_epi8(alphas, alphaShuffle));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + y * stride + size_t(bx) * 4), row);
            }
        }
}

const bool HasSsse3 = __builtin_cpu_supports("ssse3");

}  // namespace

void DecodeDxt1(const uint8_t* Blocks, uint32_t Width, uint32_t Height, uint8_t* Out, TDxtKernel Kernel) {
    (Kernel == TDxtKernel::Fastest && HasSsse3 ? Dxt1Ssse3 : Dxt1Scalar)(Blocks, Width, Height, Out);
}

void DecodeDxt5(const uint8_t* Blocks, uint32_t Width, uint32_t Height, uint8_t* Out, TDxtKernel Kernel) {
    (Kernel == TDxtKernel::Fastest && HasSsse3 ? Dxt5Ssse3 : Dxt5Scalar)(Blocks, Width, Height, Out);
}

}  // namespace kadrograf
