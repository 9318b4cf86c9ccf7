#include "formats/v2/PagePacker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include "Raises.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

uint64_t Area(uint32_t Width, uint32_t Height) { return uint64_t(Width) * Height; }

uint32_t OnGrid(uint32_t Pixels) { return (Pixels + 3) / 4 * 4; }

bool Disjoint(const TPackedBlock& A, const TPackedBlock& B) {
    return A.PictureX + A.Width <= B.PictureX || B.PictureX + B.Width <= A.PictureX ||
           A.PictureY + A.Height <= B.PictureY || B.PictureY + B.Height <= A.PictureY;
}

// What every packing holds: pages powers of two from 4 to MaxSide and the smallest that
// hold their blocks; blocks inside their pages, on multiples of 4, their 4 x 4 cells
// (the block's sides rounded up to 4) taken by no other; each picture's blocks within it,
// of at most MaxSide a side, apart, and as large together as it is: so covering it once.
void ExpectSound(const std::vector<TPictureSize>& Pictures, const TPacking& Packing, uint32_t MaxSide = 1024) {
    ASSERT_EQ(Packing.Blocks.size(), Pictures.size());
    std::vector<std::vector<bool>> taken;
    std::vector<TPackedPage> extent(Packing.Pages.size());
    for (const TPackedPage& page : Packing.Pages) {
        EXPECT_TRUE(std::has_single_bit(page.Width) && std::has_single_bit(page.Height));
        EXPECT_TRUE(page.Width >= 4 && page.Height >= 4 && page.Width <= MaxSide && page.Height <= MaxSide);
        taken.emplace_back(Area(page.Width / 4, page.Height / 4));
    }
    for (size_t p = 0; p < Pictures.size(); ++p) {
        uint64_t area = 0;
        const std::vector<TPackedBlock>& blocks = Packing.Blocks[p];
        for (size_t b = 0; b < blocks.size(); ++b) {
            const TPackedBlock& block = blocks[b];
            SCOPED_TRACE(testing::Message() << "picture " << p << ", block " << b);
            ASSERT_LT(block.Page, Packing.Pages.size());
            const TPackedPage page = Packing.Pages[block.Page];
            ASSERT_TRUE(block.PageX % 4 == 0 && block.PageY % 4 == 0);
            ASSERT_TRUE(block.Width >= 1 && block.Height >= 1 && block.Width <= MaxSide && block.Height <= MaxSide);
            ASSERT_LE(block.PageX + block.Width, page.Width);
            ASSERT_LE(block.PageY + block.Height, page.Height);
            EXPECT_LE(block.PictureX + block.Width, Pictures[p].Width);
            EXPECT_LE(block.PictureY + block.Height, Pictures[p].Height);
            for (size_t other = 0; other < b; ++other) EXPECT_TRUE(Disjoint(block, blocks[other]));
            area += Area(block.Width, block.Height);
            const uint32_t cellsWide = page.Width / 4;
            for (uint32_t y = block.PageY / 4; y < OnGrid(block.PageY + block.Height) / 4; ++y)
                for (uint32_t x = block.PageX / 4; x < OnGrid(block.PageX + block.Width) / 4; ++x) {
                    ASSERT_FALSE(taken[block.Page][size_t(y) * cellsWide + x]) << "cell " << x << "," << y;
                    taken[block.Page][size_t(y) * cellsWide + x] = true;
                }
            TPackedPage& reach = extent[block.Page];
            reach.Width = std::max(reach.Width, block.PageX + block.Width);
            reach.Height = std::max(reach.Height, block.PageY + block.Height);
        }
        EXPECT_EQ(area, Area(Pictures[p].Width, Pictures[p].Height)) << "picture " << p;
    }
    for (size_t i = 0; i < Packing.Pages.size(); ++i) {
        const TPackedPage page = Packing.Pages[i];
        EXPECT_TRUE(page.Width == 4 || extent[i].Width > page.Width / 2) << "page " << i << " is wider than it needs";
        EXPECT_TRUE(page.Height == 4 || extent[i].Height > page.Height / 2)
            << "page " << i << " is taller than it needs";
    }
}

