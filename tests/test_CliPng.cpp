// kadrograf-cli's lossless outputs, run as a process: PNG frames and MOS pictures read
// back by QImage, animated PNGs by Pillow, sprite sheets by QImage and Qt's JSON reader;
// both generations, the options the GIF takes, and export-all's formats.
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CliTesting.h"
#include "PngTesting.h"
#include "PvrzWriter.h"
#include "V2Writer.h"
#include "export/Exports.h"
#include "export/PngExports.h"
#include "export/SpriteSheet.h"
#include "formats/Resource.h"
#include "formats/SpriteSource.h"

namespace kadrograf {
namespace {

using namespace clitest;
using pngtest::ColorOf;
using pngtest::ReadWithPillow;
using pngtest::TPillowFile;

// ---- fixtures ----

// The walker's palette (DistinctColors), entry Background in the colour Back.
std::vector<TColor> WalkerColours(TColor Back) {
    std::vector<TColor> colours;
    for (int i = 0; i < 256; ++i) colours.push_back(RGB(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)));
    colours[Background] = Back;
    return colours;
}
const TColor WalkerBack = RGB(Background, 255 - Background, 7 * Background);
const TColor Custom = RGB(0x10, 0x20, 0x30);  // --background 102030

// A settings.dat of Settings in Folder.
fs::path SaveSettings(const fs::path& Folder, const TExportSettings& Settings) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&Settings);
    rw::SaveFile((Folder / "settings.dat").string(), rw::Bytes(bytes, bytes + sizeof Settings));
    return Folder / "settings.dat";
}

TExportSettings With(TExportSettings Settings, uint8_t Transparent, uint8_t Loop, int32_t Fps, TColor Background = 0) {
    Settings.Transparent = Transparent;
    Settings.Loop = Loop;
    Settings.FramesPerSecond = Fps;
    if (Background != 0) Settings.CustomBackground = 1, Settings.BackgroundColor = Background;
    return Settings;
}

bool IsPng(const fs::path& File) { return ReadText(File).rfind("\x89PNG\r\n", 0) == 0; }

QJsonObject ReadJson(const fs::path& File) {
    const std::string text = ReadText(File);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// Second generation, in Folder/v2: one page of four 4 x 4 quarters (opaque red,
// translucent blue, clear green, half-opaque white; each quarter one colour, so that
// DXT keeps it exactly). glow.bam: frame 0 the page but its last column (7 x 8, hot
// spot 1,1), frame 1 a 2 x 8 cut across the quarters (hot spot -2,3), so that a sheet
// sets them side by side, frame 2 without pixels; cycle 1 plays 0, 1, cycle 2 plays 1,
// 2, cycle 3 nothing. sky.mos: 9 x 5, the page's top half with a
// column and a row left clear.
struct TSecondGeneration {
    fs::path Folder, Glow, Sky;
};

TSecondGeneration SaveSecondGeneration(const fs::path& Dir) {
    const fs::path folder = Dir / "v2";
    fs::create_directories(folder);
    rw::Pvr page{.Width = 8, .Height = 8};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            static const uint8_t quarters[4][4] = {{255, 0, 0, 255}, {0, 0, 255, 64}, {0, 255, 0, 0}, {255, 255, 255, 128}};
            const uint8_t* q = quarters[(y / 4) * 2 + x / 4];
            page.Rgba.insert(page.Rgba.end(), q, q + 4);
        }
    rw::SaveFile((folder / rw::PvrzName(7)).string(), rw::WritePvrz(page));
    rw::BamV2 bam;
    bam.Frames.push_back({.Width = 7, .Height = 8, .CenterX = 1, .CenterY = 1,
                          .Blocks = {{.Page = 7, .Width = 7, .Height = 8}}});
    bam.Frames.push_back({.Width = 2, .Height = 8, .CenterX = -2, .CenterY = 3,
                          .Blocks = {{.Page = 7, .SourceX = 3, .Width = 2, .Height = 8}}});
    bam.Frames.push_back({.Width = 0, .Height = 0});
    bam.Cycles = {{.FirstFrame = 0, .FrameCount = 2}, {.FirstFrame = 1, .FrameCount = 2}, {.FirstFrame = 0, .FrameCount = 0}};
    rw::SaveFile((folder / "glow.bam").string(), rw::WriteBamV2(bam));
    rw::SaveFile((folder / "sky.mos").string(),
                 rw::WriteMosV2({.Width = 9, .Height = 5, .Blocks = {{.Page = 7, .Width = 8, .Height = 4}}}));
    return {folder, folder / "glow.bam", folder / "sky.mos"};
}

