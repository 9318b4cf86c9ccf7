#include "formats/PngImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "formats/BmpHeader.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

TPngImage MakePngImage(uint32_t Width, uint32_t Height, TPngLayout Layout) {
    if (CheckedProduct(Width, Height, "A picture") > MaxBitmapPixels)
        throw EOutOfMemory("A picture of " + std::to_string(Width) + " x " + std::to_string(Height) +
                           " pixels is too large");
    TPngImage image;
    image.Width = Width;
    image.Height = Height;
    image.Layout = Layout;
    image.Pixels.resize(image.Stride() * Height);
    return image;
}

TPngImage PngImageOf(const TBitmap& Picture) {
    if (Picture.Empty()) return {};
    const TPngLayout layout = Picture.IsPaletted()             ? TPngLayout::Indexed
                              : Picture.PixelFormat() == pf32bit ? TPngLayout::RGBA
                                                                 : TPngLayout::RGB;
    TPngImage image = MakePngImage(uint32_t(Picture.Width()), uint32_t(Picture.Height()), layout);
    if (layout == TPngLayout::Indexed) image.Palette = Picture.Palette();
    for (uint32_t y = 0; y < image.Height; ++y) {
        const uint32_t* in = Picture.ScanLine(int(y));
        uint8_t* out = image.Row(y);
        switch (layout) {
            case TPngLayout::Indexed:
                for (uint32_t x = 0; x < image.Width; ++x) out[x] = uint8_t(in[x]);
                break;
            case TPngLayout::RGB:
                for (uint32_t x = 0; x < image.Width; ++x, out += 3) {
                    out[0] = uint8_t(in[x] >> 16);
                    out[1] = uint8_t(in[x] >> 8);
                    out[2] = uint8_t(in[x]);
                }
                break;
            case TPngLayout::RGBA:
                for (uint32_t x = 0; x < image.Width; ++x, out += 4) {
                    out[0] = uint8_t(in[x] >> 16);
                    out[1] = uint8_t(in[x] >> 8);
                    out[2] = uint8_t(in[x]);
                    out[3] = uint8_t(in[x] >> 24);
                }
                break;
        }
    }
    return image;
}

