#include "formats/PngReading.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "formats/PngChunks.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

// Ancillary chunks libspng keeps in memory (text, colour profiles) may take this much
// together; a picture needs none of them, and a file of them only fills memory.
constexpr size_t MaxPngChunkCache = size_t(1) << 26;

struct TSpngFree {
    void operator()(spng_ctx* Context) const { spng_ctx_free(Context); }
};

[[noreturn]] void Refuse(const std::string& What, const std::string& Why) { throw EFormatError(What + ": " + Why); }

void Check(int Result, const std::string& What) {
    if (Result != 0) Refuse(What, spng_strerror(Result));
}

// The layout a PNG's picture is read in (see PngReading.h), with the palette and
// transparent index it keeps when Indexed.
TPngImage LayoutOf(spng_ctx* Context, const spng_ihdr& Header, const std::string& What) {
    TPngImage blank;
    const bool alpha = Header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       Header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_trns transparency{};
    const int trns = spng_get_trns(Context, &transparency);
    if (trns != 0 && trns != SPNG_ECHUNKAVAIL) Check(trns, What);
    if (Header.color_type != SPNG_COLOR_TYPE_INDEXED) {
        blank.Layout = alpha || trns == 0 ? TPngLayout::RGBA : TPngLayout::RGB;
        return blank;
    }
    spng_plte palette{};
    Check(spng_get_plte(Context, &palette), What);
    blank.Layout = TPngLayout::Indexed;
    for (uint32_t i = 0; i < palette.n_entries; ++i)
        blank.Palette.push_back({palette.entries[i].blue, palette.entries[i].green, palette.entries[i].red, 0});
    if (trns != 0) return blank;
    // Entries past those tRNS lists are opaque.
    for (uint32_t i = 0; i < transparency.n_type3_entries; ++i) {
        const uint8_t a = transparency.type3_alpha[i];
        if (a == 255) continue;
        if (a != 0 || blank.TransparentIndex) {
            blank.Layout = TPngLayout::RGBA;
            blank.Palette.clear();
            blank.TransparentIndex.reset();
            return blank;
        }
        blank.TransparentIndex = uint8_t(i);
    }
    return blank;
}

// Palette indexes of Depth bits (1, 2, 4 or 8), packed from the high bits of each byte,
// one byte each in Image, checked against its palette.
void UnpackIndexes(const std::vector<uint8_t>& Packed, uint8_t Depth, TPngImage& Image, const std::string& What) {
    const size_t stride = (size_t(Image.Width) * Depth + 7) / 8;
    const uint8_t mask = uint8_t((1u << Depth) - 1);
    const size_t entries = Image.Palette.size();
    for (uint32_t y = 0; y < Image.Height; ++y) {
        const uint8_t* in = Packed.data() + y * stride;
        uint8_t* out = Image.Row(y);
        for (uint32_t x = 0; x < Image.Width; ++x) {
            const size_t bit = size_t(x) * Depth;
            const uint8_t index = uint8_t(in[bit / 8] >> (8 - Depth - bit % 8)) & mask;
            if (index >= entries)
                Refuse(What, "pixel index " + std::to_string(index) + " is outside its palette of " +
                                 std::to_string(entries) + " entries");
            out[x] = index;
        }
    }
}

// Decodes one PNG stream of at most MaxPixels pixels. With Rgba the picture comes as RGBA
// whatever its own layout.
TPngImage DecodePng(std::span<const uint8_t> Png, const std::string& What, uint64_t MaxPixels, bool Rgba = false) {
    const std::unique_ptr<spng_ctx, TSpngFree> context(spng_ctx_new(0));
    if (!context) throw EOutOfMemory("Out of memory");
    spng_ctx* ctx = context.get();
    Check(spng_set_png_buffer(ctx, Png.data(), Png.size()), What);
    Check(spng_set_chunk_limits(ctx, MaxPngChunkCache, MaxPngChunkCache), What);
    spng_ihdr header{};
    Check(spng_get_ihdr(ctx, &header), What);
    RequirePicture("A PNG picture", header.width, header.height, MaxPixels);

    const TPngImage blank = LayoutOf(ctx, header, What);
    const TPngLayout layout = Rgba ? TPngLayout::RGBA : blank.Layout;
    TPngImage image = MakePngImage(header.width, header.height, layout);
    if (layout != TPngLayout::Indexed) {
        const int format = layout == TPngLayout::RGB ? SPNG_FMT_RGB8 : SPNG_FMT_RGBA8;
        Check(spng_decode_image(ctx, image.Pixels.data(), image.Pixels.size(), format, SPNG_DECODE_TRNS), What);
        return image;
    }
    image.Palette = blank.Palette;
    image.TransparentIndex = blank.TransparentIndex;
    size_t size = 0;
    Check(spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size), What);
    std::vector<uint8_t> packed(size);
    Check(spng_decode_image(ctx, packed.data(), packed.size(), SPNG_FMT_PNG, 0), What);
    UnpackIndexes(packed, header.bit_depth, image, What);
    return image;
}

