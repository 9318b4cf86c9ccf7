// PVRZ texture pages: decode the input as a page file, then as the inflated texture
// inside one (a mutated zlib stream seldom inflates, so the header checks and the block
// decoders are reached this way). A decoded page has the size its header gives, in whole
// blocks within the side limit; its pixels are libsquish's decoding of the same blocks,
// through our fastest and our plain kernels alike; DXT1 alphas are 0 or 255 and
// transparent DXT1 pixels black.
#include <squish.h>

#include <cstring>
#include <span>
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

// A page decoded from Texture.
void CheckPage(const TTexturePage& Page, std::span<const uint8_t> Texture) {
    Check(Page.Width != 0 && Page.Height != 0 && Page.Width % 4 == 0 && Page.Height % 4 == 0, "page size");
    Check(Page.Width <= FuzzPageSide && Page.Height <= FuzzPageSide, "page past the side limit");
    Check(Page.Pixels.size() == size_t(Page.Width) * Page.Height * 4, "pixel count");

    TPvrHeader header;
    std::memcpy(&header, Texture.data(), sizeof header);
    Check(header.Width == Page.Width && header.Height == Page.Height, "page size differs from its header");
    const bool dxt1 = header.PixelFormat == PvrFormatDxt1;
    const uint8_t* blocks = Texture.data() + sizeof header + header.MetadataSize;

    std::vector<uint8_t> expected(Page.Pixels.size()), plain(Page.Pixels.size());
    squish::DecompressImage(expected.data(), int(Page.Width), int(Page.Height), blocks,
                            dxt1 ? squish::kDxt1 : squish::kDxt5);
    (dxt1 ? DecodeDxt1 : DecodeDxt5)(blocks, Page.Width, Page.Height, plain.data(), TDxtKernel::Scalar);
    Check(plain == expected, "the plain kernel differs from libsquish");

    if (header.Flags & PvrFlagPremultiplied) {
        for (size_t i = 0; i < Page.Pixels.size(); i += 4)
            if (Page.Pixels[i + 3] == 0)
                Check((Page.Pixels[i] | Page.Pixels[i + 1] | Page.Pixels[i + 2]) == 0, "colour without alpha");
        return;
    }
    Check(std::equal(expected.begin(), expected.end(), Page.Pixels.begin()), "the page differs from libsquish");
    if (dxt1)
        for (size_t i = 0; i < Page.Pixels.size(); i += 4) {
            const uint8_t alpha = Page.Pixels[i + 3];
            Check(alpha == 255 || (alpha == 0 && (Page.Pixels[i] | Page.Pixels[i + 1] | Page.Pixels[i + 2]) == 0),
                  "DXT1 pixel neither opaque nor transparent black");
        }
}

}  // namespace

void kadrograf::fuzz::FuzzPvrz(const uint8_t* Data, size_t Size) {
    TTexturePage page;
    if (Guarded([&] { page = ReadPvrz({Data, Size}, FuzzPageSide); })) CheckPage(page, TextureOf(Data, Size));
    if (Guarded([&] { page = DecodePvr({Data, Size}, FuzzPageSide); })) CheckPage(page, {Data, Size});
}
