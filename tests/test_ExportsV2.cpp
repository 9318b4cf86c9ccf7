// Exports of second-generation frames: the 32-bit BMP keeps the alpha, lower depths and
// GIFs are drawn over the export background, transparent GIF pixels are those under
// half opacity, and the cycle's own palette keeps its colours better than the halftone.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "PvrzWriter.h"
#include "GifColourError.h"
#include "TempDir.h"
#include "V2Writer.h"
#include "export/Exports.h"
#include "formats/Resource.h"
#include "test_GifSupport.h"

namespace kadrograf {
namespace {

namespace fs = std::filesystem;

// A 16 x 16 page: a smooth gradient of many colours, its alpha falling from opaque at
// the top to clear at the bottom.
uint32_t PagePixel(uint32_t X, uint32_t Y) {
    const uint8_t r = uint8_t(X * 16), g = uint8_t(255 - Y * 12), b = uint8_t((X * Y) % 256);
    const uint8_t a = uint8_t(255 - Y * 17);
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

class ExportsV2 : public ::testing::Test {
protected:
    void SetUp() override {
        rw::Pvr pvr{.Width = 16, .Height = 16};
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const uint32_t p = PagePixel(x, y);
                pvr.Rgba.insert(pvr.Rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
            }
        rw::SaveFile((Dir / "MOS0000.PVRZ").string(), rw::WritePvrz(pvr));
        // Two frames of 12 x 16 cut at different places, hot spots apart.
        rw::BamV2 bam;
        bam.Frames.push_back({.Width = 12, .Height = 16, .CenterX = 0, .CenterY = 0,
                              .Blocks = {{.Page = 0, .Width = 12, .Height = 16}}});
        bam.Frames.push_back({.Width = 12, .Height = 16, .CenterX = 2, .CenterY = 0,
                              .Blocks = {{.Page = 0, .SourceX = 4, .Width = 12, .Height = 16}}});
        bam.Cycles.push_back({.FirstFrame = 0, .FrameCount = 2});
        rw::SaveFile((Dir / "glow.bam").string(), rw::WriteBamV2(bam));
        Resource = OpenResourceFile((Dir / "glow.bam").string());
        Sprite = OpenSprite(Resource);
    }

    TSpriteSource& Source() { return *Sprite; }

    const testing::TTempDir Temp;
    const fs::path Dir = Temp.Path;
    TOpenedResource Resource;
    std::unique_ptr<TSpriteSource> Sprite;
};

std::vector<uint8_t> ReadBytes(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ExportsV2, BmpKeepsAlphaAt32BitsAndIsDrawnOverTheBackgroundBelow) {
    const TBitmap frame = Source().ShownFrame(0, 1);
    ASSERT_EQ(frame.Width(), 14);
    const std::string deep = (Dir / "deep.bmp").string(), flat = (Dir / "flat.bmp").string();
    TExportSettings blue = BuiltInDefaults();
    blue.CustomBackground = 1;
    blue.BackgroundColor = RGB(0, 0, 255);
    ExportFrameBMP(Source(), 0, 1, pf32bit, blue, deep);
    ExportFrameBMP(Source(), 0, 1, pf24bit, blue, flat);

    // The 32-bit file's pixels, bottom row first, blue, green, red, alpha.
    const std::vector<uint8_t> bytes = ReadBytes(deep);
    const size_t pixels = bytes[10] | bytes[11] << 8;
    ASSERT_EQ(bytes.size(), pixels + 14 * 16 * 4);
    const QImage over = QImage(QString::fromStdString(flat));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 14; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const uint32_t p = frame.ScanLine(y)[x];
            const uint8_t* stored = bytes.data() + pixels + size_t((15 - y) * 14 + x) * 4;
            EXPECT_EQ(uint32_t(stored[0] | stored[1] << 8 | stored[2] << 16 | uint32_t(stored[3]) << 24), p);
            const uint32_t a = p >> 24;
            EXPECT_NEAR(qRed(over.pixel(x, y)), ((p >> 16) & 0xFF) * a / 255.0, 1);
            EXPECT_NEAR(qBlue(over.pixel(x, y)), (p & 0xFF) * a / 255.0 + 255 * (255 - a) / 255.0, 1);
        }
    // Around the frame (frame 1 ends at x 12): clear, and the background below 32 bits.
    EXPECT_EQ(frame.ScanLine(0)[13], 0u);
    EXPECT_EQ(over.pixel(13, 0), qRgb(0, 0, 255));
}

TEST_F(ExportsV2, TransparentGifPixelsAreThoseUnderHalfOpacity) {
    TExportSettings settings = BuiltInDefaults();
    settings.Transparent = 1;
    for (TGifColors colors : {TGifColors::Halftone, TGifColors::OwnPalette}) {
        SCOPED_TRACE(int(colors));
        const fs::path file = Dir / "glow.gif";
        ExportCycleGIF(Source(), 0, settings, file.string(), colors);
        const giftest::TGifFile gif = giftest::DecodeGif(ReadBytes(file));
        ASSERT_TRUE(gif);
        ASSERT_EQ(gif->ImageCount, 2);
        for (int i = 0; i < 2; ++i) {
            GraphicsControlBlock control;
            ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control), GIF_OK);
            ASSERT_NE(control.TransparentColor, NO_TRANSPARENT_COLOR);
            const SavedImage& image = gif->SavedImages[i];
            const TBitmap frame = Source().ShownFrame(0, i);
            for (int y = 0; y < frame.Height(); ++y)
                for (int x = 0; x < frame.Width(); ++x) {
                    const bool clear = (frame.ScanLine(y)[x] >> 24) < 128;
                    const int index = image.RasterBits[y * image.ImageDesc.Width + x];
                    EXPECT_EQ(index == control.TransparentColor, clear) << x << "," << y;
                }
        }
    }
}