// ---- animation chunks ----

const std::string ApngWhat = "Cannot read the APNG";

// One frame as its chunks give it: where it goes, and its compressed image data in the
// pieces its IDAT or fdAT chunks hold.
struct TApngFrame {
    TFramePlacement Where;
    std::vector<std::span<const uint8_t>> Data;
    bool FromIdat = false;
};

std::string ChunkName(const TPngChunk& Chunk) { return std::string(Chunk.Type.data(), 4); }

// The placement an fcTL chunk gives, checked against the canvas.
TFramePlacement PlacementOf(const TPngChunk& Control, uint32_t Width, uint32_t Height, size_t Frame) {
    const uint8_t* d = Control.Data.data();
    TFramePlacement where;
    where.Width = GetU32BE(d + 4);
    where.Height = GetU32BE(d + 8);
    where.Left = GetU32BE(d + 12);
    where.Top = GetU32BE(d + 16);
    const std::string frame = "frame " + std::to_string(Frame);
    if (where.Width == 0 || where.Height == 0 || where.Left > Width || where.Width > Width - where.Left ||
        where.Top > Height || where.Height > Height - where.Top)
        Refuse(ApngWhat, frame + " (" + std::to_string(where.Width) + " x " + std::to_string(where.Height) + " at " +
                             std::to_string(where.Left) + ", " + std::to_string(where.Top) +
                             ") does not lie inside the canvas");
    if (Frame == 0 && (where.Width != Width || where.Height != Height))
        Refuse(ApngWhat, "frame 0 does not cover the canvas");
    const uint16_t numerator = GetU16BE(d + 20), denominator = GetU16BE(d + 22);
    // A denominator of 0 stands for 100: the numerator counts hundredths of a second.
    const uint32_t per = denominator == 0 ? 100 : denominator;
    where.DelayMs = (uint32_t(numerator) * 1000 + per / 2) / per;
    if (d[24] > 2 || d[25] > 1)
        Refuse(ApngWhat, frame + " has dispose operation " + std::to_string(d[24]) + " and blend operation " +
                             std::to_string(d[25]) + " (0 to 2 and 0 to 1 are defined)");
    where.Dispose = TDispose(d[24]);
    // The first frame has nothing before it to go back to: the canvas is cleared.
    if (Frame == 0 && where.Dispose == TDispose::Previous) where.Dispose = TDispose::Background;
    where.Blend = TBlend(d[25]);
    return where;
}

// The frames of an APNG whose acTL chunk is Control, from its chunks in file order.
std::vector<TApngFrame> ApngFramesOf(const std::vector<TPngChunk>& Chunks, const TPngChunk& Control, uint32_t Width,
                                     uint32_t Height) {
    if (Control.Data.size() != 8) Refuse(ApngWhat, "its acTL chunk is not 8 bytes long");
    const uint32_t announced = GetU32BE(Control.Data.data());
    if (announced == 0) Refuse(ApngWhat, "its acTL chunk announces no frames");
    RequireAnimation("An APNG", announced, Width, Height);

    std::vector<TApngFrame> frames;
    uint32_t sequence = 0;
    bool defaultImage = false;  // an IDAT before any fcTL: a picture outside the animation
    auto nextSequence = [&](const TPngChunk& Chunk) {
        const uint32_t number = GetU32BE(Chunk.Data.data());
        if (number != sequence)
            Refuse(ApngWhat, "its " + ChunkName(Chunk) + " chunk has sequence number " + std::to_string(number) +
                                 " where " + std::to_string(sequence) + " was due");
        ++sequence;
    };
    for (const TPngChunk& chunk : Chunks) {
        if (chunk.Type == fcTL) {
            if (chunk.Data.size() != 26) Refuse(ApngWhat, "an fcTL chunk is not 26 bytes long");
            nextSequence(chunk);
            if (frames.size() == announced)
                Refuse(ApngWhat, "it holds more frames than the " + std::to_string(announced) + " it announces");
            frames.push_back({PlacementOf(chunk, Width, Height, frames.size()), {}, false});
        } else if (chunk.Type == IDAT) {
            if (frames.empty()) {
                defaultImage = true;
            } else if (frames.size() == 1 && !defaultImage && (frames[0].Data.empty() || frames[0].FromIdat)) {
                frames[0].Data.push_back(chunk.Data);
                frames[0].FromIdat = true;
            } else {
                Refuse(ApngWhat, "an IDAT chunk follows the first frame's image data");
            }
        } else if (chunk.Type == fdAT) {
            if (chunk.Data.size() < 4) Refuse(ApngWhat, "an fdAT chunk is shorter than its sequence number");
            nextSequence(chunk);
            if (frames.empty() || frames.back().FromIdat) Refuse(ApngWhat, "an fdAT chunk belongs to no frame");
            frames.back().Data.push_back(chunk.Data.subspan(4));
        }
    }
    if (frames.size() != announced)
        Refuse(ApngWhat, "it holds " + std::to_string(frames.size()) + " frames, not the " +
                             std::to_string(announced) + " it announces");
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].Data.empty()) Refuse(ApngWhat, "frame " + std::to_string(i) + " has no image data");
    return frames;
}

