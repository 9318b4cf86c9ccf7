// Helpers shared by the format readers' tests: streams over writer output, a stream that
// records what was read, an independent BMP reader (QImage), the colours DXT keeps exactly.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "Exact565.h"
#include "ResourceWriter.h"
#include "platform/Colors.h"
#include "platform/Streams.h"

namespace kadrograf::testing {

inline TMemoryStream StreamOf(const rw::Bytes& Bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data(), Bytes.size());
    stream.SetPosition(0);
    return stream;
}

// A memory stream that keeps the [from, to) range of every read that delivered bytes.
class TRecordingStream : public TMemoryStream {
public:
    size_t Read(void* Buffer, size_t Count) override {
        const int64_t from = Position();
        const size_t n = TMemoryStream::Read(Buffer, Count);
        if (n != 0) Reads.emplace_back(from, from + int64_t(n));
        return n;
    }
    bool ReadAny(int64_t From, int64_t To) const {
        for (const auto& [a, b] : Reads)
            if (a < To && From < b) return true;
        return false;
    }
    std::vector<std::pair<int64_t, int64_t>> Reads;
};

inline QImage ReadBmp(const TMemoryStream& Stream) {
    QImage image;
    image.loadFromData(Stream.Memory(), int(Stream.Size()), "BMP");
    return image;
}

inline TColor ColorAt(const QImage& Image, int X, int Y) {
    const QRgb p = Image.pixel(X, Y);
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

// The colour of entry Index of a writer palette.
inline TColor PaletteColor(const rw::Palette& Pal, uint8_t Index) {
    return RGB(Pal[4 * Index + 2], Pal[4 * Index + 1], Pal[4 * Index]);
}

}  // namespace kadrograf::testing
