// The export commands on writer fixtures, every file read back by an independent
// reader: giflib for the GIFs, QImage (and the header bytes) for the BMPs.
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "FormatsTesting.h"
#include "Raises.h"
#include "ResourceWriter.h"
#include "TempDir.h"
#include "export/Exports.h"
#include "platform/Exceptions.h"
#include "test_GifSupport.h"

namespace kadrograf {
namespace {

namespace fs = std::filesystem;
using testing::ColorAt;
using testing::PaletteColor;

// ---- the fixture ----

constexpr uint8_t Back = 5;  // RleIndex

// The frames' colours, all in the halftone palette so that the 8-bit conversion keeps
// them; entry Back is the BAM's background.
rw::Palette Colors() {
    rw::Palette pal = rw::GreyPalette();
    rw::SetColor(pal, 1, 255, 0, 0);
    rw::SetColor(pal, 2, 0, 0, 255);
    rw::SetColor(pal, 3, 51, 102, 153);
    rw::SetColor(pal, 4, 204, 51, 255);
    rw::SetColor(pal, Back, 0, 204, 0);
    return pal;
}
const TColor BackColor = RGB(0, 204, 0);
const TColor Magenta = RGB(255, 0, 255);

// Frame 0 (3 x 2, run-length coded) and frame 1 (5 x 3, raw) both hold background
// pixels of their own; frame 0 sits inside frame 1's canvas with room around it.
// Cycles: 0 plays frames 0, 1; 1 frame 1 alone; 2 nothing; 3 frame 0, then frame 2 of
// zero size.
rw::Bam Sample(const rw::Palette& Pal = Colors()) {
    rw::Bam bam;
    bam.RleIndex = Back;
    bam.Pal = Pal;
    bam.Frames.push_back({.Width = 3, .Height = 2, .Pixels = {1, Back, 2, 3, 2, Back}});
    bam.Frames.push_back({.Width = 5, .Height = 3, .CenterX = 1, .CenterY = 1,
                          .Pixels = {1, 2, 3, 4, 1, 2, Back, Back, Back, 3, 4, 3, 2, 1, Back},
                          .Compressed = false});
    bam.Frames.push_back({.Width = 0, .Height = 0});
    bam.Cycles = {{.Frames = {0, 1}}, {.Frames = {1}}, {.Frames = {}}, {.Frames = {0, 2}}};
    return bam;
}

constexpr TColor Clear = clNone;  // a transparent pixel

// The frames of cycle Cycle on their canvas as colours: Fill around the frame and in
// place of its background pixels.
struct TCanvas {
    int Width = 0;
    int Height = 0;
    std::vector<std::vector<TColor>> Frames;
};

TCanvas Expected(const rw::Bam& B, int Cycle, TColor Fill) {
    const std::vector<uint16_t>& list = B.Cycles[size_t(Cycle)].Frames;
    int hotX = -1000, hotY = -1000;
    for (uint16_t f : list) {
        hotX = std::max<int>(hotX, B.Frames[f].CenterX);
        hotY = std::max<int>(hotY, B.Frames[f].CenterY);
    }
    TCanvas canvas;
    for (uint16_t f : list) {
        canvas.Width = std::max(canvas.Width, hotX - B.Frames[f].CenterX + B.Frames[f].Width);
        canvas.Height = std::max(canvas.Height, hotY - B.Frames[f].CenterY + B.Frames[f].Height);
    }
    for (uint16_t f : list) {
        const rw::BamFrame& frame = B.Frames[f];
        std::vector<TColor> pixels(size_t(canvas.Width * canvas.Height), Fill);
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x) {
                const uint8_t index = frame.Pixels[size_t(y * frame.Width + x)];
                pixels[size_t((hotY - frame.CenterY + y) * canvas.Width + hotX - frame.CenterX + x)] =
                    index == B.RleIndex ? Fill : PaletteColor(B.Pal, index);
            }
        canvas.Frames.push_back(pixels);
    }
    return canvas;
}

// ---- reading files back ----

std::vector<uint8_t> ReadBytes(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32At(const std::vector<uint8_t>& Bytes, size_t At) {
    return uint32_t(Bytes[At]) | uint32_t(Bytes[At + 1]) << 8 | uint32_t(Bytes[At + 2]) << 16 |
           uint32_t(Bytes[At + 3]) << 24;
}

GraphicsControlBlock ControlBlock(GifFileType* Gif, int Frame) {
    GraphicsControlBlock block{};
    EXPECT_EQ(DGifSavedExtensionToGCB(Gif, Frame, &block), GIF_OK) << "frame " << Frame << " has no control block";
    return block;
}

// The loop count of the NETSCAPE2.0 block, -1 without one.
int LoopCount(const GifFileType& Gif) {
    const SavedImage& first = Gif.SavedImages[0];
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& app = first.ExtensionBlocks[i];
        const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
        if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
            std::string(reinterpret_cast<const char*>(app.Bytes), 11) == "NETSCAPE2.0" && data.ByteCount == 3 &&
            data.Bytes[0] == 1)
            return data.Bytes[1] | data.Bytes[2] << 8;
    }
    return -1;
}

