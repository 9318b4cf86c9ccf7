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

// The cells kept free between blocks on a page. The engine draws every block as a
// picture of its own, its pixels filtered as they are scaled: a neighbour on the page
// would bleed into its edge, even a block of the same frame, which lies elsewhere there
// than beside it in the frame.
constexpr uint32_t Gap = 1;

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

// A block to place: the part of its picture, its size in cells, and the number of the
// piece it was cut from (the order of a picture's blocks).
struct TPiece {
    size_t Picture;
    TPackedBlock Block;
    uint32_t W, H;
    size_t Index;
};

// One page of W x H cells being filled, as its maximal free rectangles: each as large as
// it can be without covering a placed piece, so they overlap one another. A piece takes
// Gap cells more to its right and below, and the page Gap more each way, so that pieces
// are kept apart but may reach the page's edges.
class TBin {
public:
    TBin(uint32_t W, uint32_t H) : FFree{{0, 0, W + Gap, H + Gap}} {}

    // The best place for a W x H piece, the first of equal ones; none when it fits nowhere.
    std::optional<TFit> BestFit(uint32_t W, uint32_t H) const {
        std::optional<TFit> best;
        for (const TRect& f : FFree) {
            if (f.W < W + Gap || f.H < H + Gap) continue;
            const uint32_t w = f.W - W - Gap, h = f.H - H - Gap;
            const TFit fit{std::min(w, h), std::max(w, h), f.X, f.Y};
            if (!best || fit.Better(*best)) best = fit;
        }
        return best;
    }

    // The largest strip of Piece (whole columns or whole rows of it) a free rectangle takes,
    // the first of equal ones; none when no free rectangle is as tall or as wide as it.
    std::optional<TRect> LargestStrip(const TPiece& Piece) const;

