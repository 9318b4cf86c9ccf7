// The picture readers (PNG, APNG, GIF, BMP) through ReadPicture, and with them the GIF
// reader (GifReading) and the composing of animation frames (FrameComposing): a picture that reads
// has at least one frame, no larger than the default limit, every frame the same canvas,
// layout and colours, each one the pixel model allows (what the PNG writer checks), with
// palette indexes inside the palette; and a small frame written as a PNG reads back the
// same.
#include "FuzzSupport.h"
#include "Targets.h"
#include "export/PngWriting.h"
#include "formats/PictureReading.h"
#include "formats/PngReading.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

namespace {

// Frames up to this size are written and read back; larger ones only slow the run.
constexpr uint64_t FuzzRoundTripPixels = uint64_t(1) << 16;

bool Same(const TPngImage& A, const TPngImage& B) {
    return A.Width == B.Width && A.Height == B.Height && A.Layout == B.Layout && A.Palette == B.Palette &&
           A.TransparentIndex == B.TransparentIndex && A.Pixels.size() == B.Pixels.size() &&
           std::equal(A.Pixels.begin(), A.Pixels.end(), B.Pixels.begin());
}

}  // namespace

void kadrograf::fuzz::FuzzPicture(const uint8_t* Data, size_t Size) {
    std::vector<TPictureFrame> frames;
    if (!Guarded([&] { frames = ReadPicture(std::span<const uint8_t>(Data, Size)); })) return;
    Check(!frames.empty() && frames.size() <= MaxPictureFrames, "a frame count outside the limits");
    const TPngImage& first = frames.front().Image;
    Check(uint64_t(first.Width) * first.Height <= MaxAnimationPixels, "a picture past the default limit");
    for (const TPictureFrame& frame : frames) {
        const TPngImage& image = frame.Image;
        Check(image.Width == first.Width && image.Height == first.Height, "frames of different sizes");
        Check(image.Layout == first.Layout && image.Palette == first.Palette &&
                  image.TransparentIndex == first.TransparentIndex,
              "frames of different layouts or colours");
        // The model's rules: pixel store, palette size, transparent index and every
        // index inside the palette.
        Check(Guarded([&] { CheckPngImage(image); }), "a frame the pixel model does not allow");
    }
    if (uint64_t(first.Width) * first.Height > FuzzRoundTripPixels) return;
    TMemoryStream png;
    WritePng(png, first);
    Check(Same(ReadPng(png.View()), first), "a frame written as a PNG reads back otherwise");
}
