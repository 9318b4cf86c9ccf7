// Rendering every frame of a 46-frame second-generation cycle drawn from 6 pages, with
// the pages cached, against a plain copy of the canvases it puts out. Goal: within 10
// times the copy.
#include <benchmark/benchmark.h>

#include <vector>

#include "PvrzWriter.h"
#include "V2Writer.h"
#include "formats/v2/ImagesV2.h"

using namespace kadrograf;

namespace {

constexpr uint32_t PageSide = 512;
constexpr int Frames = 46;

rw::Bytes PageBytes(uint32_t Number) {
    rw::Pvr pvr{.Width = PageSide, .Height = PageSide};
    pvr.Rgba.resize(size_t(PageSide) * PageSide * 4);
    for (size_t i = 0; i < pvr.Rgba.size(); ++i) pvr.Rgba[i] = uint8_t(i * 7 + Number * 31 + (i >> 11));
    return rw::WritePvrz(pvr);
}

// 46 frames of about 200 x 180, each three blocks on two of the six pages, hot spots
// wandering as a walk's do.
struct TCycle {
    std::vector<rw::Bytes> Pages;
    TBAMV2 Bam;
    TCycle() {
        for (uint32_t p = 0; p < 6; ++p) Pages.push_back(PageBytes(p));
        rw::BamV2 bam;
        for (int f = 0; f < Frames; ++f) {
            const auto page = uint32_t(f % 6), other = uint32_t((f + 1) % 6);
            const auto x = uint32_t((f * 37) % 300), y = uint32_t((f * 53) % 320);
            bam.Frames.push_back({.Width = 200, .Height = 180, .CenterX = int16_t(100 + f % 5), .CenterY = int16_t(170 - f % 7),
                                  .Blocks = {{.Page = page, .SourceX = x, .SourceY = y, .Width = 120, .Height = 180},
                                             {.Page = other, .SourceX = y, .SourceY = x, .Width = 80, .Height = 100, .TargetX = 120},
                                             {.Page = other, .SourceX = 10, .SourceY = 10, .Width = 80, .Height = 80,
                                              .TargetX = 120, .TargetY = 100}}});
        }
        bam.Cycles.push_back({.FirstFrame = 0, .FrameCount = Frames});
        const rw::Bytes bytes = rw::WriteBamV2(bam);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), bytes.size());
        Bam = ReadBAMV2(stream, 0);
    }
    TPageCache Cache() const {
        return TPageCache([this](uint32_t n) { return std::vector<uint8_t>(Pages[n].begin(), Pages[n].end()); });
    }
};

const TCycle& Cycle() {
    static const TCycle cycle;
    return cycle;
}

void BM_RenderV2Cycle(benchmark::State& State) {
    TPageCache pages = Cycle().Cache();
    for (int f = 0; f < Frames; ++f) RenderBAMV2Frame(Cycle().Bam, pages, f, 0);  // pages decoded once, before
    for (auto _ : State)
        for (int f = 0; f < Frames; ++f) benchmark::DoNotOptimize(RenderBAMV2Frame(Cycle().Bam, pages, f, 0));
}

void BM_RenderV2Cycle_Copy(benchmark::State& State) {
    TPageCache pages = Cycle().Cache();
    std::vector<std::vector<uint32_t>> canvases;
    for (int f = 0; f < Frames; ++f) {
        const TBitmap canvas = RenderBAMV2Frame(Cycle().Bam, pages, f, 0);
        canvases.emplace_back(canvas.ScanLine(0), canvas.ScanLine(0) + size_t(canvas.Width()) * canvas.Height());
    }
    for (auto _ : State)
        for (const auto& canvas : canvases) {
            std::vector<uint32_t> copy(canvas);
            benchmark::DoNotOptimize(copy.data());
        }
}

}  // namespace

BENCHMARK(BM_RenderV2Cycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderV2Cycle_Copy)->Unit(benchmark::kMillisecond);