// A PNG of one frame: the file's header with the frame's size, its colours, the
// frame's image data.
TMemoryStream FramePng(const std::vector<TPngChunk>& Chunks, const TApngFrame& Frame) {
    TMemoryStream png;
    png.WriteBuffer(PngSignature, sizeof PngSignature);
    uint8_t header[13];
    std::memcpy(header, Chunks.front().Data.data(), sizeof header);
    PutU32BE(header, Frame.Where.Width);
    PutU32BE(header + 4, Frame.Where.Height);
    WritePngChunk(png, IHDR, header);
    for (const TPngChunk& chunk : Chunks) {
        if (chunk.Type == IDAT || chunk.Type == fdAT) break;
        if (chunk.Type == PLTE || chunk.Type == tRNS) png.WriteBuffer(chunk.Whole.data(), chunk.Whole.size());
    }
    for (const std::span<const uint8_t> piece : Frame.Data) WritePngChunk(png, IDAT, piece);
    WritePngChunk(png, IEND, {});
    return png;
}

std::vector<TPictureFrame> ReadApng(const std::vector<TPngChunk>& Chunks, const TPngChunk& Control,
                                    uint64_t MaxPixels) {
    if (Chunks.front().Type != IHDR || Chunks.front().Data.size() != 13)
        Refuse(ApngWhat, "it does not start with its header (IHDR)");
    for (const TPngChunk& chunk : Chunks)
        if (!PngChunkCrcMatches(chunk))
            Refuse(ApngWhat, "the CRC of its " + ChunkName(chunk) + " chunk at byte " +
                                 std::to_string(chunk.Whole.data() - Chunks.front().Whole.data() + 8) + " is wrong");
    const uint32_t width = GetU32BE(Chunks.front().Data.data()), height = GetU32BE(Chunks.front().Data.data() + 4);
    RequirePicture("An APNG", width, height, MaxPixels);
    const std::vector<TApngFrame> frames = ApngFramesOf(Chunks, Control, width, height);

    std::vector<TFramePlacement> placements;
    for (const TApngFrame& frame : frames) placements.push_back(frame.Where);
    auto decode = [&](size_t Frame, bool Rgba) {
        return DecodePng(FramePng(Chunks, frames[Frame]).View(), "Cannot read frame " + std::to_string(Frame) +
                                                                     " of the APNG", MaxPixels, Rgba);
    };
    // True colour and palettes that cannot show a cleared pixel are composed as RGBA.
    TPngImage first = decode(0, false);
    const bool rgba = first.Layout != TPngLayout::Indexed ||
                      (!first.TransparentIndex && MayShowCleared(placements, width, height));
    if (rgba && first.Layout != TPngLayout::RGBA) first = decode(0, true);
    TFrameComposer composer(width, height, first);
    composer.Add(first, frames[0].Where);
    for (size_t i = 1; i < frames.size(); ++i) composer.Add(decode(i, rgba), frames[i].Where);
    return composer.TakeFrames();
}

}  // namespace

TPngImage ReadPng(std::span<const uint8_t> Png, uint64_t MaxPixels) {
    return DecodePng(Png, "Cannot read the PNG", MaxPixels);
}

std::vector<TPictureFrame> ReadPngFrames(std::span<const uint8_t> Png, uint64_t MaxPixels) {
    const std::vector<TPngChunk> chunks = PngChunksOf(Png);
    for (const TPngChunk& chunk : chunks) {
        if (chunk.Type == IDAT) break;
        if (chunk.Type == acTL) return ReadApng(chunks, chunk, MaxPixels);
    }
    std::vector<TPictureFrame> frames;
    frames.push_back({ReadPng(Png, MaxPixels), 0});
    return frames;
}

}  // namespace kadrograf