// Frame Frame's pixels as colours, Clear where they are transparent.
std::vector<TColor> ColorsOf(GifFileType* Gif, int Frame) {
    const SavedImage& image = Gif->SavedImages[Frame];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : Gif->SColorMap;
    const int transparent = ControlBlock(Gif, Frame).TransparentColor;
    std::vector<TColor> colors;
    for (const uint8_t index : giftest::RasterOf(image)) {
        const GifColorType& c = map->Colors[index];
        colors.push_back(index == transparent ? Clear : RGB(c.Red, c.Green, c.Blue));
    }
    return colors;
}

// Every frame at the canvas's size and place, showing Want's pixels.
void ExpectFrames(GifFileType* Gif, const TCanvas& Want) {
    ASSERT_EQ(Gif->ImageCount, int(Want.Frames.size()));
    EXPECT_EQ(Gif->SWidth, Want.Width);
    EXPECT_EQ(Gif->SHeight, Want.Height);
    for (int i = 0; i < Gif->ImageCount; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const GifImageDesc& desc = Gif->SavedImages[i].ImageDesc;
        EXPECT_EQ(std::vector<int>({desc.Left, desc.Top, desc.Width, desc.Height}),
                  std::vector<int>({0, 0, Want.Width, Want.Height}));
        EXPECT_EQ(ColorsOf(Gif, i), Want.Frames[size_t(i)]);
    }
}

class Exports : public ::testing::Test {
protected:
    void SetUp() override { Open(Sample()); }

    void Open(const rw::Bam& B) {
        Bytes = rw::WriteBam(B);
        Stream = testing::StreamOf(Bytes);
        Sprite = std::make_unique<TBAMSprite>(Stream, 0);
    }
    TBAMSprite& Source() { return *Sprite; }

    // The cycle exported under Settings and decoded by giflib.
    giftest::TGifFile Gif(int Cycle, const TExportSettings& Settings) {
        ExportCycleGIF(Source(), Cycle, Settings, (Dir / "out.gif").string());
        return giftest::DecodeGif(ReadBytes(Dir / "out.gif"));
    }

    const testing::TTempDir Temp;
    const fs::path Dir = Temp.Path;
    rw::Bytes Bytes;
    TMemoryStream Stream;
    std::unique_ptr<TBAMSprite> Sprite;
};

// ---- the cycle to GIF ----

TEST_F(Exports, DefaultGifShowsEveryFrame66msWithDisposal2LoopingAndTheBackgroundTransparent) {
    std::vector<std::pair<int, int>> progress;
    ExportCycleGIF(Source(), 0, BuiltInDefaults(), (Dir / "walk.gif").string(), TGifColors::Halftone,
                   [&](int Index, int Count) { progress.emplace_back(Index, Count); });
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));

    const std::vector<uint8_t> bytes = ReadBytes(Dir / "walk.gif");
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    const giftest::TGifFile gif = giftest::DecodeGif(bytes);
    ASSERT_TRUE(gif);
    EXPECT_EQ(LoopCount(*gif), 0);
    ExpectFrames(gif.get(), Expected(Sample(), 0, Clear));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const GraphicsControlBlock block = ControlBlock(gif.get(), i);
        EXPECT_EQ(block.DelayTime, 6);
        EXPECT_EQ(block.DisposalMode, DISPOSE_BACKGROUND);
        ASSERT_NE(block.TransparentColor, NO_TRANSPARENT_COLOR);
        const ColorMapObject* map = gif->SavedImages[i].ImageDesc.ColorMap ? gif->SavedImages[i].ImageDesc.ColorMap
                                                                           : gif->SColorMap;
        const GifColorType& c = map->Colors[block.TransparentColor];
        EXPECT_EQ(RGB(c.Red, c.Green, c.Blue), BackColor);
    }
}

