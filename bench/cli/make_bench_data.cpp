// bench_cli_data OUTDIR: the inputs of bench/bench_cli.sh.
//   cycle.bam            one cycle of 100 frames of 256 x 256 pixels
//   frames/frame000.bmp  the same 100 frames as 8-bit BMPs in the BAM's palette, for
//   ...                  ImageMagick
//   frames24/...         and as 24-bit BMPs, which ImageMagick has to reduce to 256 colours
//   archive-10.bif       10 resources (every tenth a MOS, the rest BAMs of two cycles
//   archive-1000.bif     of 8 frames each), and the same with 1,000
// bench_cli_data OUTDIR --game BAMS: the game of bench/bench_export_all.sh.
//   chitin.key           BAMS first-generation BAMs of 48 to 96 pixels a side, each of
//   data/AREA00.bif      three cycles over 9 frames (forward, backward, every other
//   ...                  frame), spread over ten block-compressed archives: the even
//   data/AREA09.cbf      ones BIFC, the odd ones CBF
// bench_cli_data OUTDIR --pictures FRAMES: the inputs of bench/bench_build.sh.
//   f001.png             FRAMES true-colour RGBA pictures of 256 x 256 pixels: a
//   ...                  soft-edged disc of a painted picture on a transparent margin,
//                        the disc and the part of the painting it shows moving
//                        from frame to frame
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "KeyWriter.h"
#include "PaintedPicture.h"
#include "ResourceWriter.h"
#include "export/PngWriting.h"
#include "platform/Bitmap.h"

namespace {

namespace fs = std::filesystem;

// Index 0 is a green background; 1 to 255 a hue wheel.
rw::Palette Wheel() {
    rw::Palette pal{};
    rw::SetColor(pal, 0, 0, 255, 0);
    for (int i = 1; i < 256; ++i) {
        const double h = 6.0 * (i - 1) / 255;
        auto channel = [h](double shift) {
            const double d = std::fabs(std::fmod(h + shift, 6.0) - 3.0);
            return uint8_t(std::lround(255 * std::clamp(d - 1.0, 0.0, 1.0)));
        };
        rw::SetColor(pal, uint8_t(i), channel(0), channel(4), channel(2));
    }
    return pal;
}

// Rings and bands drifting with Phase on the background: runs and detail, as in a
// real sprite.
rw::Bytes Scene(int Size, double Phase, int Seed) {
    rw::Bytes pixels(size_t(Size) * size_t(Size), 0);
    const double cx = Size * (0.5 + 0.25 * std::sin(Phase)), cy = Size * (0.5 + 0.25 * std::cos(1.3 * Phase));
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const double r = std::hypot(x - cx, y - cy) / Size;
            if (r < 0.35 && int(r * 40 + Phase * 3) % 3 != 0)
                pixels[size_t(y) * size_t(Size) + size_t(x)] =
                    uint8_t(1 + (x + 2 * y + Seed * 37 + int(Phase * 50)) % 255);
        }
    return pixels;
}

rw::Bam Animation(int Size, int Frames, int Seed) {
    rw::Bam bam;
    bam.Pal = Wheel();
    rw::BamCycle forward, backward;
    for (int k = 0; k < Frames; ++k) {
        const double phase = 2 * 3.14159265358979 * k / Frames;
        bam.Frames.push_back({.Width = uint16_t(Size), .Height = uint16_t(Size), .CenterX = int16_t(Size / 2),
                              .CenterY = int16_t(Size / 2), .Pixels = Scene(Size, phase, Seed)});
        forward.Frames.push_back(uint16_t(k));
        backward.Frames.insert(backward.Frames.begin(), uint16_t(k));
    }
    bam.Cycles = {forward};
    if (Frames <= 8) bam.Cycles.push_back(backward);
    return bam;
}

void SaveFrameBmps(const rw::BamFrame& Frame, const rw::Palette& Pal, const fs::path& File8, const fs::path& File24) {
    kadrograf::TBitmap bitmap;
    bitmap.SetPixelFormat(kadrograf::pf8bit);
    bitmap.SetSize(Frame.Width, Frame.Height);
    std::vector<kadrograf::TRGBQuad> palette(256);
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = {Pal[4 * i], Pal[4 * i + 1], Pal[4 * i + 2], 0};
    bitmap.SetPalette(palette);
    for (int y = 0; y < Frame.Height; ++y)
        for (int x = 0; x < Frame.Width; ++x) bitmap.ScanLine(y)[x] = Frame.Pixels[size_t(y) * Frame.Width + size_t(x)];
    bitmap.SaveToFile(File8.string());
    bitmap.SetPixelFormat(kadrograf::pf24bit);
    bitmap.SaveToFile(File24.string());
}

void WriteArchive(const fs::path& File, int Resources) {
    std::vector<rw::BifEntry> entries;
    for (int i = 0; i < Resources; ++i) {
        if (i % 10 == 9) {
            rw::Mos mos{.Width = 160, .Height = 120, .BlockSize = 64, .Pixels = Scene(160, i, i)};
            mos.Pixels.resize(size_t(mos.Width) * mos.Height);
            entries.push_back({rw::ResTypeMos, rw::WriteMos(mos)});
        } else {
            entries.push_back({rw::ResTypeBam, rw::WriteBam(Animation(64, 8, i))});
        }
    }
    rw::SaveFile(File.string(), rw::WriteBif(entries));
}

