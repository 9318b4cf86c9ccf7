/*
 * Add files every colour under the top five bits of its channels, keeping sums of the full
 * eight-bit values. MedianCut starts with one box around the occupied cells and halves one box at
 * a time until the palette is full or no box spans two cells, then averages the sums in each box.
 * It leaves the histogram unchanged, so more colours may be added after it.
 */
#include "export/Quantize.h"

#include <algorithm>
#include <array>

namespace kadrograf {

namespace {

constexpr int Side = 32;

int CellOf(int R, int G, int B) { return (R * Side + G) * Side + B; }

// A box of cells: its bounds per channel (inclusive) and the cells' colour count.
struct TBox {
    std::array<int, 3> Low{0, 0, 0};
    std::array<int, 3> High{Side - 1, Side - 1, Side - 1};
    uint64_t Count = 0;
};

}  // namespace

TColorHistogram::TColorHistogram() : FCells(Side * Side * Side) {}

void TColorHistogram::Add(uint32_t Color) {
    const uint32_t r = (Color >> 16) & 0xFF, g = (Color >> 8) & 0xFF, b = Color & 0xFF;
    // Colour 0x00FF8000 has channels 255, 128 and 0, so cell (31, 16, 0), at index 32256.
    TCell& cell = FCells[size_t(CellOf(int(r >> 3), int(g >> 3), int(b >> 3)))];
    ++cell.Count;
    cell.Red += r;
    cell.Green += g;
    cell.Blue += b;
}

std::vector<TRGBQuad> TColorHistogram::MedianCut(int MaxColors) const {
    const auto forEach = [this](const TBox& Box, auto&& Visit) {
        for (int r = Box.Low[0]; r <= Box.High[0]; ++r)
            for (int g = Box.Low[1]; g <= Box.High[1]; ++g)
                for (int b = Box.Low[2]; b <= Box.High[2]; ++b) Visit(std::array<int, 3>{r, g, b}, FCells[size_t(CellOf(r, g, b))]);
    };
    // Shrinks a box to the cells that hold colours and counts them.
    const auto shrink = [&](TBox& Box) {
        // The bounds start inside out so that the first occupied cell sets both ends.
        TBox tight{{Side, Side, Side}, {-1, -1, -1}, 0};
        forEach(Box, [&](const std::array<int, 3>& At, const TCell& Cell) {
            if (Cell.Count == 0) return;
            tight.Count += Cell.Count;
            for (int k = 0; k < 3; ++k) {
                tight.Low[k] = std::min(tight.Low[k], At[k]);
                tight.High[k] = std::max(tight.High[k], At[k]);
            }
        });
        Box = tight;
    };

    std::vector<TBox> boxes(1);
    shrink(boxes[0]);
    if (boxes[0].Count == 0) return {};
    while (int(boxes.size()) < MaxColors) {
        // The box of most colours times its longest side; one cell cannot be split.
        TBox* widest = nullptr;
        uint64_t best = 0;
        int axis = 0;
        for (TBox& box : boxes)
            for (int k = 0; k < 3; ++k) {
                // A box of 10 colours over cells 4 to 9 scores 50. Ties keep the earlier box and
                // channel.
                const uint64_t score = box.Count * uint64_t(box.High[k] - box.Low[k]);
                if (score > best) best = score, widest = &box, axis = k;
            }
        if (!widest) break;
        // Split at the median of the box's colours along that axis.
        std::vector<uint64_t> slices(Side, 0);
        forEach(*widest, [&](const std::array<int, 3>& At, const TCell& Cell) { slices[size_t(At[axis])] += Cell.Count; });
        uint64_t seen = 0;
        // With 5, 1 and 4 colours in slices 10 to 12, the cut stays at 10, which already holds
        // half. Stopping before High leaves both halves an occupied end slice, as the bounds are
        // tight.
        int cut = widest->Low[axis];
        while (cut < widest->High[axis] - 1 && (seen + slices[size_t(cut)]) * 2 < widest->Count) seen += slices[size_t(cut++)];
        TBox upper = *widest;
        widest->High[axis] = cut;
        upper.Low[axis] = cut + 1;
        shrink(*widest);
        shrink(upper);
        // This comes last because growing the vector can invalidate widest.
        boxes.push_back(upper);
    }

    std::vector<TRGBQuad> palette;
    for (const TBox& box : boxes) {
        uint64_t n = 0, r = 0, g = 0, b = 0;
        forEach(box, [&](const std::array<int, 3>&, const TCell& Cell) {
            n += Cell.Count, r += Cell.Red, g += Cell.Green, b += Cell.Blue;
        });
        // Adding n / 2 rounds to nearest; n is above zero because no box is empty.
        palette.push_back({uint8_t((b + n / 2) / n), uint8_t((g + n / 2) / n), uint8_t((r + n / 2) / n), 0});
    }
    return palette;
}

}  // namespace kadrograf
