#include "formats/v2/PagePacker.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>

#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

// DXT codes pixels in 4 x 4 blocks; places and sizes below are counted in such cells, so
// every block starts on one and none shares one with its neighbour.
constexpr uint32_t Cell = 4;

uint32_t Cells(uint32_t Pixels) { return (Pixels + Cell - 1) / Cell; }

struct TRect {
    uint32_t X, Y, W, H;
};

bool Contains(const TRect& Outer, const TRect& Inner) {
    return Inner.X >= Outer.X && Inner.Y >= Outer.Y && Inner.X + Inner.W <= Outer.X + Outer.W &&
           Inner.Y + Inner.H <= Outer.Y + Outer.H;
}

bool Overlaps(const TRect& A, const TRect& B) {
    return A.X < B.X + B.W && B.X < A.X + A.W && A.Y < B.Y + B.H && B.Y < A.Y + A.H;
}

// Where a piece would go, and how well it fits there: the sides the free rectangle it
// goes into has left beside it, the shorter first (smaller is better).
struct TFit {
    uint32_t ShortSide, LongSide;
    uint32_t X, Y;
    bool Better(const TFit& Other) const {
        return std::tie(ShortSide, LongSide) < std::tie(Other.ShortSide, Other.LongSide);
    }
};

// One page being filled, as its maximal free rectangles: each as large as it can be
// without covering a placed piece, so they overlap one another.
class TBin {
public:
    TBin(uint32_t W, uint32_t H) : FFree{{0, 0, W, H}} {}

    // The best place for a W x H piece, the first of equal ones; none when it fits nowhere.
    std::optional<TFit> BestFit(uint32_t W, uint32_t H) const {
        std::optional<TFit> best;
        for (const TRect& f : FFree) {
            if (f.W < W || f.H < H) continue;
            const TFit fit{std::min(f.W - W, f.H - H), std::max(f.W - W, f.H - H), f.X, f.Y};
            if (!best || fit.Better(*best)) best = fit;
        }
        return best;
    }

    // Takes Used out of the free rectangles: each it overlaps gives way to what is left of
    // it on each side, then those inside another go.
    void Place(const TRect& Used) {
        std::vector<TRect> next;
        for (const TRect& f : FFree) {
            if (!Overlaps(f, Used)) {
                next.push_back(f);
                continue;
            }
            const uint32_t usedRight = Used.X + Used.W, usedBottom = Used.Y + Used.H;
            if (Used.X > f.X) next.push_back({f.X, f.Y, Used.X - f.X, f.H});
            if (usedRight < f.X + f.W) next.push_back({usedRight, f.Y, f.X + f.W - usedRight, f.H});
            if (Used.Y > f.Y) next.push_back({f.X, f.Y, f.W, Used.Y - f.Y});
            if (usedBottom < f.Y + f.H) next.push_back({f.X, usedBottom, f.W, f.Y + f.H - usedBottom});
        }
        FFree.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (size_t j = 0; j < next.size() && !inside; ++j)
                inside = j != i && Contains(next[j], next[i]) && (!Contains(next[i], next[j]) || j < i);
            if (!inside) FFree.push_back(next[i]);
        }
    }

private:
    std::vector<TRect> FFree;
};

// A block to place: the part of its picture, and its size in cells.
struct TPiece {
    size_t Picture;
    TPackedBlock Block;
    uint32_t W, H;
};

void CheckPageSide(uint32_t MaxSide) {
    if (MaxSide < Cell || MaxSide > MaxGamePageSide || !std::has_single_bit(MaxSide))
        throw EFormatError("page side " + std::to_string(MaxSide) + " is not a power of two from " +
                           std::to_string(Cell) + " to " + std::to_string(MaxGamePageSide));
}

// The pictures' pieces, picture by picture, each row by row (counted in 64 bits, so that
// a side near the 32-bit limit ends its loop).
std::vector<TPiece> CutPieces(std::span<const TPictureSize> Pictures, uint32_t MaxSide) {
    std::vector<TPiece> pieces;
    for (size_t p = 0; p < Pictures.size(); ++p)
        for (uint64_t y = 0; y < Pictures[p].Height; y += MaxSide)
            for (uint64_t x = 0; x < Pictures[p].Width; x += MaxSide) {
                const auto w = uint32_t(std::min<uint64_t>(MaxSide, Pictures[p].Width - x));
                const auto h = uint32_t(std::min<uint64_t>(MaxSide, Pictures[p].Height - y));
                const TPackedBlock block{.PictureX = uint32_t(x), .PictureY = uint32_t(y), .Width = w, .Height = h};
                pieces.push_back({p, block, Cells(w), Cells(h)});
            }
    return pieces;
}

// The order of placing: the longest side first, then the longer other side, then as given
// (it fills pages slightly better than the largest area first, and sooner).
std::vector<size_t> PlacingOrder(const std::vector<TPiece>& Pieces) {
    std::vector<size_t> order(Pieces.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t A, size_t B) {
        const TPiece &a = Pieces[A], &b = Pieces[B];
        return std::tuple(std::max(b.W, b.H), std::min(b.W, b.H), A) <
               std::tuple(std::max(a.W, a.H), std::min(a.W, a.H), B);
    });
    return order;
}

void MoveTo(TPiece& Piece, const TFit& Fit) {
    Piece.Block.PageX = Fit.X * Cell;
    Piece.Block.PageY = Fit.Y * Cell;
}

