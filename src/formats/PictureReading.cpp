#include "formats/PictureReading.h"

#include <algorithm>
#include <cstring>

#include "formats/GifReading.h"
#include "formats/PngChunks.h"
#include "formats/PngReading.h"
#include "platform/Bitmap.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {

namespace {

bool StartsWith(std::span<const uint8_t> Bytes, const void* Prefix, size_t Size) {
    return Bytes.size() >= Size && std::memcmp(Bytes.data(), Prefix, Size) == 0;
}

// A BMP through our own bitmap loader, of at most MaxPixels pixels. The loader refuses a
// BMP whose rows the file does not hold, so what it takes is bounded by the file's size,
// and the size can be checked once it is loaded.
TPngImage ReadBmp(std::span<const uint8_t> Bmp, uint64_t MaxPixels) {
    TMemoryStream stream;
    stream.WriteBuffer(Bmp.data(), Bmp.size());
    stream.SetPosition(0);
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(stream);
    } catch (const EInvalidGraphic& e) {
        throw EFormatError("Cannot read the BMP: " + e.Message());
    }
    RequirePicture("A BMP picture", uint32_t(bitmap.Width()), uint32_t(bitmap.Height()), MaxPixels);
    TPngImage image = PngImageOf(bitmap);
    if (image.Layout != TPngLayout::RGBA) return image;
    // The fourth byte all 0: a plain 32-bit colour picture, not a transparent one.
    for (size_t i = 3; i < image.Pixels.size(); i += 4)
        if (image.Pixels[i] != 0) return image;
    TPngImage colour = MakePngImage(image.Width, image.Height, TPngLayout::RGB);
    for (size_t i = 0, o = 0; i < image.Pixels.size(); i += 4, o += 3)
        std::copy_n(image.Pixels.begin() + std::ptrdiff_t(i), 3, colour.Pixels.begin() + std::ptrdiff_t(o));
    return colour;
}

}  // namespace

TPictureFormat PictureFormatOf(std::span<const uint8_t> Bytes) {
    if (StartsWith(Bytes, PngSignature, sizeof PngSignature)) return TPictureFormat::Png;
    if (StartsWith(Bytes, "GIF87a", 6) || StartsWith(Bytes, "GIF89a", 6)) return TPictureFormat::Gif;
    if (StartsWith(Bytes, "BM", 2)) return TPictureFormat::Bmp;
    return TPictureFormat::None;
}

std::vector<TPictureFrame> ReadPicture(std::span<const uint8_t> Bytes, uint64_t MaxPixels) {
    const TPictureFormat format = PictureFormatOf(Bytes);
    if (format == TPictureFormat::Png) return ReadPngFrames(Bytes, MaxPixels);
    if (format == TPictureFormat::Gif) return ReadGif(Bytes, MaxPixels);
    if (format == TPictureFormat::Bmp) {
        std::vector<TPictureFrame> frames;
        frames.push_back({ReadBmp(Bytes, MaxPixels), 0});
        return frames;
    }
    throw EFormatError("Not a picture that can be read: a PNG, APNG, GIF or BMP file was expected");
}

std::vector<TPictureFrame> ReadPicture(const std::string& Path, uint64_t MaxPixels) {
    return ReadPicture(ReadFileBytes(Path, MaxPictureFileBytes, "A picture file"), MaxPixels);
}

}  // namespace kadrograf
