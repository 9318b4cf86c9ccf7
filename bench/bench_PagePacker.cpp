// Packing 5,000 frames of random sizes on 1024 x 1024 pages: the time, the pages used
// against the whole pages the frames' area needs (AreaPages), and the fill ratio, the
// frames' pixels over the pages' pixels.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "formats/v2/PagePacker.h"

using namespace kadrograf;

namespace {

// Sides from 1 to 300, as a sprite's frames are.
std::vector<TPictureSize> RandomFrames() {
    std::mt19937 random(5000);
    std::uniform_int_distribution<uint32_t> side(1, 300);
    std::vector<TPictureSize> frames(5000);
    for (TPictureSize& frame : frames) frame = {side(random), side(random)};
    return frames;
}

void BM_PackPages(benchmark::State& State) {
    const std::vector<TPictureSize> frames = RandomFrames();
    TPacking packing;
    for (auto _ : State) {
        packing = PackPages(frames);
        benchmark::DoNotOptimize(packing.Pages.data());
    }
    uint64_t pixels = 0, pagePixels = 0;
    for (const TPictureSize& frame : frames) pixels += uint64_t(frame.Width) * frame.Height;
    for (const TPackedPage& page : packing.Pages) pagePixels += uint64_t(page.Width) * page.Height;
    const uint64_t pageSide = MaxGamePageSide;
    State.counters["Pages"] = double(packing.Pages.size());
    State.counters["AreaPages"] = double((pixels + pageSide * pageSide - 1) / (pageSide * pageSide));
    State.counters["Fill"] = double(pixels) / double(pagePixels);
}

}  // namespace

BENCHMARK(BM_PackPages)->Unit(benchmark::kMillisecond);
