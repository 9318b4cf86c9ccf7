/*
 * Turns a compressed texture page into RGBA pixels in two stages. ReadPvrz checks the size prefix,
 * inflates the rest into a buffer of that size and hands it to DecodePvr, which can also be called
 * directly on an inflated texture. DecodePvr copies out the header, has CheckHeader vet it, and
 * only then allocates the pixels and decodes the blocks. Faults found on the way are raised as
 * EFormatError, so no partial page is returned.
 */
#include "formats/v2/Pvrz.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/Inflate.h"
#include "formats/v2/Dxt.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

std::string Hex(uint32_t Value) {
    // "0x", eight digits and the terminating null fill the 11 bytes exactly.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", Value);
    return text;
}

// Any format but DXT1 counts as DXT5, so CheckHeader must reject other formats before it calls
// this.
size_t BlockBytes(uint64_t PixelFormat) { return PixelFormat == PvrFormatDxt1 ? Dxt1BlockBytes : Dxt5BlockBytes; }

// The header's faults, the first found: what the texture is, then its size, then where
// its data lies.
void CheckHeader(const TPvrHeader& H, size_t TextureSize, uint32_t MaxSide) {
    if (H.Version != PvrVersion3)
        throw EFormatError("not a PVR version 3 texture (version word " + Hex(H.Version) + ")");
    if (H.PixelFormat != PvrFormatDxt1 && H.PixelFormat != PvrFormatDxt5)
        throw EFormatError("texture format " + std::to_string(H.PixelFormat) + " is not supported (DXT1 and DXT5 are)");
    const std::string size = std::to_string(H.Width) + " x " + std::to_string(H.Height);
    if (H.Width == 0 || H.Height == 0) throw EFormatError("texture size " + size + " is empty");
    if (H.Width % 4 != 0 || H.Height % 4 != 0)
        throw EFormatError("texture size " + size + " is not a multiple of 4 in each direction");
    if (H.Width > MaxSide || H.Height > MaxSide)
        throw EFormatError("texture size " + size + " is past the " + std::to_string(MaxSide) + " x " +
                           std::to_string(MaxSide) + " we take");
    // Cannot wrap below zero: DecodePvr has already refused a texture shorter than the header.
    const size_t room = TextureSize - sizeof(TPvrHeader);
    if (H.MetadataSize > room)
        throw EFormatError("texture metadata of " + std::to_string(H.MetadataSize) + " bytes runs past the " +
                           std::to_string(TextureSize) + "-byte texture");
    // At most (4096 / 4)^2 blocks of 16 bytes: no overflow.
    const uint64_t needed = uint64_t(H.Width / 4) * (H.Height / 4) * BlockBytes(H.PixelFormat);
    // The metadata check above keeps this subtraction from wrapping. A 1024 x 1024 DXT5 texture
    // needs 256 x 256 x 16 = 1048576 bytes here, a DXT1 one half that.
    if (needed > room - H.MetadataSize)
        throw EFormatError("texture is truncated: its top level needs " + std::to_string(needed) + " bytes, " +
                           std::to_string(room - H.MetadataSize) + " are there");
}

// Colours stored multiplied by alpha, back to straight alpha (rounded to nearest).
void Unpremultiply(std::span<uint8_t> Pixels) {
    for (size_t i = 0; i < Pixels.size(); i += 4) {
        const unsigned a = Pixels[i + 3];
        if (a == 255) continue;
        // Adding a / 2 rounds to nearest: 64 stored at alpha 128 gives (16320 + 64) / 128 = 128. A
        // colour above its alpha would pass 255 (200 at alpha 100 gives 510), hence the clamp.
        // Alpha 0 would divide by zero, so such pixels become black.
        for (size_t c = 0; c < 3; ++c)
            Pixels[i + c] = a == 0 ? 0 : uint8_t(std::min(255u, (Pixels[i + c] * 255u + a / 2) / a));
    }
}

}  // namespace

TTexturePage DecodePvr(std::span<const uint8_t> Texture, uint32_t MaxSide) {
    if (Texture.size() < sizeof(TPvrHeader))
        throw EFormatError("texture of " + std::to_string(Texture.size()) + " bytes is shorter than its " +
                           std::to_string(sizeof(TPvrHeader)) + "-byte header");
    TPvrHeader header;
    std::memcpy(&header, Texture.data(), sizeof header);
    CheckHeader(header, Texture.size(), MaxSide);

    TTexturePage page;
    page.Width = header.Width;
    page.Height = header.Height;
    page.Pixels.resize(size_t(header.Width) * header.Height * 4);
    // CheckHeader has shown that the metadata and the top level's blocks fit, so the decoders,
    // which get no length, stay within Texture.
    const uint8_t* blocks = Texture.data() + sizeof header + header.MetadataSize;
    if (header.PixelFormat == PvrFormatDxt1)
        DecodeDxt1(blocks, header.Width, header.Height, page.Pixels.data());
    else
        DecodeDxt5(blocks, header.Width, header.Height, page.Pixels.data());
    if (header.Flags & PvrFlagPremultiplied) Unpremultiply(page.Pixels);
    return page;
}

TTexturePage ReadPvrz(std::span<const uint8_t> File, uint32_t MaxSide) {
    uint32_t announced = 0;
    if (File.size() < sizeof announced)
        throw EFormatError("page of " + std::to_string(File.size()) + " bytes is too short to hold its size");
    std::memcpy(&announced, File.data(), sizeof announced);
    const std::span<const uint8_t> stream = File.subspan(sizeof announced);
    if (announced > MaxPageInflated)
        throw EFormatError("page announces " + std::to_string(announced) + " bytes inflated, more than the " +
                           std::to_string(MaxPageInflated) + " a page can need");
    CheckAnnouncedSize(announced, stream.size(), "page");
    // DecodePvr repeats this test for its direct callers; here it spares inflating a stream too
    // short to matter.
    if (announced < sizeof(TPvrHeader))
        throw EFormatError("page announces " + std::to_string(announced) + " bytes inflated, fewer than a " +
                           std::to_string(sizeof(TPvrHeader)) + "-byte texture header");

    std::vector<uint8_t, TUninitializedAllocator<uint8_t>> texture(announced);
    InflateExactly(stream, texture);
    return DecodePvr(texture, MaxSide);
}

}  // namespace kadrograf