// 1000 div FramesPerSecond ms, in hundredths in the file; a rate outside 1 to 15 from a
// damaged settings file is brought into range first. Looping is marked only when asked.
TEST_F(Exports, DelayFollowsTheFrameRateAndLoopingTheLoopOption) {
    const struct {
        int32_t FramesPerSecond;
        uint8_t Loop;
        int Delay;
        int LoopCount;
    } cases[] = {{15, 1, 6, 0}, {10, 0, 10, -1}, {7, 1, 14, 0}, {1, 1, 100, 0},
                 {0, 1, 100, 0}, {-4, 1, 100, 0}, {16, 1, 6, 0}, {1000, 0, 6, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FramesPerSecond);
        TExportSettings settings = BuiltInDefaults();
        settings.FramesPerSecond = c.FramesPerSecond;
        settings.Loop = c.Loop;
        const giftest::TGifFile gif = Gif(0, settings);
        ASSERT_TRUE(gif);
        EXPECT_EQ(LoopCount(*gif), c.LoopCount);
        for (int i = 0; i < gif->ImageCount; ++i) EXPECT_EQ(ControlBlock(gif.get(), i).DelayTime, c.Delay);
    }
}

// Transparent on: the background is see-through whatever the custom colour says.
// Transparent off: BackColor, or BackgroundColor when CustomBackground is on, around the
// frame and in its own background pixels, and no frame is transparent.
TEST_F(Exports, BackgroundFollowsTransparentAndCustomBackground) {
    const struct {
        uint8_t Transparent;
        uint8_t CustomBackground;
        TColor Fill;
    } cases[] = {{1, 0, Clear}, {1, 1, Clear}, {0, 0, BackColor}, {0, 1, Magenta}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Transparent) + " " + std::to_string(c.CustomBackground));
        TExportSettings settings = BuiltInDefaults();
        settings.Transparent = c.Transparent;
        settings.CustomBackground = c.CustomBackground;
        settings.BackgroundColor = Magenta;
        const giftest::TGifFile gif = Gif(0, settings);
        ASSERT_TRUE(gif);
        ExpectFrames(gif.get(), Expected(Sample(), 0, c.Fill));
        for (int i = 0; i < gif->ImageCount; ++i)
            EXPECT_EQ(ControlBlock(gif.get(), i).TransparentColor == NO_TRANSPARENT_COLOR, c.Fill != Clear);
    }
}

// A custom colour is the export's alone: the viewer's next frame and the next export
// without a custom colour are in BackColor.
TEST_F(Exports, AfterACustomBackgroundTheViewerAndTheNextGifAreBackInBackColor) {
    TExportSettings custom = BuiltInDefaults();
    custom.Transparent = 0;
    custom.CustomBackground = 1;
    ASSERT_TRUE(Gif(0, custom));

    const giftest::TGifFile transparent = Gif(0, BuiltInDefaults());
    ASSERT_TRUE(transparent);
    ExpectFrames(transparent.get(), Expected(Sample(), 0, Clear));

    ASSERT_TRUE(Gif(0, custom));
    const TBitmap shown = Source().ShownFrame(0, 0);
    const TCanvas want = Expected(Sample(), 0, BackColor);
    ASSERT_EQ(std::pair(shown.Width(), shown.Height()), std::pair(want.Width, want.Height));
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x)
            EXPECT_EQ(shown.Pixel(x, y), want.Frames[0][size_t(y * want.Width + x)]) << x << "," << y;
}

// A single frame is delayed as any other; the writer gives a one-frame file no looping
// block, since there is nothing to repeat.
TEST_F(Exports, OneFrameCycleGivesOneDelayedFrame) {
    const giftest::TGifFile gif = Gif(1, BuiltInDefaults());
    ASSERT_TRUE(gif);
    ExpectFrames(gif.get(), Expected(Sample(), 1, Clear));
    EXPECT_EQ(ControlBlock(gif.get(), 0).DelayTime, 6);
    EXPECT_EQ(LoopCount(*gif), -1);
}

