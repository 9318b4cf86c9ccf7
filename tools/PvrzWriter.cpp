#include "PvrzWriter.h"

#include <squish.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace rw {

namespace {

void AppendU32(Bytes& Data, uint32_t Value) {
    for (int i = 0; i < 4; ++i) Data.push_back(uint8_t(Value >> (8 * i)));
}

}  // namespace

Bytes WritePvr(const Pvr& P) {
    if (P.Rgba.size() != size_t(P.Width) * P.Height * 4)
        throw std::invalid_argument("PVR texture: " + std::to_string(P.Rgba.size()) + " bytes of pixels given, " +
                                    std::to_string(size_t(P.Width) * P.Height * 4) + " expected");
    // Range fit: a block's end colours are its extreme ones, so a block of two colours
    // (5-6-5 exact) decodes exactly; the cluster fit can put one of them between the ends
    // in DXT1.
    const int flags = (P.Format == Dxt::Dxt1 ? squish::kDxt1 : squish::kDxt5) | squish::kColourRangeFit;

    Bytes out;
    AppendU32(out, 0x03525650);  // version: "PVR" 3
    AppendU32(out, P.Flags);
    AppendU32(out, P.Format == Dxt::Dxt1 ? PvrFormatCodeDxt1 : PvrFormatCodeDxt5);
    AppendU32(out, 0);           // pixel format, high half
    AppendU32(out, 0);           // colour space: linear
    AppendU32(out, 0);           // channel type: unsigned bytes, normalised
    AppendU32(out, P.Height);
    AppendU32(out, P.Width);
    AppendU32(out, 1);           // depth
    AppendU32(out, 1);           // surfaces
    AppendU32(out, 1);           // faces
    AppendU32(out, 1);           // mip levels
    AppendU32(out, uint32_t(P.Metadata.size()));
    out.insert(out.end(), P.Metadata.begin(), P.Metadata.end());

    const size_t at = out.size();
    out.resize(at + size_t(squish::GetStorageRequirements(int(P.Width), int(P.Height), flags)));
    if (P.Width != 0 && P.Height != 0)
        squish::CompressImage(P.Rgba.data(), int(P.Width), int(P.Height), out.data() + at, flags);
    return out;
}

Bytes ZlibPage(const Bytes& Texture) {
    uLongf length = compressBound(uLong(Texture.size()));
    Bytes out(PvrzStreamOffset + length);
    PutU32(out, 0, uint32_t(Texture.size()));
    if (compress2(out.data() + PvrzStreamOffset, &length, Texture.data(), uLong(Texture.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        throw std::runtime_error("zlib could not compress a PVR texture");
    out.resize(PvrzStreamOffset + length);
    return out;
}

std::string PvrzName(uint32_t Page) {
    char name[32];
    std::snprintf(name, sizeof name, "MOS%04u.PVRZ", unsigned(Page));
    return name;
}

}  // namespace rw
