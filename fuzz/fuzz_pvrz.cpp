// PVRZ texture pages: decode the input as a page. A decoded page has the size its header
// gives, in whole blocks within the side limit; its pixels are libsquish's decoding of
// the same blocks, through our fastest and our plain kernels alike; DXT1 alphas are 0 or
// 255 and transparent DXT1 pixels black.
#include <squish.h>

#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "Targets.h"
#include "formats/Inflate.h"
#include "formats/v2/Dxt.h"
#include "formats/v2/Pvrz.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

namespace {

// Pages past this side are refused through the reader's own tightened limit: they take
// the same paths as smaller ones and would only slow the run down.
constexpr uint32_t FuzzPageSide = 256;

// The texture inside a page the reader accepted, inflated again.
std::vector<uint8_t> TextureOf(const uint8_t* Data, size_t Size) {
    uint32_t announced = 0;
    std::memcpy(&announced, Data, sizeof announced);
    std::vector<uint8_t> texture(announced);
    InflateExactly({Data + 4, Size - 4}, texture);
    return texture;
}

}  // namespace

void kadrograf::fuzz::FuzzPvrz(const uint8_t* Data, size_t Size) {
    TTexturePage page;
    if (!Guarded([&] { page = ReadPvrz({Data, Size}, FuzzPageSide); })) return;

    Check(page.Width != 0 && page.Height != 0 && page.Width % 4 == 0 && page.Height % 4 == 0, "page size");
    Check(page.Width <= FuzzPageSide && page.Height <= FuzzPageSide, "page past the side limit");
    Check(page.Pixels.size() == size_t(page.Width) * page.Height * 4, "pixel count");

    const std::vector<uint8_t> texture = TextureOf(Data, Size);
    TPvrHeader header;
    std::memcpy(&header, texture.data(), sizeof header);
    Check(header.Width == page.Width && header.Height == page.Height, "page size differs from its header");
    const bool dxt1 = header.PixelFormat == PvrFormatDxt1;
    const uint8_t* blocks = texture.data() + sizeof header + header.MetadataSize;

    std::vector<uint8_t> expected(page.Pixels.size()), plain(page.Pixels.size());
    squish::DecompressImage(expected.data(), int(page.Width), int(page.Height), blocks,
                            dxt1 ? squish::kDxt1 : squish::kDxt5);
    (dxt1 ? DecodeDxt1 : DecodeDxt5)(blocks, page.Width, page.Height, plain.data(), TDxtKernel::Scalar);
    Check(plain == expected, "the plain kernel differs from libsquish");

    if (header.Flags & PvrFlagPremultiplied) {
        for (size_t i = 0; i < page.Pixels.size(); i += 4)
            if (page.Pixels[i + 3] == 0)
                Check((page.Pixels[i] | page.Pixels[i + 1] | page.Pixels[i + 2]) == 0, "colour without alpha");
        return;
    }
    Check(std::equal(expected.begin(), expected.end(), page.Pixels.begin()), "the page differs from libsquish");
    if (dxt1)
        for (size_t i = 0; i < page.Pixels.size(); i += 4) {
            const uint8_t alpha = page.Pixels[i + 3];
            Check(alpha == 255 || (alpha == 0 && (page.Pixels[i] | page.Pixels[i + 1] | page.Pixels[i + 2]) == 0),
                  "DXT1 pixel neither opaque nor transparent black");
        }
}
