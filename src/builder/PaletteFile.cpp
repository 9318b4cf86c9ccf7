#include "builder/PaletteFile.h"

#include <cstdint>
#include <iterator>
#include <span>

#include "builder/Build.h"
#include "formats/BAMImage.h"
#include "formats/BamLayout.h"
#include "formats/PictureReading.h"
#include "formats/PngChunks.h"
#include "formats/Resource.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {

namespace {

// A raw palette: 256 red, green, blue triples. Adobe's colour tables (.act) add a
// big-endian count of the colours used and a transparent index (which a build, choosing
// its own transparent entry, does not take).
constexpr size_t RawPaletteBytes = 768;
constexpr size_t ActPaletteBytes = 772;
constexpr size_t ActCountOffset = 768;

std::vector<TRGBQuad> BamPalette(const TOpenedResource& Resource) {
    if (Resource.Generation == TGeneration::Second) throw EFormatError("a second-generation BAM has no palette");
    const TBAMImage bam(*Resource.Stream, Resource.Offset);
    std::vector<TRGBQuad> entries(std::begin(bam.Palette), std::end(bam.Palette));
    for (TRGBQuad& entry : entries) entry.Reserved = 0;
    return entries;
}

// The first frame's palette: an animation read as Indexed shares one.
std::vector<TRGBQuad> PicturePalette(std::span<const uint8_t> Bytes) {
    std::vector<TRGBQuad> entries = ReadPicture(Bytes).front().Image.Palette;
    if (entries.empty()) throw EFormatError("the picture holds no palette: it reads as true colour");
    for (TRGBQuad& entry : entries) entry.Reserved = 0;
    return entries;
}

std::vector<TRGBQuad> RawPalette(std::span<const uint8_t> Bytes) {
    size_t count = 256;
    if (Bytes.size() == ActPaletteBytes) {
        const uint16_t used = GetU16BE(Bytes.data() + ActCountOffset);
        if (used >= 1 && used <= 256) count = used;
    }
    std::vector<TRGBQuad> entries(count);
    for (size_t i = 0; i < count; ++i) entries[i] = {Bytes[3 * i + 2], Bytes[3 * i + 1], Bytes[3 * i], 0};
    return entries;
}

// Entries, refused when they keep no colour for the pixels: every one of them is the
// transparent entry (EngineTransparentIndex) or the shadow's (entry ShadowIndex of
// ShadowBlack), which a build keeps off the pixels.
std::vector<TRGBQuad> WithColours(std::vector<TRGBQuad> Entries) {
    const size_t transparent = EngineTransparentIndex(Entries);
    for (size_t i = 0; i < Entries.size(); ++i)
        if (i != transparent && !(i == ShadowIndex && Entries[i] == ShadowBlack)) return Entries;
    throw EFormatError("it keeps no entry for the pixels beside the transparent one and the shadow's (it holds " +
                       std::to_string(Entries.size()) + ")");
}

std::vector<TRGBQuad> PaletteOf(const std::string& Path) {
    const TOpenedResource resource = OpenResourceFile(Path);
    if (resource.Kind == KindBAM) return BamPalette(resource);
    if (resource.Kind == KindNone) {
        const std::vector<uint8_t> bytes = ReadFileBytes(Path, MaxPictureFileBytes, "A palette file");
        if (PictureFormatOf(bytes) != TPictureFormat::None) return PicturePalette(bytes);
        if (bytes.size() == RawPaletteBytes || bytes.size() == ActPaletteBytes) return RawPalette(bytes);
    }
    throw EFormatError("it is none of the files a palette is read from: a first-generation BAM, a palettised "
                       "PNG, GIF or BMP, or a raw palette of 768 or 772 bytes");
}

}  // namespace

std::vector<TRGBQuad> ReadPaletteFile(const std::string& Path) {
    try {
        return WithColours(PaletteOf(Path));
    } catch (const EFormatError& e) {
        throw EFormatError("Palette file \"" + Path + "\": " + e.Message());
    } catch (const EOutOfMemory& e) {
        throw EOutOfMemory("Palette file \"" + Path + "\": " + e.Message());
    }
}

}  // namespace kadrograf
