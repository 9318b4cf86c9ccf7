// DXT1 (BC1) and DXT5 (BC3) decoding, block by block straight into the rows of an RGBA
// picture. Written here rather than taken from libsquish: libsquish decodes each block
// into a temporary one byte at a time and copies it out with a bounds check a byte,
// which made a 1024 x 1024 DXT5 page cost about 65 copies of its pixels against the 10
// we allow; this decoder costs about 7 (bench_formats). libsquish stays as the writer's
// compressor and as the independent decoder the tests and the fuzz target hold ours to:
// values are rounded down as it rounds them, so that the two agree bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kadrograf {

constexpr size_t Dxt1BlockBytes = 8;
constexpr size_t Dxt5BlockBytes = 16;

// Decode the Width / 4 x Height / 4 blocks at Blocks (rows of blocks top-down) into Out,
// Width x Height pixels of red, green, blue, alpha, 4 x Width bytes a row. Width and
// Height are multiples of 4; the caller has checked that the blocks are all there.
// DXT1 pixels are opaque, or transparent black where a block in three-colour mode says so.
// Rows of blocks go through SSSE3 byte shuffles where the processor has them; Scalar
// forces the plain loop (the tests hold both to libsquish).
enum class TDxtKernel { Fastest, Scalar };
void DecodeDxt1(const uint8_t* Blocks, uint32_t Width, uint32_t Height, uint8_t* Out,
                TDxtKernel Kernel = TDxtKernel::Fastest);
void DecodeDxt5(const uint8_t* Blocks, uint32_t Width, uint32_t Height, uint8_t* Out,
                TDxtKernel Kernel = TDxtKernel::Fastest);

}  // namespace kadrograf
