// Fixed palette files: each form a palette is read from, made by our writers (the fixture
// writer's BAMs, our PNG and BMP writers, giflib's encoder) and read back to its entries;
// and the files refused, each with its fault and its name in the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureSamples.h"
#include "Raises.h"
#include "ResourceWriter.h"
#include "TempDir.h"
#include "V2Writer.h"
#include "builder/PaletteFile.h"
#include "formats/PictureReading.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

using samples::TBytes;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TTempDir;

// Entry I of the palettes written: red, green and blue apart and different in every
// entry, so a swapped channel or a shifted entry shows.
TRGBQuad Entry(size_t I) { return {uint8_t(I), uint8_t(255 - I), uint8_t(I * 7 + 3), 0}; }

std::vector<TRGBQuad> Entries(size_t Count) {
    std::vector<TRGBQuad> entries(Count);
    for (size_t i = 0; i < Count; ++i) entries[i] = Entry(i);
    return entries;
}

// A BAM of one frame whose palette's fourth bytes are set (as some games use them): the
// palette read leaves them 0.
rw::Bytes Bam() {
    rw::Bam bam;
    for (size_t i = 0; i < 256; ++i) {
        const TRGBQuad e = Entry(i);
        rw::SetColor(bam.Pal, uint8_t(i), e.Red, e.Green, e.Blue);
        bam.Pal[4 * i + 3] = 0x80;
    }
    bam.Frames.push_back({.Width = 1, .Height = 1, .Pixels = {1}});
    bam.Cycles.push_back({.Frames = {0}});
    return rw::WriteBam(bam);
}

// A 3 x 1 picture using the first and the last of Count entries.
TPngImage Indexed(size_t Count) {
    TPngImage image = MakePngImage(3, 1, TPngLayout::Indexed);
    std::copy_n(std::vector<uint8_t>{0, uint8_t(Count - 1), 0}.begin(), 3, image.Pixels.begin());
    image.Palette = Entries(Count);
    return image;
}

TBytes Bmp() {
    TMemoryStream bmp;
    BitmapOf(Indexed(256)).SaveToStream(bmp);
    return {bmp.View().begin(), bmp.View().end()};
}

TBytes Gif() {
    std::vector<TColor> colours;
    for (const TRGBQuad& e : Entries(4)) colours.push_back(QuadToColor(e));
    return samples::WriteGifSample(3, 1, colours, {{.Width = 3, .Pixels = {0, 3, 1}}});
}

TBytes TrueColourPng() {
    TPngImage image = MakePngImage(1, 1, TPngLayout::RGB);
    std::fill(image.Pixels.begin(), image.Pixels.end(), uint8_t(9));
    return samples::PngOf(image);
}

// 256 red, green, blue triples; with a count, Adobe's four bytes after them (count,
// then a transparent index of 7).
TBytes Raw(std::optional<uint16_t> Count = std::nullopt) {
    TBytes bytes;
    for (const TRGBQuad& e : Entries(256)) bytes.insert(bytes.end(), {e.Red, e.Green, e.Blue});
    if (Count) bytes.insert(bytes.end(), {uint8_t(*Count >> 8), uint8_t(*Count), 0, 7});
    return bytes;
}

// Files are named without an extension: the form is told by content and size alone.
std::string Saved(const TTempDir& Dir, const TBytes& Bytes) {
    const std::string path = (Dir.Path / "palette").string();
    rw::SaveFile(path, Bytes);
    return path;
}

TEST(PaletteFile, EveryFormGivesItsEntries) {
    const struct {
        const char* Name;
        TBytes File;
        std::vector<TRGBQuad> Expected;
    } cases[] = {
        {"BAM", Bam(), Entries(256)},
        {"compressed BAM", rw::WriteBamc(Bam()), Entries(256)},
        {"PNG of 5 entries", samples::PngOf(Indexed(5)), Entries(5)},
        {"PNG of 256 entries", samples::PngOf(Indexed(256)), Entries(256)},
        {"8-bit BMP", Bmp(), Entries(256)},
        {"GIF", Gif(), Entries(4)},
        {"768 raw bytes", Raw(), Entries(256)},
        {"Adobe table counting 40", Raw(40), Entries(40)},
        {"Adobe table counting 2", Raw(2), Entries(2)},
        {"Adobe table counting 256", Raw(256), Entries(256)},
        {"Adobe table counting 0: all", Raw(0), Entries(256)},
        {"Adobe table counting 257: all", Raw(257), Entries(256)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        EXPECT_EQ(ReadPaletteFile(Saved(dir, c.File)), c.Expected);
    }
}

TEST(PaletteFile, FilesOfNoPaletteAreRefusedNamingTheirFault) {
    rw::Bytes cutPng = samples::PngOf(Indexed(256));
    cutPng.resize(768);  // a raw palette's size, but a PNG all the same
    TPngImage keyAndShadow = Indexed(2);
    keyAndShadow.Palette = {{0, 255, 0, 0}, {0, 0, 0, 0}};  // the key green, then the shadow's black
    const struct {
        const char* Name;
        TBytes File;
        const char* Fault;
    } cases[] = {
        {"true-colour PNG", TrueColourPng(), "holds no palette"},
        {"second-generation BAM", rw::WriteBamV2({}), "a second-generation BAM has no palette"},
        {"MOS", rw::WriteMos({.Width = 1, .Height = 1, .Pixels = {0}}), "none of the files a palette is read from"},
        {"500 bytes", TBytes(500, 7), "none of the files a palette is read from"},
        {"empty file", {}, "none of the files a palette is read from"},
        {"PNG cut to 768 bytes", cutPng, "PNG"},
        {"Adobe table counting 1", Raw(1), "it keeps no entry for the pixels beside the transparent one and the shadow's (it holds 1)"},
        {"PNG of the key and the shadow", samples::PngOf(keyAndShadow), "keeps no entry for the pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = Saved(dir, c.File);
        EXPECT_RAISES(EFormatError, AllOf(StartsWith("Palette file \"" + path + "\": "), HasSubstr(c.Fault)),
                      ReadPaletteFile(path));
    }
}

TEST(PaletteFile, AMissingFileCannotBeOpened) {
    TTempDir dir;
    const std::string path = (dir.Path / "missing.pal").string();
    EXPECT_RAISES(EFOpenError, HasSubstr(path), ReadPaletteFile(path));
}

// A sparse file: nothing of it is read.
TEST(PaletteFile, AFilePastTheLimitIsRefusedBeforeReading) {
    TTempDir dir;
    const std::string path = Saved(dir, {});
    std::filesystem::resize_file(path, MaxPictureFileBytes + 1);
    EXPECT_RAISES(EOutOfMemory, HasSubstr("A palette file of 1073741825 bytes is too large"), ReadPaletteFile(path));
}

}  // namespace
}  // namespace kadrograf