TEST_F(ExportsV2, TheCyclePaletteKeepsColoursBetterThanTheHalftone) {
    const TExportSettings settings = BuiltInDefaults();
    const std::string file = (Dir / "glow.gif").string();
    const auto error = [&](TGifColors Colors) {
        ExportCycleGIF(Source(), 0, settings, file, Colors);
        return testing::GifColourError(file, Source(), 0, Source().Background());
    };
    const std::optional<double> halftone = error(TGifColors::Halftone), own = error(TGifColors::OwnPalette);
    ASSERT_TRUE(halftone && own);
    EXPECT_LT(*own, *halftone / 2) << "own " << *own << ", halftone " << *halftone;
}

// Opaque pixels never take the entry that marks transparent ones, however near its
// colour they are: 1024 opaque colours about the key's magenta, the cycle's palette
// made of 255 averages of them.
TEST(ExportsV2Palette, AnOpaquePixelOfTheKeysColourStaysOpaque) {
    const testing::TTempDir temp;
    rw::Pvr pvr{.Width = 32, .Height = 32};
    for (uint32_t i = 0; i < 1024; ++i)
        pvr.Rgba.insert(pvr.Rgba.end(), {uint8_t(255 - i % 8), uint8_t(i / 8 % 8), uint8_t(255 - i / 64), 255});
    rw::SaveFile((temp.Path / "MOS0000.PVRZ").string(), rw::WritePvrz(pvr));
    rw::BamV2 bam;
    bam.Frames.push_back({.Width = 32, .Height = 32, .Blocks = {{.Page = 0, .Width = 32, .Height = 32}}});
    bam.Cycles.push_back({.FirstFrame = 0, .FrameCount = 1});
    rw::SaveFile((temp.Path / "magenta.bam").string(), rw::WriteBamV2(bam));
    TOpenedResource resource = OpenResourceFile((temp.Path / "magenta.bam").string());
    const std::unique_ptr<TSpriteSource> sprite = OpenSprite(resource);

    TExportSettings settings = BuiltInDefaults();
    settings.Transparent = 1;
    const fs::path file = temp.Path / "magenta.gif";
    ExportCycleGIF(*sprite, 0, settings, file.string(), TGifColors::OwnPalette);
    const giftest::TGifFile gif = giftest::DecodeGif(ReadBytes(file));
    ASSERT_TRUE(gif);
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), 0, &control), GIF_OK);
    const SavedImage& image = gif->SavedImages[0];
    ASSERT_EQ(image.ImageDesc.Width * image.ImageDesc.Height, 1024);
    EXPECT_EQ(std::count(image.RasterBits, image.RasterBits + 1024, GifByteType(control.TransparentColor)), 0);
}

}  // namespace
}  // namespace kadrograf
