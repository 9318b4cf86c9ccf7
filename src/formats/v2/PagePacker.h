// Placing pictures (the frames of a sprite, a picture's pieces) on as few texture pages as
// it can, for the writers of second-generation images. Only sizes go in and places come
// out: the caller cuts the pixels and writes the pages.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kadrograf {

// The largest page the game's engine takes, and the pages we make by default.
constexpr uint32_t MaxGamePageSide = 1024;

// The size of a picture to place, in pixels.
struct TPictureSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// A page's size in pixels: powers of two from 4 to the packing's page side.
struct TPackedPage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    bool operator==(const TPackedPage&) const = default;
};

// A rectangle of a picture and where it lies on a page (a data block's source on the page
// and target in the frame or picture).
struct TPackedBlock {
    uint32_t Page = 0;      // index into TPacking::Pages
    uint32_t PageX = 0;     // top left on the page, multiples of 4
    uint32_t PageY = 0;
    uint32_t PictureX = 0;  // top left within the picture
    uint32_t PictureY = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    bool operator==(const TPackedBlock&) const = default;
};

struct TPacking {
    std::vector<TPackedPage> Pages;
    // For each picture, in the order given, its blocks: none for a picture of zero width or
    // height, one for a picture placed whole, and for a larger one its pieces of at most
    // MaxSide x MaxSide cut at multiples of MaxSide from its top left, row by row; a
    // piece may be cut again, into strips of whole columns or rows of cells, to fill a
    // smaller page (its strips follow one another, from its left or top).
    std::vector<std::vector<TPackedBlock>> Blocks;
    bool operator==(const TPacking&) const = default;
};

// Places Pictures on pages of at most MaxSide x MaxSide: longest side first, each where it
// leaves the shortest side free (maximal rectangles, best short side fit) on any page so
// far, or on a new page. Blocks start on multiples of 4, and with their sides rounded up
// to multiples of 4 are kept a 4 x 4 cell apart, so that no DXT block holds pixels of two
// blocks and filtering one as it is drawn reads nothing of another; they may reach the
// page's edges. Each page is then made as small as it can be: the smallest power of two
// in each direction (at least 4) that holds its blocks as placed, or a smaller page its
// blocks fit on when placed again, whole or, where one fits nowhere whole, cut into
// strips that fill the room left (the smallest such page first). The same sizes always give the same
// packing. Raises EFormatError for a MaxSide that is not a power of two from 4 to
// MaxGamePageSide.
TPacking PackPages(std::span<const TPictureSize> Pictures, uint32_t MaxSide = MaxGamePageSide);

}  // namespace kadrograf
