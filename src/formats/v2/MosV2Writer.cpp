/*
 * Checks and packs a picture on construction, then writes it as a resource with its texture pages.
 * Packing comes first so that the page count is known before Write is given the first page number.
 * The layout holds a reference to the picture, which must outlive it.
 */
#include "formats/v2/MosV2Writer.h"

#include <string>

#include "formats/ByteWriting.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

// Eight bytes of signature and four 32-bit fields, 8 + 4 x 4; also written as the offset of the
// block table.
constexpr uint32_t HeaderSize = 24;

}  // namespace

TMOSV2Layout::TMOSV2Layout(const TPngImage& Picture) : FPicture(Picture) {
    const std::string size = std::to_string(Picture.Width) + " x " + std::to_string(Picture.Height);
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 and pass.
    if (uint64_t(Picture.Width) * Picture.Height > MaxMOSPixels)
        throw EFormatError("a picture of " + size + " pixels is larger than the " + std::to_string(MaxMOSPixels) +
                           " pixels a MOS is read with");
    if (!Picture.Empty() && Picture.Layout != TPngLayout::RGBA) throw EFormatError("the picture is not RGBA");
    if (Picture.Pixels.size() != size_t(Picture.Width) * Picture.Height * 4)
        throw EFormatError("the picture holds " + std::to_string(Picture.Pixels.size()) +
                           " bytes of pixels, not those of its " + size);
    const TPictureSize sizes[] = {{Picture.Width, Picture.Height}};
    FPacking = PackPages(sizes);
}

TWrittenFiles TMOSV2Layout::Write(const TPageOptions& Options) const {
    TWrittenFiles files;
    files.Pages = WritePackedPages(FPacking, {&FPicture}, Options);
    const std::vector<TPackedBlock>& blocks = FPacking.Blocks.front();
    std::vector<uint8_t>& mos = files.Resource;
    PutText(mos, "MOS V2  ");
    Put32(mos, FPicture.Width);
    Put32(mos, FPicture.Height);
    Put32(mos, uint32_t(blocks.size()));
    Put32(mos, HeaderSize);
    // Packed pages count from 0, so with FirstPage 100 a block on page 1 is written as 101.
    for (const TPackedBlock& b : blocks)
        for (const uint32_t v : {Options.FirstPage + b.Page, b.PageX, b.PageY, b.Width, b.Height, b.PictureX, b.PictureY})
            Put32(mos, v);
    return files;
}

}  // namespace kadrograf
