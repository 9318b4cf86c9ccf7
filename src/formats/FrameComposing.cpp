#include "formats/FrameComposing.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

void RequireAnimation(const char* What, uint64_t Frames, uint32_t Width, uint32_t Height) {
    RequirePicture(What, Width, Height, MaxBitmapPixels);
    if (Frames > MaxPictureFrames)
        throw EOutOfMemory(std::string(What) + " of " + std::to_string(Frames) + " frames has too many (at most " +
                           std::to_string(MaxPictureFrames) + ")");
    if (Frames * Width * Height > MaxAnimationPixels)  // frames below 2^16, the canvas below 2^28: no overflow
        throw EOutOfMemory(std::string(What) + " of " + std::to_string(Frames) + " frames of " +
                           std::to_string(Width) + " x " + std::to_string(Height) + " pixels is too large");
}

bool MayShowCleared(const std::vector<TFramePlacement>& Frames, uint32_t Width, uint32_t Height) {
    if (Frames.empty()) return false;
    const TFramePlacement& first = Frames.front();
    if (first.Left != 0 || first.Top != 0 || first.Width != Width || first.Height != Height) return true;
    if (Frames.size() > 1 && first.Dispose == TDispose::Previous) return true;
    for (size_t i = 0; i + 1 < Frames.size(); ++i)
        if (Frames[i].Dispose == TDispose::Background) return true;
    return false;
}

TFrameComposer::TFrameComposer(uint32_t Width, uint32_t Height, const TPngImage& Like) {
    FCanvas = MakePngImage(Width, Height, Like.Layout);
    FCanvas.Palette = Like.Palette;
    FCanvas.TransparentIndex = Like.TransparentIndex;
    std::fill(FCanvas.Pixels.begin(), FCanvas.Pixels.end(), Like.TransparentIndex.value_or(0));
}

void TFrameComposer::Add(const TPngImage& Part, const TFramePlacement& Where) {
    // What Previous brings back: the rectangle before drawing.
    TPngImage before;
    if (Where.Dispose == TDispose::Previous && Where.Width > 0 && Where.Height > 0)
        before = CropPngImage(FCanvas, Where.Left, Where.Top, Where.Width, Where.Height);
    Draw(Part, Where);
    FFrames.push_back({FCanvas, Where.DelayMs});
    if (Where.Dispose == TDispose::Background) Clear(Where);
    if (!before.Empty()) {
        const size_t pixel = PngPixelBytes(FCanvas.Layout);
        for (uint32_t y = 0; y < before.Height; ++y)
            std::memcpy(FCanvas.Row(Where.Top + y) + Where.Left * pixel, before.Row(y), before.Stride());
    }
}

namespace {

// Straight-alpha Source over Dest, both RGBA.
void BlendOver(const uint8_t* Source, uint8_t* Dest) {
    const uint32_t alpha = Source[3];
    if (alpha == 255) {
        std::memcpy(Dest, Source, 4);
        return;
    }
    if (alpha == 0) return;
    // Weights of the two colours, in 255ths of 255ths.
    const uint32_t source = alpha * 255, dest = uint32_t(Dest[3]) * (255 - alpha), sum = source + dest;
    for (int c = 0; c < 3; ++c) Dest[c] = uint8_t((Source[c] * source + Dest[c] * dest + sum / 2) / sum);
    Dest[3] = uint8_t((sum + 127) / 255);
}

}  // namespace

void TFrameComposer::Draw(const TPngImage& Part, const TFramePlacement& Where) {
    if (Part.Width == 0 || Part.Height == 0) return;  // a part wholly beside the canvas has no rows to copy
    const size_t pixel = PngPixelBytes(FCanvas.Layout);
    for (uint32_t y = 0; y < Part.Height; ++y) {
        const uint8_t* in = Part.Row(y);
        uint8_t* out = FCanvas.Row(Where.Top + y) + Where.Left * pixel;
        if (Where.Blend == TBlend::Source) {
            std::memcpy(out, in, Part.Stride());
        } else if (FCanvas.Layout == TPngLayout::RGBA) {
            for (uint32_t x = 0; x < Part.Width; ++x) BlendOver(in + 4 * x, out + 4 * x);
        } else if (FCanvas.Layout == TPngLayout::Indexed && FCanvas.TransparentIndex) {
            const uint8_t clear = *FCanvas.TransparentIndex;
            for (uint32_t x = 0; x < Part.Width; ++x)
                if (in[x] != clear) out[x] = in[x];
        } else {
            std::memcpy(out, in, Part.Stride());  // every pixel opaque
        }
    }
}

void TFrameComposer::Clear(const TFramePlacement& Where) {
    const size_t pixel = PngPixelBytes(FCanvas.Layout);
    const uint8_t clear = FCanvas.TransparentIndex.value_or(0);
    for (uint32_t y = 0; y < Where.Height; ++y)
        std::memset(FCanvas.Row(Where.Top + y) + Where.Left * pixel, clear, Where.Width * pixel);
}

TPngImage RgbaOfIndexed(const TPngImage& Picture) {
    TPngImage rgba = MakePngImage(Picture.Width, Picture.Height, TPngLayout::RGBA);
    uint8_t colours[256][4] = {};
    for (size_t i = 0; i < Picture.Palette.size() && i < 256; ++i) {
        const TRGBQuad q = Picture.Palette[i];
        colours[i][0] = q.Red;
        colours[i][1] = q.Green;
        colours[i][2] = q.Blue;
        colours[i][3] = Picture.TransparentIndex == i ? 0 : 255;
    }
    for (uint32_t y = 0; y < Picture.Height; ++y) {
        const uint8_t* in = Picture.Row(y);
        uint8_t* out = rgba.Row(y);
        for (uint32_t x = 0; x < Picture.Width; ++x) std::memcpy(out + 4 * x, colours[in[x]], 4);
    }
    return rgba;
}

TPngImage RgbaOf(const TPngImage& Picture) {
    if (Picture.Layout == TPngLayout::RGBA) return Picture;
    if (Picture.Layout == TPngLayout::Indexed) return RgbaOfIndexed(Picture);
    TPngImage rgba = MakePngImage(Picture.Width, Picture.Height, TPngLayout::RGBA);
    for (size_t i = 0, o = 0; i < Picture.Pixels.size(); i += 3, o += 4) {
        std::memcpy(&rgba.Pixels[o], &Picture.Pixels[i], 3);
        rgba.Pixels[o + 3] = 255;
    }
    return rgba;
}

}  // namespace kadrograf