// The second-generation BAM opened by the core, to draw what the files should hold.
struct TOpenGlow {
    explicit TOpenGlow(const fs::path& File)
        : Resource(OpenResourceFile(File.string())), Bam(ReadBAMV2(*Resource.Stream, Resource.Offset)) {}
    TBitmap Frame(int Cycle, int Position) {
        return RenderBAMV2Frame(Bam, *Resource.Pages, Bam.Cycles[size_t(Cycle)].Frames[size_t(Position)], Cycle);
    }
    const TSpriteCycle& Canvas(int Cycle) const { return Bam.Cycles[size_t(Cycle)]; }

    TOpenedResource Resource;
    TBAMV2 Bam;
};

// Read against Want (32-bit, straight alpha), drawn over Background when given: its
// size, and each pixel's alpha, with the colour wherever a pixel is not clear.
void ExpectPicture(const QImage& Read, const TBitmap& Want, std::optional<TColor> Background) {
    ASSERT_EQ(Read.size(), QSize(Want.Width(), Want.Height()));
    EXPECT_EQ(Read.hasAlphaChannel(), !Background);
    const TBitmap flat = Background ? Flattened(Want, *Background) : TBitmap();
    for (int y = 0; y < Want.Height(); ++y)
        for (int x = 0; x < Want.Width(); ++x) {
            const QRgb got = Read.pixel(x, y);
            const uint32_t want = Want.ScanLine(y)[x];
            if (Background) {
                ASSERT_EQ(ColorOf(got), flat.Pixel(x, y)) << x << "," << y;
                continue;
            }
            ASSERT_EQ(uint32_t(qAlpha(got)), want >> 24) << x << "," << y;
            if (want >> 24 != 0) {
                ASSERT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
            }
        }
}

// Picture as Pillow gives an RGBA or RGB frame: its bytes, top row first.
std::vector<uint8_t> PillowBytes(const TBitmap& Picture, bool Alpha) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < Picture.Height(); ++y)
        for (int x = 0; x < Picture.Width(); ++x) {
            const uint32_t p = Picture.ScanLine(y)[x];
            bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
            if (Alpha) bytes.push_back(uint8_t(p >> 24));
        }
    return bytes;
}

// A picture of Width x Height, 32-bit, every pixel 0: the canvas of a frame without pixels.
TBitmap Clear(int Width, int Height) {
    TBitmap clear;
    clear.SetPixelFormat(pf32bit);
    clear.SetSizeFilled(Width, Height, 0);
    return clear;
}

// ---- first generation ----