// Sizes from 1 to 300 a side, as a sprite's frames are, and every fortieth picture up to
// 1500, larger than a page.
std::vector<TPictureSize> RandomSizes(size_t Count, uint32_t Seed) {
    std::mt19937 random(Seed);
    std::uniform_int_distribution<uint32_t> side(1, 300), large(1, 1500);
    std::vector<TPictureSize> sizes;
    for (size_t i = 0; i < Count; ++i)
        sizes.push_back(i % 40 == 39 ? TPictureSize{large(random), large(random)}
                                     : TPictureSize{side(random), side(random)});
    return sizes;
}

TEST(PagePacker, SmallPicturesShareOneSmallPage) {
    // Ten of 32 x 20 once on the grid: 6400 pixels, which no page smaller than 8192 holds.
    const std::vector<TPictureSize> sizes(10, {30, 20});
    const TPacking packing = PackPages(sizes);
    ExpectSound(sizes, packing);
    ASSERT_EQ(packing.Pages.size(), 1u);
    EXPECT_EQ(Area(packing.Pages[0].Width, packing.Pages[0].Height), 8192u);
}

// Twelve frames of 96 x 96 fit whole on no page smaller than 512 x 512; cut into strips,
// the last two fill the room ten leave on 512 x 256.
TEST(PagePacker, StripsOfAFrameFillASmallerPage) {
    const std::vector<TPictureSize> sizes(12, TPictureSize{96, 96});
    const TPacking packing = PackPages(sizes);
    ExpectSound(sizes, packing);
    ASSERT_EQ(packing.Pages.size(), 1u);
    EXPECT_EQ(Area(packing.Pages[0].Width, packing.Pages[0].Height), 512u * 256);
    size_t blocks = 0;
    for (const std::vector<TPackedBlock>& picture : packing.Blocks) blocks += picture.size();
    EXPECT_GT(blocks, sizes.size());
}

TEST(PagePacker, OddSizesKeepTheGridApart) {
    const std::vector<TPictureSize> sizes{{1, 1}, {5, 3}, {3, 5}, {4, 4}, {7, 9}, {1, 13}, {13, 1}};
    const TPacking packing = PackPages(sizes);
    ExpectSound(sizes, packing);
    EXPECT_EQ(packing.Pages.size(), 1u);
}

TEST(PagePacker, CutsPicturesLargerThanAPageAtMultiplesOfItsSide) {
    struct TCase {
        TPictureSize Picture;
        uint32_t MaxSide;
        size_t Blocks;
    };
    // 2100 x 2100: nine pieces, three of which fill the last page's room as strips.
    for (const TCase& c : std::vector<TCase>{{{1500, 700}, 1024, 2},
                                             {{2100, 2100}, 1024, 12},
                                             {{2048, 1024}, 1024, 2},
                                             {{1024, 1025}, 1024, 2},
                                             {{300, 100}, 128, 3},
                                             {{5, 5}, 4, 4}}) {
        SCOPED_TRACE(testing::Message() << c.Picture.Width << " x " << c.Picture.Height << " on " << c.MaxSide);
        const std::vector<TPictureSize> sizes{c.Picture};
        const TPacking packing = PackPages(sizes, c.MaxSide);
        ExpectSound(sizes, packing, c.MaxSide);
        ASSERT_EQ(packing.Blocks[0].size(), c.Blocks);
        for (const TPackedBlock& block : packing.Blocks[0]) {  // within one piece of the page's side
            EXPECT_EQ(block.PictureX / c.MaxSide, (block.PictureX + block.Width - 1) / c.MaxSide);
            EXPECT_EQ(block.PictureY / c.MaxSide, (block.PictureY + block.Height - 1) / c.MaxSide);
        }
    }
    // The pieces in order, row by row; each fills a page but the last.
    const std::vector<TPictureSize> sizes{{1500, 700}};
    const TPacking packing = PackPages(sizes);
    ASSERT_EQ(packing.Blocks[0].size(), 2u);
    const auto part = [](const TPackedBlock& B) { return std::vector{B.PictureX, B.PictureY, B.Width, B.Height}; };
    EXPECT_EQ(part(packing.Blocks[0][0]), std::vector<uint32_t>({0, 0, 1024, 700}));
    EXPECT_EQ(part(packing.Blocks[0][1]), std::vector<uint32_t>({1024, 0, 476, 700}));
    EXPECT_EQ(packing.Pages.size(), 2u);
}