// The halftone conversion turns such a background into its nearest halftone colour,
// which is no longer BackColor exactly.
TEST_F(Exports, BackColorOutsideTheHalftonePaletteGivesNoTransparentColour) {
    rw::Palette pal = Colors();
    rw::SetColor(pal, Back, 10, 200, 30);
    Open(Sample(pal));
    const giftest::TGifFile gif = Gif(0, BuiltInDefaults());
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 2);
    for (int i = 0; i < gif->ImageCount; ++i)
        EXPECT_EQ(ControlBlock(gif.get(), i).TransparentColor, NO_TRANSPARENT_COLOR);
}

// With the background in key green, the halftone palette's green is the transparent
// entry; a frame pixel nearest it (10, 250, 5), or of the background's very colour in an
// entry of its own, takes the other halftone green and stays opaque.
TEST_F(Exports, HalftoneGifKeepsOpaqueThePixelsNearestTheTransparentColour) {
    rw::Palette pal = Colors();
    rw::SetColor(pal, Back, 0, 255, 0);
    rw::SetColor(pal, 1, 10, 250, 5);
    rw::SetColor(pal, 2, 0, 255, 0);
    Open(Sample(pal));
    const giftest::TGifFile gif = Gif(0, BuiltInDefaults());
    ASSERT_TRUE(gif);
    TCanvas want = Expected(Sample(pal), 0, Clear);
    for (std::vector<TColor>& frame : want.Frames)
        std::replace(frame.begin(), frame.end(), RGB(10, 250, 5), RGB(0, 255, 0));
    ExpectFrames(gif.get(), want);
}

// A cycle without frames, and one whose second frame has no pixels, fail before any
// file is written: the file of that name stays as it was, and nothing is left beside it.
TEST_F(Exports, GifThatCannotBeMadeLeavesTheExistingFileAsItWas) {
    std::ofstream(Dir / "keep.gif") << "old";
    for (const int cycle : {2, 3}) {
        SCOPED_TRACE(cycle);
        EXPECT_RAISES(EInvalidGraphicOperation, sGIFNoData,
                      ExportCycleGIF(Source(), cycle, BuiltInDefaults(), (Dir / "keep.gif").string()));
        const std::vector<uint8_t> kept = ReadBytes(Dir / "keep.gif");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir), {}), 1);
    }
}

// ---- BMP ----

struct TBmpFile {
    std::vector<uint8_t> Bytes;
    QImage Picture;
    int Bits() const { return Bytes[28] | Bytes[29] << 8; }
    uint32_t Compression() const { return U32At(Bytes, 30); }
    // The colour table (or the three masks) after the 40-byte information header.
    std::vector<uint32_t> Table(size_t Count) const {
        std::vector<uint32_t> table;
        for (size_t i = 0; i < Count; ++i) table.push_back(U32At(Bytes, 54 + 4 * i));
        return table;
    }
};

TBmpFile ReadBmp(const fs::path& File) {
    TBmpFile bmp{ReadBytes(File), QImage(QString::fromStdString(File.string()), "BMP")};
    EXPECT_GE(bmp.Bytes.size(), 54u);
    if (bmp.Bytes.size() < 54) bmp.Bytes.resize(54);
    return bmp;
}

// Table entries as the file holds them: blue, green, red, 0 from the low byte.
std::vector<uint32_t> FileEntries(const std::vector<TColor>& Colors) {
    std::vector<uint32_t> entries;
    for (const TColor c : Colors) entries.push_back(GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16);
    return entries;
}

const std::vector<TColor> Standard16 = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                        0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                        0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

TColor Nearest(TColor Color, const std::vector<TColor>& Table) {
    auto distance = [Color](TColor c) {
        const int r = GetRValue(c) - GetRValue(Color), g = GetGValue(c) - GetGValue(Color),
                  b = GetBValue(c) - GetBValue(Color);
        return r * r + g * g + b * b;
    };
    TColor best = Table.front();
    for (const TColor c : Table)
        if (distance(c) < distance(best)) best = c;
    return best;
}

// 5-6-5: the bits a 16-bit pixel keeps of each channel.
TColor Top565(TColor Color) { return RGB(GetRValue(Color) & 0xF8, GetGValue(Color) & 0xFC, GetBValue(Color) & 0xF8); }