// Cycle 3, frame 2 of the walker: BAM frame 1 on a 3 x 4 canvas, hot spot 2,0.
TEST_F(Cli, FrameIsAPngByItsExtensionOrFormatInTheBamsPalette) {
    const fs::path settings = SaveSettings(Dir, With(BuiltInDefaults(), 0, 1, 15, RGB(1, 2, 3)));
    const std::vector<uint8_t> raster = ExpectedRasters(Walker(), 2, 3, 4, 2, 0)[1];
    const struct {
        std::vector<std::string> Options;
        std::string Name;
        int Transparent;  // the index written transparent, -1 for none
        TColor Back;      // the colour of entry Background
    } cases[] = {
        {{}, "f.png", Background, WalkerBack},
        {{"--opaque"}, "f.PNG", -1, WalkerBack},
        {{"--background", "102030", "--format", "png"}, "f.bmp", -1, Custom},
        {{"--settings", P(settings)}, "f.png", -1, RGB(1, 2, 3)},
        {{"--settings", P(settings), "--transparent"}, "f.png", Background, WalkerBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Options));
        std::vector<std::string> args = {"frame", Entry(0), "--cycle", "3", "--frame", "2", "-o", P(Dir / c.Name)};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TRun run = Run(args);
        ASSERT_EQ(run.Code, 0) << run.Err;
        const QImage png(QString::fromStdString(P(Dir / c.Name)), "PNG");
        ASSERT_EQ(png.format(), QImage::Format_Indexed8);
        ASSERT_EQ(png.size(), QSize(3, 4));
        const std::vector<TColor> colours = WalkerColours(c.Back);
        ASSERT_EQ(png.colorCount(), 256);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(ColorOf(png.color(i)), colours[size_t(i)]) << i;
            EXPECT_EQ(qAlpha(png.color(i)), i == c.Transparent ? 0 : 255) << i;
        }
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(png.pixelIndex(x, y), raster[size_t(y * 3 + x)]) << x << "," << y;
    }
    // --format bmp over the extension: the BMP the viewer writes.
    ASSERT_EQ(Run({"frame", P(Bam), "--cycle", "3", "--frame", "2", "-o", P(Dir / "b.png"), "--format", "bmp"}).Code, 0);
    ASSERT_EQ(Run({"frame", P(Bam), "--cycle", "3", "--frame", "2", "-o", P(Dir / "b.bmp")}).Code, 0);
    EXPECT_EQ(ReadBytes(Dir / "b.png"), ReadBytes(Dir / "b.bmp"));
}

TEST_F(Cli, MosIsAPngOfTheAssembledPicture) {
    ASSERT_EQ(Run({"mos", Entry(1), "-o", P(Dir / "land.Png")}).Code, 0);
    ASSERT_EQ(Run({"mos", P(Mos), "-o", P(Dir / "land.bmp")}).Code, 0);
    ASSERT_EQ(Run({"mos", P(Mos), "-o", P(Dir / "forced.bmp"), "--format", "png"}).Code, 0);
    EXPECT_TRUE(IsPng(Dir / "forced.bmp"));
    EXPECT_EQ(ReadBytes(Dir / "forced.bmp"), ReadBytes(Dir / "land.Png"));
    const QImage png(QString::fromStdString(P(Dir / "land.Png")), "PNG");
    const QImage bmp(QString::fromStdString(P(Dir / "land.bmp")), "BMP");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(70, 37));
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), bmp.convertToFormat(QImage::Format_RGB32));
}

TEST_F(Cli, ApngTakesTheGifsOptions) {
    const TExportSettings fromFile = With(BuiltInDefaults(), 1, 0, 4);
    const fs::path settings = SaveSettings(Dir, fromFile);
    const struct {
        std::vector<std::string> Options;
        double DelayMs;
        int Loop;          // Pillow's: 0 forever, else the number of plays
        int Transparency;  // -1: none
        TColor Back;
    } cases[] = {
        {{}, 1000.0 / 15, 0, Background, WalkerBack},
        {{"--fps", "10", "--no-loop", "--opaque"}, 100, 1, -1, WalkerBack},
        {{"--background", "102030", "--loop"}, 1000.0 / 15, 0, -1, Custom},
        {{"--settings", P(settings)}, 250, 1, Background, WalkerBack},
        {{"--settings", P(settings), "--loop", "--fps", "5"}, 200, 0, Background, WalkerBack},
    };
    const auto rasters = ExpectedRasters(Walker(), 0, 6, 6, 2, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Options));
        std::vector<std::string> args = {"apng", Entry(0), "--cycle", "1", "-o", P(Dir / "walk.png")};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TRun run = Run(args);
        ASSERT_EQ(run.Code, 0) << run.Err;
        const TPillowFile apng = ReadWithPillow(Dir / "walk.png");
        EXPECT_EQ(apng.Width, 6);
        EXPECT_EQ(apng.Height, 6);
        EXPECT_EQ(apng.Loop, c.Loop);
        ASSERT_EQ(apng.Frames.size(), rasters.size());
        for (size_t i = 0; i < rasters.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(apng.Frames[i].Mode, "P");
            EXPECT_DOUBLE_EQ(apng.Frames[i].DurationMs, c.DelayMs);
            EXPECT_EQ(apng.Frames[i].Transparency, c.Transparency);
            EXPECT_EQ(apng.Frames[i].Palette, WalkerColours(c.Back));
            EXPECT_EQ(apng.Frames[i].Pixels, rasters[i]);
        }
    }
}

