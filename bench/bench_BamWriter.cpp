// Writing a BAM of 100 frames of 256 x 256 (a figure moving over its transparent
// background, every frame different) into memory, against a plain copy of the frames'
// pixels, which it reads at least once, and against the fixture writer in tools/, which
// codes every frame and checks nothing. Goal: no slower than the fixture writer, for all
// that ours chooses and shares. The BAMC (libdeflate at its strongest level) is measured
// for its part; the counter "bytes" is the size written.
#include <benchmark/benchmark.h>

#include <vector>

#include "RatioReporter.h"
#include "ResourceWriter.h"
#include "formats/BamWriter.h"

using namespace kadrograf;

namespace {

constexpr uint8_t Clear = 0;
constexpr int Frames = 100;
constexpr uint32_t Side = 256;

// Frame Index: an ellipse of colour bands, moved a pixel to the right a frame.
TPngImage FigurePixels(int Index) {
    TPngImage image = MakePngImage(Side, Side, TPngLayout::Indexed);
    uint8_t* pixel = image.Pixels.data();
    for (int y = 0; y < int(Side); ++y)
        for (int x = 0; x < int(Side); ++x) {
            const int dx = x - 78 - Index, dy = y - 128;
            const bool inside = dx * dx / 2 + dy * dy / 4 < 60 * 50;
            *pixel++ = inside ? uint8_t(16 + (x / 8 + y / 4 + Index) % 200) : Clear;
        }
    return image;
}

const TPalettedSprite& Figure() {
    static const TPalettedSprite sprite = [] {
        TPalettedSprite s;
        for (int i = 0; i < 256; ++i) s.Palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        s.TransparentIndex = Clear;
        s.Cycles.emplace_back();
        for (int f = 0; f < Frames; ++f) {
            s.Frames.push_back({FigurePixels(f), 128, 200});
            s.Cycles[0].push_back(uint32_t(f));
        }
        return s;
    }();
    return sprite;
}

void BM_WriteBAM(benchmark::State& state) {
    int64_t size = 0;
    for (auto _ : state) {
        TMemoryStream out;
        WriteBAM(Figure(), out);
        benchmark::DoNotOptimize(out.Memory());
        size = out.Size();
    }
    state.counters["bytes"] = double(size);
}

void BM_WriteBAM_Copy(benchmark::State& state) {
    for (auto _ : state)
        for (const TSpritePicture& f : Figure().Frames) {
            std::vector<uint8_t> copy(f.Image.Pixels.begin(), f.Image.Pixels.end());
            benchmark::DoNotOptimize(copy.data());
        }
}

void BM_WriteBAM_FixtureWriter(benchmark::State& state) {
    rw::Bam bam;
    bam.RleIndex = Clear;
    for (const TSpritePicture& f : Figure().Frames)
        bam.Frames.push_back({.Width = uint16_t(f.Image.Width), .Height = uint16_t(f.Image.Height),
                              .CenterX = int16_t(f.CenterX), .CenterY = int16_t(f.CenterY),
                              .Pixels = {f.Image.Pixels.begin(), f.Image.Pixels.end()}});
    bam.Cycles.push_back({.Frames = std::vector<uint16_t>(Figure().Cycles[0].begin(), Figure().Cycles[0].end())});
    for (auto _ : state) benchmark::DoNotOptimize(rw::WriteBam(bam).data());
}

void BM_WriteBAMC(benchmark::State& state) {
    int64_t size = 0;
    for (auto _ : state) {
        TMemoryStream out;
        WriteBAMC(Figure(), out);
        benchmark::DoNotOptimize(out.Memory());
        size = out.Size();
    }
    state.counters["bytes"] = double(size);
}

}  // namespace

BENCHMARK(BM_WriteBAM)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBAM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBAM_FixtureWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBAMC)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print("BM_WriteBAM", "BM_WriteBAM_FixtureWriter", 1, "fixture writer");
    reporter.Print("BM_WriteBAM", "BM_WriteBAM_Copy", 0, "copy of its pixels");
    reporter.Print("BM_WriteBAMC", "BM_WriteBAM", 0);
}
