// Depth conversion of a 4096 x 4096 true-colour picture to 8 bits, against a plain copy
// of the same pixels. Goal: the conversion within 10 times the copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Bitmap.h"

using namespace kadrograf;

namespace {

constexpr int Side = 4096;

// A landscape-like picture: smooth gradients with fine noise, as scanned art has.
const TBitmap& Picture() {
    static const TBitmap picture = [] {
        TBitmap b;
        b.SetSize(Side, Side);
        uint32_t seed = 1;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = int(seed >> 28) - 8;
                const int r = std::clamp(int(128 + 100 * std::sin(x * 0.003) + n), 0, 255);
                const int g = std::clamp(y * 255 / Side + n, 0, 255);
                const int bl = std::clamp((x + y) * 255 / (2 * Side) + n, 0, 255);
                b.ScanLine(y)[x] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(bl);
            }
        return b;
    }();
    return picture;
}

// Into a picture made beforehand, as the conversion works on a copy made beforehand:
// neither side pays for faulting in fresh memory.
void BM_PlainCopy(benchmark::State& state) {
    const TBitmap& src = Picture();
    TBitmap copy = src;
    for (auto _ : state) {
        std::memcpy(copy.ScanLine(0), src.ScanLine(0), size_t(Side) * Side * sizeof(uint32_t));
        benchmark::DoNotOptimize(copy.ScanLine(0));
    }
}

void BM_ConvertTo8Bit(benchmark::State& state) {
    const TBitmap& src = Picture();
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap copy = src;
        state.ResumeTiming();
        copy.SetPixelFormat(pf8bit);
        benchmark::DoNotOptimize(copy.ScanLine(0));
    }
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertTo8Bit)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchmark::ConsoleReporter {
        double Copy = 0, Convert = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs)
                (r.benchmark_name().find("Copy") != std::string::npos ? Copy : Convert) = r.GetAdjustedRealTime();
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.Copy > 0)
        std::printf("conversion / copy = %.2f (goal: at most 10)\n", reporter.Convert / reporter.Copy);
}