namespace {

// The BMPs our renderers write are read directly: palette indexes with a 256-entry
// table (RenderBAMFrameIndexes) and 24-bit colour (AssembleMOS, RenderBAMFrame), both
// uncompressed and bottom row first. They are every frame of an animation, and pictures
// of millions of pixels; a bitmap would widen each pixel to 32 bits and back.
std::optional<TPngImage> RenderedBmpOf(const TMemoryStream& Stream) {
    const uint64_t size = uint64_t(Stream.Size());
    TBmpHeader h;
    if (size < sizeof h) return std::nullopt;
    std::memcpy(&h, Stream.Memory(), sizeof h);
    const bool indexed = h.biBitCount == 8 && (h.biClrUsed == 0 || h.biClrUsed == 256) && h.bfOffBits == BmpPixelOffset;
    const bool colour = h.biBitCount == 24 && h.bfOffBits == sizeof h;
    if (h.bfType != 0x4D42 || h.biSize != 40 || h.biPlanes != 1 || h.biCompression != 0 || !(indexed || colour) ||
        h.biWidth <= 0 || h.biHeight <= 0)
        return std::nullopt;
    const auto width = uint32_t(h.biWidth), height = uint32_t(h.biHeight);
    const uint64_t stride = BmpStride(width, h.biBitCount);
    if (h.bfOffBits > size || stride * height > size - h.bfOffBits) return std::nullopt;

    TPngImage image = MakePngImage(width, height, indexed ? TPngLayout::Indexed : TPngLayout::RGB);
    const uint8_t* rows = Stream.Memory() + h.bfOffBits;
    if (indexed) {
        image.Palette.resize(256);
        std::memcpy(image.Palette.data(), Stream.Memory() + sizeof h, 1024);
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = rows + (height - 1 - y) * stride;
        uint8_t* out = image.Row(y);
        if (indexed) {
            std::memcpy(out, in, width);
            continue;
        }
        for (uint32_t x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return image;
}

}  // namespace

TBitmap BitmapOf(const TPngImage& Picture) {
    TBitmap bitmap;
    if (Picture.Empty()) return bitmap;
    const TPngLayout layout = Picture.Layout;
    bitmap.SetPixelFormat(layout == TPngLayout::Indexed ? pf8bit : layout == TPngLayout::RGB ? pf24bit : pf32bit);
    if (layout == TPngLayout::Indexed) bitmap.SetPalette(Picture.Palette);
    bitmap.SetSize(int(Picture.Width), int(Picture.Height));
    for (uint32_t y = 0; y < Picture.Height; ++y) {
        const uint8_t* in = Picture.Row(y);
        uint32_t* out = bitmap.ScanLine(int(y));
        for (uint32_t x = 0; x < Picture.Width; ++x) {
            switch (layout) {
                case TPngLayout::Indexed: out[x] = in[x]; break;
                case TPngLayout::RGB: out[x] = uint32_t(in[3 * x]) << 16 | in[3 * x + 1] << 8 | in[3 * x + 2]; break;
                case TPngLayout::RGBA:
                    out[x] = uint32_t(in[4 * x + 3]) << 24 | uint32_t(in[4 * x]) << 16 | in[4 * x + 1] << 8 |
                             in[4 * x + 2];
                    break;
            }
        }
    }
    return bitmap;
}

TPngImage PngImageOfBmp(TMemoryStream& Stream) {
    if (std::optional<TPngImage> rendered = RenderedBmpOf(Stream)) return std::move(*rendered);
    Stream.SetPosition(0);
    TBitmap picture;
    picture.LoadFromStream(Stream);
    return PngImageOf(picture);
}

namespace {

// The distinct colours of a picture, up to 256 of them, each with its palette index:
// open addressing over a table four times that size, so that probes stay short.
class TColourIndex {
public:
    // The index of Rgb (0xRRGGBB), added when new; -1 once a 257th colour turns up.
    int IndexOf(uint32_t Rgb) {
        const uint32_t key = Rgb | Used;
        for (uint32_t slot = Hash(Rgb);; slot = (slot + 1) % Slots) {
            if (FKeys[slot] == key) return FIndexes[slot];
            if (FKeys[slot] != 0) continue;
            if (FColours.size() == 256) return -1;
            FKeys[slot] = key;
            FIndexes[slot] = uint8_t(FColours.size());
            FColours.push_back(Rgb);
            return FIndexes[slot];
        }
    }
    const std::vector<uint32_t>& Colours() const { return FColours; }

private:
    static constexpr uint32_t Slots = 1024;
    static constexpr uint32_t Used = 1u << 24;  // marks a taken slot; black is a colour too
    static uint32_t Hash(uint32_t Rgb) { return (Rgb * 2654435761u) >> 22; }

    std::array<uint32_t, Slots> FKeys{};
    std::array<uint8_t, Slots> FIndexes{};
    std::vector<uint32_t> FColours;
};

}  // namespace

std::optional<TPngImage> PalettisedIfFewColours(const TPngImage& Picture) {
    if (Picture.Layout != TPngLayout::RGB || Picture.Empty()) return std::nullopt;
    TColourIndex colours;
    TPngImage indexed = MakePngImage(Picture.Width, Picture.Height, TPngLayout::Indexed);
    for (uint32_t y = 0; y < Picture.Height; ++y) {
        const uint8_t* in = Picture.Row(y);
        uint8_t* out = indexed.Row(y);
        // Runs of one colour are common; they cost one look-up each.
        uint32_t last = 0xFFFFFFFF;
        int lastIndex = 0;
        for (uint32_t x = 0; x < Picture.Width; ++x, in += 3) {
            const uint32_t rgb = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
            if (rgb != last) {
                lastIndex = colours.IndexOf(rgb);
                if (lastIndex < 0) return std::nullopt;
                last = rgb;
            }
            out[x] = uint8_t(lastIndex);
        }
    }
    for (const uint32_t rgb : colours.Colours())
        indexed.Palette.push_back({uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0});
    return indexed;
}

TPngImage CropPngImage(const TPngImage& Picture, uint32_t Left, uint32_t Top, uint32_t Width, uint32_t Height) {
    TPngImage part = MakePngImage(Width, Height, Picture.Layout);
    part.Palette = Picture.Palette;
    part.TransparentIndex = Picture.TransparentIndex;
    const size_t pixel = PngPixelBytes(Picture.Layout);
    for (uint32_t y = 0; y < Height; ++y)
        std::memcpy(part.Row(y), Picture.Row(Top + y) + size_t(Left) * pixel, part.Stride());
    return part;
}

}  // namespace kadrograf
