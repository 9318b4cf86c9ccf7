// Writing 1024 x 1024 texture pages of a painted picture: each format at each quality,
// against the fixture writer in tools/ (libsquish's whole-image range fit on its OpenMP
// team, zlib at level 9); eight pages one by one against the same eight in parallel; and
// the deflating of one DXT5 texture at libdeflate's levels 6, 9 and 12, the counter
// "bytes" the size each gives. Shown, not held to a goal: the writer's speed depends on
// the fit, and pages are written in batches where the parallel ratio is what counts.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "PaintedPicture.h"
#include "PvrzWriter.h"
#include "RatioReporter.h"
#include "formats/Inflate.h"
#include "formats/v2/PvrzWriter.h"
#include "platform/Parallel.h"

using namespace kadrograf;

namespace {

constexpr uint32_t Side = 1024;
constexpr int Pages = 8;

// The painted picture with soft alpha (DXT5) or alpha only on and off (DXT1): discs of
// sprites with a faded or a hard edge on empty space.
TPngImage Page(TDxt Format) {
    const std::vector<uint8_t> rgba = PaintedRgba(int(Side), [=](uint32_t x, uint32_t y) {
        const int dx = int(x % 256) - 128, dy = int(y % 256) - 128;
        const int edge = 110 * 110 - (dx * dx + dy * dy);
        return Format == TDxt::Dxt1 ? (edge > 0 ? 255 : 0) : uint8_t(std::clamp(edge / 40, 0, 255));
    });
    TPngImage page = MakePngImage(Side, Side, TPngLayout::RGBA);
    std::copy(rgba.begin(), rgba.end(), page.Pixels.begin());
    return page;
}

const TPngImage& CachedPage(TDxt Format) {
    static const TPngImage pages[2] = {Page(TDxt::Dxt1), Page(TDxt::Dxt5)};
    return pages[Format == TDxt::Dxt5];
}

// Arguments: the format (0 DXT1, 1 DXT5), the quality (0 fast, 1 best).
void BM_WritePvrzPage(benchmark::State& state) {
    const TDxt format = state.range(0) ? TDxt::Dxt5 : TDxt::Dxt1;
    const TDxtQuality quality = state.range(1) ? TDxtQuality::Best : TDxtQuality::Fast;
    const TPngImage& page = CachedPage(format);
    size_t size = 0;
    for (auto _ : state) size = WritePvrzPage(page, format, quality).size();
    state.counters["bytes"] = double(size);
}

void BM_WritePvrzPage_FixtureWriter(benchmark::State& state) {
    const TPngImage& page = CachedPage(TDxt::Dxt5);
    const rw::Pvr pvr{.Width = Side, .Height = Side, .Rgba = {page.Pixels.begin(), page.Pixels.end()}};
    size_t size = 0;
    for (auto _ : state) size = rw::WritePvrz(pvr).size();
    state.counters["bytes"] = double(size);
}

std::vector<TPngImage> EightPages() { return std::vector<TPngImage>(Pages, CachedPage(TDxt::Dxt5)); }

void BM_WritePvrzPages_OneByOne(benchmark::State& state) {
    const std::vector<TPngImage> pages = EightPages();
    for (auto _ : state)
        for (const TPngImage& page : pages) benchmark::DoNotOptimize(WritePvrzPage(page, TDxt::Dxt5, TDxtQuality::Fast));
}

void BM_WritePvrzPages_Parallel(benchmark::State& state) {
    const std::vector<TPngImage> pages = EightPages();
    for (auto _ : state) benchmark::DoNotOptimize(WritePvrzPages(pages, TDxt::Dxt5, TDxtQuality::Fast));
}

// Argument: libdeflate's level.
void BM_DeflatePage(benchmark::State& state) {
    const std::vector<uint8_t> file = WritePvrzPage(CachedPage(TDxt::Dxt5), TDxt::Dxt5, TDxtQuality::Fast);
    uint32_t inflated = 0;
    std::memcpy(&inflated, file.data(), sizeof inflated);
    std::vector<uint8_t> texture(inflated);
    InflateExactly(std::span(file).subspan(sizeof inflated), texture);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(int(state.range(0)));
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor, texture.size()));
    size_t size = 0;
    for (auto _ : state) size = libdeflate_zlib_compress(compressor, texture.data(), texture.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    state.counters["bytes"] = double(size);
}

}  // namespace

BENCHMARK(BM_WritePvrzPage)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"dxt5", "best"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePvrzPage_FixtureWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePvrzPages_OneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePvrzPages_Parallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeflatePage)->Arg(6)->Arg(9)->Arg(12)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print("BM_WritePvrzPage/dxt5:1/best:0", "BM_WritePvrzPage_FixtureWriter", 0, "fixture writer");
    reporter.Print("BM_WritePvrzPage/dxt5:1/best:1", "BM_WritePvrzPage/dxt5:1/best:0", 0);
    reporter.Print("BM_WritePvrzPage/dxt5:0/best:1", "BM_WritePvrzPage/dxt5:0/best:0", 0);
    reporter.Print("BM_WritePvrzPages_Parallel/real_time", "BM_WritePvrzPages_OneByOne/real_time", 0,
                   "one by one on " + std::to_string(UsableCores()) + " cores");
}