// The frame on show is the whole canvas of its cycle (frame 0 drawn with room around
// it), at each depth the options offer.
TEST_F(Exports, FrameBmpIsTheWholeCycleCanvasAtEachDepth) {
    std::vector<TColor> halftone;
    for (const TRGBQuad q : HalftonePalette()) halftone.push_back(QuadToColor(q));
    const TCanvas canvas = Expected(Sample(), 0, BackColor);
    const struct {
        TPixelFormat Depth;
        int Bits;
        uint32_t Compression;
        std::vector<uint32_t> Table;  // the colour table, or the masks
        TColor (*Shown)(TColor);      // what a pixel of the canvas becomes
    } cases[] = {
        {pf4bit, 4, 0, FileEntries(Standard16), [](TColor c) { return Nearest(c, Standard16); }},
        {pf8bit, 8, 0, FileEntries(halftone), [](TColor c) { return c; }},
        {pf16bit, 16, 3, {0xF800, 0x07E0, 0x001F}, Top565},
        {pf24bit, 24, 0, {}, [](TColor c) { return c; }},
        {pf32bit, 32, 0, {}, [](TColor c) { return c; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bits);
        const fs::path file = Dir / "frame.bmp";
        ExportFrameBMP(Source(), 0, 0, c.Depth, BuiltInDefaults(), file.string());
        const TBmpFile bmp = ReadBmp(file);
        EXPECT_EQ(bmp.Bits(), c.Bits);
        EXPECT_EQ(bmp.Compression(), c.Compression);
        EXPECT_EQ(bmp.Table(c.Table.size()), c.Table);
        ASSERT_EQ(bmp.Picture.size(), QSize(canvas.Width, canvas.Height));
        for (int y = 0; y < canvas.Height; ++y)
            for (int x = 0; x < canvas.Width; ++x) {
                const TColor shown = ColorAt(bmp.Picture, x, y);
                const TColor want = canvas.Frames[0][size_t(y * canvas.Width + x)];
                EXPECT_EQ(c.Depth == pf16bit ? Top565(shown) : shown, c.Shown(want)) << x << "," << y;
            }
    }
}

// The assembled MOS is a true-colour picture: saved as it is, or at the depth asked for.
TEST_F(Exports, MosBmpAtItsOwnDepthOrTheOneAskedFor) {
    rw::Mos mos{.Width = 5, .Height = 3, .BlockSize = 4, .Pixels = {1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 3, 3, 1, 2, 4},
                .Palettes = {Colors()}};
    const rw::Bytes bytes = rw::WriteMos(mos);
    TMemoryStream stream = testing::StreamOf(bytes);
    TMOSPicture picture(stream, 0);
    for (const auto& [depth, bits] : {std::pair{std::optional<TPixelFormat>(), 24}, std::pair{std::optional(pf4bit), 4},
                                      std::pair{std::optional(pf16bit), 16}}) {
        SCOPED_TRACE(bits);
        ExportMOSBMP(picture, depth, BuiltInDefaults(), (Dir / "mos.bmp").string());
        const TBmpFile bmp = ReadBmp(Dir / "mos.bmp");
        EXPECT_EQ(bmp.Bits(), bits);
        ASSERT_EQ(bmp.Picture.size(), QSize(5, 3));
        if (depth) continue;
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(ColorAt(bmp.Picture, i % 5, i / 5), PaletteColor(mos.Palettes[0], mos.Pixels[size_t(i)]));
    }
}

// A frame or a MOS without pixels gives no picture: an error, not an empty file, and a
// file of that name keeps its content.
TEST_F(Exports, BmpOfAnEmptyPictureFailsAndKeepsTheOldFile) {
    const rw::Bytes empty = rw::WriteMos({.Width = 0, .Height = 0, .BlockSize = 4});
    TMemoryStream stream = testing::StreamOf(empty);
    TMOSPicture mos(stream, 0);
    const std::string target = (Dir / "keep.bmp").string();
    std::ofstream(target) << "old";
    EXPECT_THROW(ExportFrameBMP(Source(), 3, 1, pf24bit, BuiltInDefaults(), target), EInvalidGraphicOperation);
    EXPECT_THROW(ExportMOSBMP(mos, std::nullopt, BuiltInDefaults(), target), EInvalidGraphicOperation);
    const std::vector<uint8_t> kept = ReadBytes(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), {}), 1);
}

}  // namespace
}  // namespace kadrograf