    // Takes Piece, and the gap beside it, out of the free rectangles: each it overlaps
    // gives way to what is left of it on each side, then those inside another go.
    void Place(const TRect& Piece) {
        const TRect used{Piece.X, Piece.Y, Piece.W + Gap, Piece.H + Gap};
        std::vector<TRect> next;
        for (const TRect& f : FFree) {
            if (!Overlaps(f, used)) {
                next.push_back(f);
                continue;
            }
            const uint32_t usedRight = used.X + used.W, usedBottom = used.Y + used.H;
            if (used.X > f.X) next.push_back({f.X, f.Y, used.X - f.X, f.H});
            if (usedRight < f.X + f.W) next.push_back({usedRight, f.Y, f.X + f.W - usedRight, f.H});
            if (used.Y > f.Y) next.push_back({f.X, f.Y, f.W, used.Y - f.Y});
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
                pieces.push_back({p, block, Cells(w), Cells(h), pieces.size()});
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
TPackedPage PageHolding(const std::vector<TPiece>& Pieces) {
    uint32_t right = 0, bottom = 0;
    for (const TPiece& piece : Pieces) {
        right = std::max(right, piece.Block.PageX + piece.W * Cell);
        bottom = std::max(bottom, piece.Block.PageY + piece.H * Cell);
    }
    return {PageSideFor(right), PageSideFor(bottom)};
}

// The pages smaller than Current and within MaxSide the pieces might fit on (no smaller in
// area than they are, no narrower or lower than the widest and tallest), the smallest and
// squarest first.
std::vector<TPackedPage> SmallerPages(const std::vector<TPiece>& Pieces, TPackedPage Current, uint32_t MaxSide) {
    uint64_t area = 0;
    uint32_t widest = 0, tallest = 0;
    for (const TPiece& piece : Pieces) {
        area += uint64_t(piece.W) * piece.H * Cell * Cell;
        widest = std::max(widest, piece.W * Cell);
        tallest = std::max(tallest, piece.H * Cell);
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

// The strip of Piece that Free takes best, with the gap beside it: as many whole columns
// as fit where Free is as tall as the piece, or whole rows where it is as wide; nullopt
// when Free is too small in both directions for either.
std::optional<TRect> StripIn(const TRect& Free, const TPiece& Piece) {
    if (Free.W <= Gap || Free.H <= Gap) return std::nullopt;
    const uint32_t w = Free.W - Gap, h = Free.H - Gap;
    std::optional<TRect> strip;
    if (h >= Piece.H) strip = TRect{Free.X, Free.Y, std::min(w, Piece.W), Piece.H};
    if (w >= Piece.W && (!strip || uint64_t(Piece.W) * std::min(h, Piece.H) > uint64_t(strip->W) * strip->H))
        strip = TRect{Free.X, Free.Y, Piece.W, std::min(h, Piece.H)};
    return strip;
}

std::optional<TRect> TBin::LargestStrip(const TPiece& Piece) const {
    std::optional<TRect> largest;
    for (const TRect& f : FFree)
        if (const std::optional<TRect> strip = StripIn(f, Piece);
            strip && (!largest || uint64_t(strip->W) * strip->H > uint64_t(largest->W) * largest->H))
            largest = strip;
    return largest;
}

// Piece cut in two where Strip (at its top left) ends: Strip's part is placed at Strip on
// the page, and the rest is returned.
TPiece CutAway(TPiece& Piece, const TRect& Strip) {
    TPiece rest = Piece;
    TPackedBlock& block = Piece.Block;
    if (Strip.W < Piece.W) {
        const uint32_t width = Strip.W * Cell;
        rest.Block.PictureX += width, rest.Block.Width -= width, rest.W -= Strip.W;
        block.Width = width, Piece.W = Strip.W;
    } else {
        const uint32_t height = Strip.H * Cell;
        rest.Block.PictureY += height, rest.Block.Height -= height, rest.H -= Strip.H;
        block.Height = height, Piece.H = Strip.H;
    }
    MoveTo(Piece, {0, 0, Strip.X, Strip.Y});
    return rest;
}

// The pieces of one page placed again, in the same order, on a Page-sized bin, each where
// it fits best; with Cut, a piece that fits nowhere whole is cut into strips that fill the
// largest room left, one after another. Nullopt when they do not all fit.
std::optional<std::vector<TPiece>> PlacedAgain(const std::vector<TPiece>& Pieces, TPackedPage Page, bool Cut) {
    TBin bin(Page.Width / Cell, Page.Height / Cell);
    std::vector<TPiece> placed;
    for (TPiece piece : Pieces) {
        for (;;) {
            if (const std::optional<TFit> fit = bin.BestFit(piece.W, piece.H)) {
                bin.Place({fit->X, fit->Y, piece.W, piece.H});
                MoveTo(piece, *fit);
                placed.push_back(piece);
                break;
            }
            const std::optional<TRect> strip = Cut ? bin.LargestStrip(piece) : std::nullopt;
            if (!strip) return std::nullopt;
            bin.Place(*strip);
            TPiece rest = CutAway(piece, *strip);
            placed.push_back(piece);
            piece = rest;
        }
    }
    return placed;
}

// The page's pieces once the page is made as small as it can be: the smallest page that
// holds them, placed again on a smaller page where they all fit there, whole where they
// can be, else cut into strips.
std::vector<TPiece> ShrunkPage(std::vector<TPiece> Pieces, uint32_t MaxSide) {
    const std::vector<TPackedPage> smaller = SmallerPages(Pieces, PageHolding(Pieces), MaxSide);
    for (const TPackedPage page : smaller)
        for (const bool cut : {false, true})
            if (std::optional<std::vector<TPiece>> placed = PlacedAgain(Pieces, page, cut)) return std::move(*placed);
    return Pieces;
}

}  // namespace

TPacking PackPages(std::span<const TPictureSize> Pictures, uint32_t MaxSide) {
    CheckPageSide(MaxSide);
    std::vector<TPiece> pieces = CutPieces(Pictures, MaxSide);
    TPacking packing;
    std::vector<TPiece> placed;
    for (const std::vector<size_t>& onPage : PlaceOnPages(pieces, PlacingOrder(pieces), MaxSide)) {
        std::vector<TPiece> page;
        for (const size_t i : onPage) page.push_back(pieces[i]);
        page = ShrunkPage(std::move(page), MaxSide);
        packing.Pages.push_back(PageHolding(page));
        placed.insert(placed.end(), page.begin(), page.end());
    }
    std::stable_sort(placed.begin(), placed.end(), [](const TPiece& A, const TPiece& B) { return A.Index < B.Index; });
    packing.Blocks.resize(Pictures.size());
    for (const TPiece& piece : placed) packing.Blocks[piece.Picture].push_back(piece.Block);
    return packing;
}

}  // namespace kadrograf
