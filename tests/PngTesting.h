// Helpers shared by the PNG, APNG and sprite sheet tests: a full disk, and the
// independent readers: QImage in process for PNGs, Pillow (Debian's python3-pil, run as
// a process) for animated PNGs.
#pragma once

#include <QImage>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FullDisk.h"
#include "Raises.h"
#include "TempDir.h"
#include "ResourceWriter.h"
#include "formats/PngImage.h"
#include "export/Exports.h"
#include "formats/BAMImage.h"
#include "platform/Colors.h"
#include "platform/Streams.h"

namespace kadrograf::pngtest {

namespace fs = std::filesystem;

// How many entries Folder holds.
inline size_t EntriesIn(const fs::path& Folder) {
    return size_t(std::distance(fs::directory_iterator(Folder), {}));
}

inline std::string ReadAll(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- QImage ----

// A picture as QImage reads it (libpng, through Qt's own PNG plug-in).
inline QImage ReadPng(const fs::path& File) {
    QImage image(QString::fromStdString(File.string()), "PNG");
    EXPECT_FALSE(image.isNull()) << File << " does not read as a PNG";
    return image;
}

inline TColor ColorOf(QRgb Pixel) { return RGB(uint8_t(qRed(Pixel)), uint8_t(qGreen(Pixel)), uint8_t(qBlue(Pixel))); }

// ---- Pillow ----

// What Pillow makes of an (animated) PNG: the canvas, the animation's frames composed as
// a player shows them, and per frame its mode, duration and pixels (palette indexes in
// mode P, red-green-blue-alpha in RGBA), with the palette and the transparent index.
struct TPillowFrame {
    std::string Mode;
    double DurationMs = -1;
    int Transparency = -1;        // the transparent palette index, -1 without one
    std::vector<TColor> Palette;  // mode P
    std::vector<uint8_t> Pixels;  // when the whole file holds few enough (see below)
    uint32_t Crc = 0;             // zlib's crc32 of the pixels
};

struct TPillowFile {
    bool Opened = false;
    std::string Format;
    int Width = 0;
    int Height = 0;
    int Loop = -1;  // -1: no loop count
    std::vector<TPillowFrame> Frames;
};

// Pillow reads File. Pixels are printed only when FullPixels; the CRC always.
inline TPillowFile ReadWithPillow(const fs::path& File, bool FullPixels = true) {
    static const char* const script = R"PY(
import sys, zlib
from PIL import Image
im = Image.open(sys.argv[1])
full = sys.argv[2] == "1"
print("format", im.format)
print("size", im.size[0], im.size[1])
print("loop", im.info.get("loop", -1))
for i in range(getattr(im, "n_frames", 1)):
    im.seek(i)
    im.load()
    t = im.info.get("transparency", -1)
    print("frame", im.mode, repr(float(im.info.get("duration", -1))), t if isinstance(t, int) else -2)
    data = im.tobytes()
    print("crc", zlib.crc32(data))
    if im.mode == "P":
        print("palette", bytes(im.getpalette()).hex())
    if full:
        print("pixels", data.hex())
)PY";
    TPillowFile file;
    const std::string command = "/usr/bin/python3 -c '" + std::string(script) + "' '" + File.string() + "' " +
                                (FullPixels ? "1" : "0") + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run Pillow";
        return file;
    }
    std::string output;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    if (::pclose(pipe) != 0) {
        ADD_FAILURE() << "Pillow failed on " << File << ":\n" << output;
        return file;
    }
    auto bytesOf = [](const std::string& Hex) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < Hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(Hex.substr(i, 2), nullptr, 16)));
        return bytes;
    };
    std::istringstream lines(output);
    std::string key;
    while (lines >> key) {
        if (key == "format") {
            lines >> file.Format;
        } else if (key == "size") {
            lines >> file.Width >> file.Height;
        } else if (key == "loop") {
            lines >> file.Loop;
        } else if (key == "frame") {
            TPillowFrame frame;
            lines >> frame.Mode >> frame.DurationMs >> frame.Transparency;
            file.Frames.push_back(frame);
        } else if (key == "crc" && !file.Frames.empty()) {
            lines >> file.Frames.back().Crc;
        } else if (key == "palette" && !file.Frames.empty()) {
            std::string hex;
            lines >> hex;
            const std::vector<uint8_t> bytes = bytesOf(hex);
            for (size_t i = 0; i + 2 < bytes.size(); i += 3)
                file.Frames.back().Palette.push_back(RGB(bytes[i], bytes[i + 1], bytes[i + 2]));
        } else if (key == "pixels" && !file.Frames.empty()) {
            std::string hex;
            lines >> hex;
            file.Frames.back().Pixels = bytesOf(hex);
        } else {
            ADD_FAILURE() << "unexpected output from Pillow: " << key;
            break;
        }
    }
    file.Opened = true;
    return file;
}

// A model image from rows of bytes.
inline TPngImage ImageOf(uint32_t Width, uint32_t Height, TPngLayout Layout, const std::vector<uint8_t>& Pixels) {
    TPngImage image = MakePngImage(Width, Height, Layout);
    std::copy(Pixels.begin(), Pixels.end(), image.Pixels.begin());
    return image;
}

