// Writing PVRZ texture pages, the files ReadPvrz reads: an RGBA picture compressed to DXT1
// or DXT5 blocks by libsquish, in a PVR version 3 texture (straight alpha, linear colour
// space, one mip level, no metadata), deflated by libdeflate as one zlib stream behind its
// inflated size.
//
//     const TDxt format = DxtFor(page);                        // DXT1 if all is opaque
//     std::vector<uint8_t> file = WritePvrzPage(page, format, TDxtQuality::Best);
//
// Either compresses on all cores, a page's bands of rows of blocks in parallel; a set of
// pages goes through WritePvrzPages, or WritePackedPages for the pages of one BAM V2,
// MOS V2 or tileset, which share the cores among all of them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/PngImage.h"
#include "formats/v2/PageNames.h"
#include "formats/v2/PagePacker.h"

namespace kadrograf {

// The page sides we write: powers of two from one 4 x 4 block to MaxGamePageSide.
constexpr uint32_t MinWrittenPageSide = 4;

// The games read DXT1 and DXT5 pages only.
enum class TDxt {
    Dxt1,  // 8 bytes a 4 x 4 block; alpha is 0 or 255
    Dxt5,  // 16 bytes a block; alpha at 8 bits, interpolated
};

// How hard libsquish fits each block's colours.
enum class TDxtQuality {
    Fast,  // range fit: the ends of the block's colour line
    Best,  // cluster fit, colours weighted by alpha in DXT5; about ten times slower
};

// DXT1 when every pixel of Page is opaque, DXT5 otherwise: even where every alpha is 0
// or 255, which DXT1's one-bit alpha would keep, the game's own pages of frames with
// transparency are DXT5. Raises EFormatError as WritePvrzPage does for a page it would
// refuse.
TDxt DxtFor(const TPngImage& Page);

// The whole .PVRZ file of Page in Format. Whatever the quality, a block showing one or two
// colours, each exact in 5-6-5, keeps them exactly; in DXT1 a pixel with alpha below 128
// is transparent (and comes back as transparent black), the others opaque. Raises EFormatError, before any
// work, for a page that is not RGBA, whose pixels are not Width x Height x 4 bytes, or
// whose sides are not powers of two from MinWrittenPageSide to MaxGamePageSide.
std::vector<uint8_t> WritePvrzPage(const TPngImage& Page, TDxt Format, TDxtQuality Quality);

// The files of Pages, in their order, each in Format or, without one, in DxtFor(page).
// Every page is checked before any is compressed (the message names the page's index).
std::vector<std::vector<uint8_t>> WritePvrzPages(const std::vector<TPngImage>& Pages, std::optional<TDxt> Format,
                                                 TDxtQuality Quality);

// How the pages of a second-generation BAM or MOS are numbered and compressed.
struct TPageOptions {
    uint32_t FirstPage = DefaultFirstPage;  // the pages are numbered from it up
    std::optional<TDxt> Format;             // every page's; else each page's own (WritePackedPages)
    TDxtQuality Quality = TDxtQuality::Best;
};

// A page file made, and the number it goes by.
struct TWrittenPage {
    uint32_t Number = 0;
    std::vector<uint8_t> File;
};

// A second-generation resource made, and its pages.
struct TWrittenFiles {
    std::vector<uint8_t> Resource;
    std::vector<TWrittenPage> Pages;
};

// The pages of Packing with the pixels of Pictures (RGBA, in the packing's order) copied
// into their blocks and the rest transparent, compressed as WritePvrzPages does and
// numbered from Options.FirstPage up. A page is in Options.Format, else chosen as DxtFor
// chooses from the pixels of its blocks alone: the room left on it is never drawn. Raises
// EFormatError, before any work, for numbers past MaxPageNumber, and as WritePvrzPages.
std::vector<TWrittenPage> WritePackedPages(const TPacking& Packing, const std::vector<const TPngImage*>& Pictures,
                                           const TPageOptions& Options);

}  // namespace kadrograf