// The converter's sheet is the core's, atlas and JSON, for every cycle or one.
TEST_F(Cli, SheetIsTheCoresAtlasAndJsonForEveryCycleOrOne) {
    fs::create_directories(Dir / "core");
    TFileStream stream(P(Bam), TFileMode::fmOpenRead);
    TBAMImage image(stream, 0);
    TBAMSprite sprite(image, stream, 0);
    const struct {
        std::vector<std::string> Options;
        std::optional<int> Cycle;  // from 0
        TExportSettings Settings;
    } cases[] = {
        {{}, std::nullopt, BuiltInDefaults()},
        {{"--cycle", "3", "--fps", "10", "--opaque"}, 2, With(BuiltInDefaults(), 0, 1, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Options));
        std::vector<std::string> args = {"sheet", P(Bam), "-o", P(Dir / "hero.png")};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TRun run = Run(args);
        ASSERT_EQ(run.Code, 0) << run.Err;
        ExportSpriteSheet(sprite, c.Cycle, c.Settings, P(Dir / "core" / "hero.png"));
        EXPECT_EQ(ReadBytes(Dir / "hero.png"), ReadBytes(Dir / "core" / "hero.png"));
        EXPECT_EQ(ReadText(Dir / "hero.json"), ReadText(Dir / "core" / "hero.json"));
    }
    const QJsonObject json = ReadJson(Dir / "hero.json");
    EXPECT_EQ(json["frames"].toObject().keys(), (QStringList{"hero-cycle03-001", "hero-cycle03-002"}));
    EXPECT_EQ(json["frames"].toObject()["hero-cycle03-001"].toObject()["duration"].toInt(), 100);
}

// ---- second generation ----

TEST_F(Cli, SecondGenerationFramesAndPicturesKeepTheirAlpha) {
    const TSecondGeneration v2 = SaveSecondGeneration(Dir);
    TOpenGlow glow(v2.Glow);
    const TBitmap frame = glow.Frame(0, 0);
    // What the page holds, where frame 0 lies on its canvas (hot spot 1,1 of 1,1 and -2,3).
    ASSERT_EQ(frame.ScanLine(2)[0], 0xFFFF0000u);
    ASSERT_EQ(frame.ScanLine(2)[4] >> 24, 64u);
    const struct {
        std::vector<std::string> Options;
        std::optional<TColor> Background;  // drawn over it, or RGBA
    } cases[] = {
        {{}, std::nullopt},
        {{"--opaque"}, clBlack},
        {{"--background", "102030"}, Custom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Options));
        std::vector<std::string> args = {"frame", P(v2.Glow), "--cycle", "1", "--frame", "1", "-o", P(Dir / "f.png")};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TRun run = Run(args);
        ASSERT_EQ(run.Code, 0) << run.Err;
        ExpectPicture(pngtest::ReadPng(Dir / "f.png"), frame, c.Background);
    }
    ASSERT_EQ(Run({"mos", P(v2.Sky), "-o", P(Dir / "sky.png")}).Code, 0);
    const QImage sky = pngtest::ReadPng(Dir / "sky.png");
    TOpenedResource mos = OpenResourceFile(P(v2.Sky));
    ExpectPicture(sky, AssembleMOSV2(ReadMOSV2(*mos.Stream, mos.Offset), *mos.Pages), std::nullopt);
    EXPECT_EQ(qAlpha(sky.pixel(8, 0)), 0);  // where no block draws
    EXPECT_EQ(qAlpha(sky.pixel(0, 4)), 0);
}