// A game sprite: a forward cycle of 9 frames, the same backward, and every other frame.
rw::Bam GameSprite(int Size, int Seed) {
    rw::Bam bam = Animation(Size, 9, Seed);
    rw::BamCycle backward, skipping;
    for (uint16_t k = 0; k < 9; ++k) {
        backward.Frames.insert(backward.Frames.begin(), k);
        if (k % 2 == 0) skipping.Frames.push_back(k);
    }
    bam.Cycles.push_back(backward);
    bam.Cycles.push_back(skipping);
    return bam;
}

void WriteGame(const fs::path& Dir, int Bams) {
    constexpr int Archives = 10;
    fs::create_directories(Dir / "data");
    rw::Key key;
    std::vector<std::vector<rw::BifEntry>> archives(Archives);
    for (int i = 0; i < Bams; ++i) {
        const int a = i % Archives;
        const uint32_t entry = uint32_t(archives[size_t(a)].size());
        char name[9];
        std::snprintf(name, sizeof name, "SPR%05d", i);
        key.Resources.push_back({name, rw::ResTypeBam, rw::Locator(uint32_t(a), entry)});
        archives[size_t(a)].push_back({rw::ResTypeBam, rw::WriteBam(GameSprite(48 + 12 * (i % 5), i))});
    }
    for (int a = 0; a < Archives; ++a) {
        char name[16];
        std::snprintf(name, sizeof name, a % 2 == 0 ? "AREA%02d.bif" : "AREA%02d.cbf", a);
        key.Archives.push_back({.Name = std::string("data\\") + name});
        const rw::Bytes bif = rw::WriteBif(archives[size_t(a)]);
        rw::SaveFile((Dir / "data" / name).string(), a % 2 == 0 ? rw::WriteBifc(bif) : rw::WriteCbf(bif));
    }
    rw::SaveFile((Dir / "chitin.key").string(), rw::WriteKey(key));
}

// Frame Frame of Frames: a 256 x 256 window onto Painting (Side x Side, RGB, Side at
// least 512) on a circle, seen through a disc that drifts and breathes; the disc's edge
// is one pixel of partial alpha, and pixels outside it are transparent black.
kadrograf::TPngImage MovingDisc(const std::vector<uint8_t>& Painting, int Side, int Frame, int Frames) {
    constexpr int Size = 256;
    const double phase = 2 * 3.14159265358979 * Frame / Frames;
    const int left = int(std::lround(128 + 100 * std::cos(phase))), top = int(std::lround(128 + 100 * std::sin(phase)));
    const double cx = 128 + 24 * std::sin(phase), cy = 128 + 24 * std::cos(2 * phase);
    const double radius = 96 + 16 * std::sin(3 * phase);
    kadrograf::TPngImage image = kadrograf::MakePngImage(Size, Size, kadrograf::TPngLayout::RGBA);
    for (int y = 0; y < Size; ++y) {
        uint8_t* pixel = image.Row(uint32_t(y));
        for (int x = 0; x < Size; ++x, pixel += 4) {
            const double cover = std::clamp(radius - std::hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5, 0.0, 1.0);
            const uint8_t* painted = Painting.data() + (size_t(top + y) * size_t(Side) + size_t(left + x)) * 3;
            for (int c = 0; c < 3; ++c) pixel[c] = cover > 0 ? painted[c] : 0;
            pixel[3] = uint8_t(std::lround(255 * cover));
        }
    }
    return image;
}

void WritePictures(const fs::path& Dir, int Frames) {
    constexpr int Side = 512;
    const std::vector<uint8_t> painting = PaintedRgb(Side);
    fs::create_directories(Dir);
    for (int k = 0; k < Frames; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.png", k + 1);
        kadrograf::SavePng(MovingDisc(painting, Side, k, Frames), (Dir / name).string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 4 ? argv[2] : "";
    const bool help = argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h");
    // An OUTDIR that looks like an option is a mistyped one, not a folder to make.
    if (help || (argc != 2 && mode != "--game" && mode != "--pictures") || (argc > 1 && argv[1][0] == '-')) {
        std::fprintf(help ? stdout : stderr, "usage: %s OUTDIR [--game BAMS | --pictures FRAMES]\n", argv[0]);
        return help ? 0 : 2;
    }
    try {
        const fs::path dir = argv[1];
        if (mode == "--game") {
            WriteGame(dir, std::stoi(argv[3]));
            return 0;
        }
        if (mode == "--pictures") {
            WritePictures(dir, std::stoi(argv[3]));
            return 0;
        }
        fs::create_directories(dir / "frames");
        fs::create_directories(dir / "frames24");
        const rw::Bam cycle = Animation(256, 100, 0);
        rw::SaveFile((dir / "cycle.bam").string(), rw::WriteBam(cycle));
        for (size_t k = 0; k < cycle.Frames.size(); ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "frame%03zu.bmp", k);
            SaveFrameBmps(cycle.Frames[k], cycle.Pal, dir / "frames" / name, dir / "frames24" / name);
        }
        WriteArchive(dir / "archive-10.bif", 10);
        WriteArchive(dir / "archive-1000.bif", 1000);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_cli_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