// Each piece, in Order, placed on the page where it fits best, a new page when none has room.
// Returns the pieces of each page, in the order they were placed.
std::vector<std::vector<size_t>> PlaceOnPages(std::vector<TPiece>& Pieces, const std::vector<size_t>& Order,
                                              uint32_t MaxSide) {
    std::vector<TBin> bins;
    std::vector<std::vector<size_t>> pages;
    for (const size_t i : Order) {
        TPiece& piece = Pieces[i];
        std::optional<TFit> best;
        uint32_t page = 0;
        for (uint32_t b = 0; b < bins.size(); ++b) {
            const std::optional<TFit> fit = bins[b].BestFit(piece.W, piece.H);
            if (fit && (!best || fit->Better(*best))) best = fit, page = b;
        }
        if (!best) {
            page = uint32_t(bins.size());
            bins.emplace_back(MaxSide / Cell, MaxSide / Cell);
            pages.emplace_back();
            best = bins.back().BestFit(piece.W, piece.H);
        }
        bins[page].Place({best->X, best->Y, piece.W, piece.H});
        MoveTo(piece, *best);
        piece.Block.Page = page;
        pages[page].push_back(i);
    }
    return pages;
}

uint32_t PageSideFor(uint32_t Pixels) { return std::max(Cell, std::bit_ceil(Pixels)); }

// The smallest page that holds the pieces where they are.
TPackedPage PageHolding(const std::vector<TPiece>& Pieces, const std::vector<size_t>& OnPage) {
    uint32_t right = 0, bottom = 0;
    for (const size_t i : OnPage) {
        right = std::max(right, Pieces[i].Block.PageX + Pieces[i].W * Cell);
        bottom = std::max(bottom, Pieces[i].Block.PageY + Pieces[i].H * Cell);
    }
    return {PageSideFor(right), PageSideFor(bottom)};
}

// The pages smaller than Current and within MaxSide the pieces might fit on (no smaller in
// area than they are, no narrower or lower than the widest and tallest), the smallest and
// squarest first.
std::vector<TPackedPage> SmallerPages(const std::vector<TPiece>& Pieces, const std::vector<size_t>& OnPage,
                                      TPackedPage Current, uint32_t MaxSide) {
    uint64_t area = 0;
    uint32_t widest = 0, tallest = 0;
    for (const size_t i : OnPage) {
        area += uint64_t(Pieces[i].W) * Pieces[i].H * Cell * Cell;
        widest = std::max(widest, Pieces[i].W * Cell);
        tallest = std::max(tallest, Pieces[i].H * Cell);
    }
    const uint64_t currentArea = uint64_t(Current.Width) * Current.Height;
    std::vector<TPackedPage> smaller;
    for (uint32_t w = PageSideFor(widest); w <= MaxSide; w *= 2)
        for (uint32_t h = PageSideFor(tallest); h <= MaxSide && uint64_t(w) * h < currentArea; h *= 2)
            if (uint64_t(w) * h >= area) smaller.push_back({w, h});
    std::sort(smaller.begin(), smaller.end(), [](TPackedPage A, TPackedPage B) {
        return std::tuple(uint64_t(A.Width) * A.Height, std::max(A.Width, A.Height), A.Width) <
               std::tuple(uint64_t(B.Width) * B.Height, std::max(B.Width, B.Height), B.Width);
    });
    return smaller;
}

// The pieces of one page placed again, in the same order, on a Page-sized bin; false,
// leaving them where they were, when they do not all fit.
bool PlaceAgain(std::vector<TPiece>& Pieces, const std::vector<size_t>& OnPage, TPackedPage Page) {
    TBin bin(Page.Width / Cell, Page.Height / Cell);
    std::vector<TFit> fits;
    for (const size_t i : OnPage) {
        const std::optional<TFit> fit = bin.BestFit(Pieces[i].W, Pieces[i].H);
        if (!fit) return false;
        bin.Place({fit->X, fit->Y, Pieces[i].W, Pieces[i].H});
        fits.push_back(*fit);
    }
    for (size_t k = 0; k < OnPage.size(); ++k) MoveTo(Pieces[OnPage[k]], fits[k]);
    return true;
}

// The page's size once made as small as it can be: the smallest that holds its pieces,
// placed again on a smaller page where they all fit there.
TPackedPage ShrinkPage(std::vector<TPiece>& Pieces, const std::vector<size_t>& OnPage, uint32_t MaxSide) {
    const TPackedPage holding = PageHolding(Pieces, OnPage);
    for (const TPackedPage page : SmallerPages(Pieces, OnPage, holding, MaxSide))
        if (PlaceAgain(Pieces, OnPage, page)) return PageHolding(Pieces, OnPage);
    return holding;
}

}  // namespace

TPacking PackPages(std::span<const TPictureSize> Pictures, uint32_t MaxSide) {
    CheckPageSide(MaxSide);
    std::vector<TPiece> pieces = CutPieces(Pictures, MaxSide);
    const std::vector<std::vector<size_t>> pages = PlaceOnPages(pieces, PlacingOrder(pieces), MaxSide);
    TPacking packing;
    for (const std::vector<size_t>& onPage : pages) packing.Pages.push_back(ShrinkPage(pieces, onPage, MaxSide));
    packing.Blocks.resize(Pictures.size());
    for (const TPiece& piece : pieces) packing.Blocks[piece.Picture].push_back(piece.Block);
    return packing;
}

}  // namespace kadrograf