// Every frame of a cycle with its alpha, or over the background; a frame without
// pixels shows the bare canvas.
TEST_F(Cli, SecondGenerationApngKeepsAlphaOrDrawsOverTheBackground) {
    const TSecondGeneration v2 = SaveSecondGeneration(Dir);
    TOpenGlow glow(v2.Glow);
    const struct {
        std::vector<std::string> Options;
        std::optional<TColor> Background;
        int Loop;
    } cases[] = {
        {{}, std::nullopt, 0},
        {{"--opaque", "--no-loop"}, clBlack, 1},
        {{"--background", "102030"}, Custom, 0},
    };
    for (const auto& c : cases) {
        for (const int cycle : {0, 1}) {
            SCOPED_TRACE(::testing::PrintToString(c.Options) + " cycle " + std::to_string(cycle + 1));
            std::vector<std::string> args = {"apng", P(v2.Glow), "--cycle", std::to_string(cycle + 1), "--fps", "8",
                                             "-o", P(Dir / "glow.png")};
            args.insert(args.end(), c.Options.begin(), c.Options.end());
            const TRun run = Run(args);
            ASSERT_EQ(run.Code, 0) << run.Err;
            const TPillowFile apng = ReadWithPillow(Dir / "glow.png");
            const TSpriteCycle& canvas = glow.Canvas(cycle);
            EXPECT_EQ(apng.Width, canvas.Width);
            EXPECT_EQ(apng.Height, canvas.Height);
            EXPECT_EQ(apng.Loop, c.Loop);
            ASSERT_EQ(apng.Frames.size(), 2u);
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                TBitmap want = glow.Frame(cycle, i);
                if (want.Empty()) want = Clear(canvas.Width, canvas.Height);
                if (c.Background) want = Flattened(want, *c.Background);
                EXPECT_EQ(apng.Frames[size_t(i)].Mode, c.Background ? "RGB" : "RGBA");
                EXPECT_DOUBLE_EQ(apng.Frames[size_t(i)].DurationMs, 125);
                EXPECT_EQ(apng.Frames[size_t(i)].Pixels, PillowBytes(want, !c.Background));
            }
        }
    }
}

// The sheet of every cycle: each listed frame, cut out of the atlas and put where the
// JSON places it on its canvas, is the frame the renderer draws there; the rectangles
// lie inside the atlas, and two differ only when they do not overlap.
TEST_F(Cli, SecondGenerationSheetCutsOutExactlyTheFrames) {
    const TSecondGeneration v2 = SaveSecondGeneration(Dir);
    TOpenGlow glow(v2.Glow);
    for (const std::optional<TColor> background : {std::optional<TColor>(), std::optional<TColor>(Custom)}) {
        SCOPED_TRACE(background ? "over the background" : "with alpha");
        std::vector<std::string> args = {"sheet", P(v2.Glow), "-o", P(Dir / "glow.png")};
        if (background) args.insert(args.end(), {"--background", "102030"});
        const TRun run = Run(args);
        ASSERT_EQ(run.Code, 0) << run.Err;
        const QImage atlas = pngtest::ReadPng(Dir / "glow.png");
        EXPECT_EQ(atlas.hasAlphaChannel(), !background);
        const QJsonObject frames = ReadJson(Dir / "glow.json")["frames"].toObject();
        const QJsonObject animations = ReadJson(Dir / "glow.json")["animations"].toObject();
        ASSERT_EQ(frames.size(), 4);
        EXPECT_TRUE(animations["cycle03"].toArray().isEmpty());
        std::vector<QRect> rects;
        for (const int cycle : {0, 1}) {
            const QJsonArray names = animations[QString::asprintf("cycle%02d", cycle + 1)].toArray();
            ASSERT_EQ(names.size(), 2);
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(names[i].toString().toStdString());
                const QJsonObject f = frames[names[i].toString()].toObject();
                const QJsonObject r = f["frame"].toObject(), at = f["spriteSourceSize"].toObject();
                const QRect rect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
                EXPECT_TRUE(rect.isEmpty() || atlas.rect().contains(rect));
                for (const QRect& other : rects) EXPECT_TRUE(other == rect || !other.intersects(rect));
                if (!rect.isEmpty()) rects.push_back(rect);
                const TSpriteCycle& canvas = glow.Canvas(cycle);
                EXPECT_EQ(f["sourceSize"].toObject()["w"].toInt(), canvas.Width);
                EXPECT_EQ(f["sourceSize"].toObject()["h"].toInt(), canvas.Height);
                QImage drawn(canvas.Width, canvas.Height, atlas.format());
                drawn.fill(background ? QColor(0x10, 0x20, 0x30) : QColor(0, 0, 0, 0));
                for (int y = 0; y < rect.height(); ++y)
                    for (int x = 0; x < rect.width(); ++x)
                        drawn.setPixel(at["x"].toInt() + x, at["y"].toInt() + y, atlas.pixel(rect.x() + x, rect.y() + y));
                TBitmap want = glow.Frame(cycle, i);
                if (want.Empty()) want = Clear(canvas.Width, canvas.Height);
                ExpectPicture(drawn, want, background);
            }
        }
        // Side by side: a frame placed by its column in bytes rather than pixels shows.
        EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [](const QRect& r) { return r.x() > 0; }));
    }
}