// ---- a BAM to export ----

constexpr uint8_t Back = 5;     // RleIndex
constexpr uint8_t Twin = 9;     // an entry of the background's colour that is no background
const TColor BackColor = RGB(0, 204, 0);

inline rw::Palette SamplePalette() {
    rw::Palette pal = rw::GreyPalette();
    rw::SetColor(pal, 1, 255, 0, 0);
    rw::SetColor(pal, 2, 0, 0, 255);
    rw::SetColor(pal, 3, 51, 102, 153);
    rw::SetColor(pal, 4, 204, 51, 255);
    rw::SetColor(pal, Back, 0, 204, 0);
    rw::SetColor(pal, Twin, 0, 204, 0);
    return pal;
}

// Frames with background pixels of their own and hot spots that place them apart:
// 0 (3 x 2, run-length coded), 1 (5 x 3, raw, with the twin colour), 2 (no pixels),
// 3 (4 x 4, hot spot left of and below its edge). Cycles: 0 plays 0, 1; 1 plays 1;
// 2 nothing; 3 plays 0, then 2; 4 plays 3, 0, 0, 1, 3.
inline rw::Bam SampleBam() {
    rw::Bam bam;
    bam.RleIndex = Back;
    bam.Pal = SamplePalette();
    bam.Frames.push_back({.Width = 3, .Height = 2, .Pixels = {1, Back, 2, 3, 2, Back}});
    bam.Frames.push_back({.Width = 5, .Height = 3, .CenterX = 1, .CenterY = 1,
                          .Pixels = {1, 2, 3, 4, 1, 2, Back, Twin, Back, 3, 4, 3, 2, 1, Back},
                          .Compressed = false});
    bam.Frames.push_back({.Width = 0, .Height = 0});
    bam.Frames.push_back({.Width = 4, .Height = 4, .CenterX = -2, .CenterY = 5,
                          .Pixels = {4, 4, 4, 4, 4, Back, Back, 3, 4, Back, Twin, 3, 1, 1, 1, 3}});
    bam.Cycles = {{.Frames = {0, 1}}, {.Frames = {1}}, {.Frames = {}}, {.Frames = {0, 2}}, {.Frames = {3, 0, 0, 1, 3}}};
    return bam;
}

// Cycle Cycle of B as the canvases its frames are shown on, in palette indexes: RleIndex
// around each frame, the frame's own indexes as they are.
struct TIndexCanvases {
    int Width = 0;
    int Height = 0;
    int HotX = 0;  // MaxCenterX, MaxCenterY
    int HotY = 0;
    std::vector<std::vector<uint8_t>> Frames;
};

inline TIndexCanvases CanvasesOf(const rw::Bam& B, int Cycle) {
    const std::vector<uint16_t>& list = B.Cycles[size_t(Cycle)].Frames;
    TIndexCanvases canvas;
    canvas.HotX = canvas.HotY = -1000;
    for (const uint16_t f : list) {
        canvas.HotX = std::max<int>(canvas.HotX, B.Frames[f].CenterX);
        canvas.HotY = std::max<int>(canvas.HotY, B.Frames[f].CenterY);
    }
    for (const uint16_t f : list) {
        canvas.Width = std::max(canvas.Width, canvas.HotX - B.Frames[f].CenterX + B.Frames[f].Width);
        canvas.Height = std::max(canvas.Height, canvas.HotY - B.Frames[f].CenterY + B.Frames[f].Height);
    }
    for (const uint16_t f : list) {
        const rw::BamFrame& frame = B.Frames[f];
        std::vector<uint8_t> pixels(size_t(canvas.Width * canvas.Height), B.RleIndex);
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x)
                pixels[size_t((canvas.HotY - frame.CenterY + y) * canvas.Width + canvas.HotX - frame.CenterX + x)] =
                    frame.Pixels[size_t(y * frame.Width + x)];
        canvas.Frames.push_back(pixels);
    }
    return canvas;
}

// The colours of a writer palette, entry Back replaced by Background.
inline std::vector<TColor> ColoursOf(const rw::Palette& Pal, TColor Background) {
    std::vector<TColor> colours;
    for (int i = 0; i < 256; ++i) colours.push_back(RGB(Pal[4 * i + 2], Pal[4 * i + 1], Pal[4 * i]));
    colours[Back] = Background;
    return colours;
}

// A BAM held in memory with its tables read, and its sprite source, as the exports take
// it.
struct TOpenBam {
    explicit TOpenBam(const rw::Bam& B) : Bytes(rw::WriteBam(B)) {
        Stream.WriteBuffer(Bytes.data(), Bytes.size());
        Image = std::make_unique<TBAMImage>(Stream, 0);
        Sprite = std::make_unique<TBAMSprite>(*Image, Stream, 0);
    }
    TBAMSprite& Source() { return *Sprite; }

    rw::Bytes Bytes;
    TMemoryStream Stream;
    std::unique_ptr<TBAMImage> Image;
    std::unique_ptr<TBAMSprite> Sprite;
};

}  // namespace kadrograf::pngtest