TEST(PagePacker, PicturesOfNoSizeGetNoBlock) {
    const std::vector<TPictureSize> sizes{{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    const TPacking packing = PackPages(sizes);
    ExpectSound(sizes, packing);
    EXPECT_TRUE(packing.Blocks[0].empty() && packing.Blocks[1].empty() && packing.Blocks[2].empty());
    EXPECT_EQ(packing.Blocks[3].size(), 1u);
    EXPECT_EQ(packing.Pages, std::vector<TPackedPage>({{16, 16}}));
    EXPECT_TRUE(PackPages({}).Pages.empty());
}

TEST(PagePacker, RefusesPageSidesTheGameCannotTake) {
    for (const uint32_t side : {0u, 1u, 2u, 3u, 12u, 1000u, 2048u, 0x80000000u})
        EXPECT_RAISES(EFormatError, "page side " + std::to_string(side) + " is not a power of two from 4 to 1024",
                      PackPages({}, side));
}

// Whether blocks A and B, on one page, are at least a 4 x 4 cell apart once their sides
// are rounded up to the grid.
bool ACellApart(const TPackedBlock& A, const TPackedBlock& B) {
    return A.PageX + OnGrid(A.Width) + 4 <= B.PageX || B.PageX + OnGrid(B.Width) + 4 <= A.PageX ||
           A.PageY + OnGrid(A.Height) + 4 <= B.PageY || B.PageY + OnGrid(B.Height) + 4 <= A.PageY;
}

// Filtering a block as the engine scales it must read none of its neighbours' pixels:
// every two blocks on a page are a cell apart, the blocks of one picture too (each is
// drawn alone, and lies elsewhere on the page than in the picture). The page's edges
// need no gap: a picture as large as a page still fills one.
TEST(PagePacker, BlocksOnAPageAreACellApart) {
    const std::vector<std::vector<TPictureSize>> cases = {
        std::vector<TPictureSize>(16, {256, 256}),  // would fill a page edge to edge
        std::vector<TPictureSize>(12, {96, 96}),    // cut into strips
        {{2100, 2100}},                             // pieces of one picture on one page
        {{1, 1}, {5, 3}, {3, 5}, {4, 4}, {7, 9}, {1, 13}, {13, 1}},
        RandomSizes(400, 7),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const TPacking packing = PackPages(cases[i]);
        ExpectSound(cases[i], packing);
        std::vector<TPackedBlock> blocks;
        for (const std::vector<TPackedBlock>& picture : packing.Blocks) blocks.insert(blocks.end(), picture.begin(), picture.end());
        for (size_t a = 0; a < blocks.size(); ++a)
            for (size_t b = 0; b < a; ++b)
                if (blocks[a].Page == blocks[b].Page) ASSERT_TRUE(ACellApart(blocks[a], blocks[b])) << a << " and " << b;
    }
    const std::vector<TPictureSize> whole{{1024, 1024}};
    EXPECT_EQ(PackPages(whole).Pages, std::vector<TPackedPage>({{1024, 1024}}));
}

// Random sizes on few pages, placed the same every time. The bound: pages at most 5% past
// the whole pages the blocks' area on the grid needs, plus one (these 2,000 pictures take
// 71 pages where their area needs 68, two of them for the gaps between blocks).
TEST(PagePacker, RandomSizesTakeFewPagesTheSameWayEachTime) {
    const std::vector<TPictureSize> sizes = RandomSizes(2000, 20261216);
    const TPacking packing = PackPages(sizes);
    ExpectSound(sizes, packing);
    uint64_t area = 0;
    // Pieces cut at multiples of 1024 keep the grid, so the whole picture's rounding holds.
    for (const TPictureSize& size : sizes) area += Area(OnGrid(size.Width), OnGrid(size.Height));
    const uint64_t wholePages = (area + Area(1024, 1024) - 1) / Area(1024, 1024);
    EXPECT_LE(packing.Pages.size(), wholePages * 105 / 100 + 1) << "area bound " << wholePages;
    EXPECT_EQ(PackPages(sizes), packing);
}

}  // namespace
}  // namespace kadrograf