// ---- export-all ----

// Each format writes the files the single conversions write, under the names that say
// where each came from, of both generations.
TEST_F(Cli, ExportAllWritesTheFormatAskedForAsTheSingleConversionsDo) {
    const TSecondGeneration v2 = SaveSecondGeneration(Dir);
    const std::string glow = P(v2.Glow), sky = P(v2.Sky);
    const struct {
        std::string Format;
        std::set<std::string> Names;
        // A file of the batch, and the conversion (without its -o) that writes it alone.
        std::vector<std::pair<std::string, std::vector<std::string>>> Same;
        std::string Summary;
    } cases[] = {
        {"apng",
         {"pack.bif-0000-cycle01.png", "pack.bif-0000-cycle03.png", "land.png", "glow-cycle01.png", "glow-cycle02.png",
          "sky.png"},
         {{"pack.bif-0000-cycle03.png", {"apng", Entry(0), "--cycle", "3"}},
          {"glow-cycle02.png", {"apng", glow, "--cycle", "2"}},
          {"land.png", {"mos", P(Mos)}},
          {"sky.png", {"mos", sky}}},
         "Wrote 6 files"},
        {"png",
         {"pack.bif-0000-cycle01-001.png", "pack.bif-0000-cycle01-002.png", "pack.bif-0000-cycle01-003.png",
          "pack.bif-0000-cycle03-001.png", "pack.bif-0000-cycle03-002.png", "land.png", "glow-cycle01-001.png",
          "glow-cycle01-002.png", "glow-cycle02-001.png", "sky.png"},
         {{"pack.bif-0000-cycle03-002.png", {"frame", Entry(0), "--cycle", "3", "--frame", "2"}},
          {"glow-cycle01-002.png", {"frame", glow, "--cycle", "1", "--frame", "2"}}},
         "Skipped 1 frame without pixels."},
        {"sheet",
         {"pack.bif-0000-sheet.png", "pack.bif-0000-sheet.json", "land.png", "glow-sheet.png", "glow-sheet.json",
          "sky.png"},
         {{"pack.bif-0000-sheet.png", {"sheet", Entry(0)}},
          {"pack.bif-0000-sheet.json", {}},
          {"glow-sheet.png", {"sheet", glow}},
          {"glow-sheet.json", {}}},
         "Wrote 6 files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        const fs::path out = Dir / ("all-" + c.Format), one = Dir / ("one-" + c.Format);
        fs::create_directories(one);
        const TRun run = Run({"export-all", Entry(0), P(Mos), P(v2.Folder), "--format", c.Format, "-o", P(out)});
        EXPECT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(FileNames(out), c.Names);
        EXPECT_NE(run.Out.find(c.Summary), std::string::npos) << run.Out;
        for (const auto& [name, conversion] : c.Same) {
            SCOPED_TRACE(name);
            if (!conversion.empty()) {
                std::vector<std::string> args = conversion;
                args.insert(args.end(), {"-o", P(one / name)});
                ASSERT_EQ(Run(args).Code, 0);
            }
            EXPECT_EQ(ReadBytes(out / name), ReadBytes(one / name));
        }
    }
}

}  // namespace
}  // namespace kadrograf
