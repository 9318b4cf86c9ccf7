// Decoding a 1024 x 1024 DXT5 texture page, against a plain copy of the 4 MiB of RGBA
// pixels it puts out. Goal: within 10 times the copy. Shown: the whole page (inflating,
// then DXT decoding), each of the two alone, and libsquish's decoding of the same blocks,
// the library our decoder is measured against.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PvrzWriter.h"
#include "formats/Inflate.h"
#include "formats/v2/Pvrz.h"

using namespace kadrograf;

namespace {

constexpr uint32_t Side = 1024;

// Sprites as a page holds them: smooth shaded shapes with soft alpha edges, fine noise,
// and empty (fully transparent) space between them.
const rw::Bytes& Page() {
    static const rw::Bytes page = [] {
        rw::Pvr pvr{.Width = Side, .Height = Side, .Format = rw::Dxt::Dxt5};
        pvr.Rgba.resize(size_t(Side) * Side * 4);
        uint32_t seed = 1;
        for (uint32_t y = 0; y < Side; ++y)
            for (uint32_t x = 0; x < Side; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = int(seed >> 29) - 4;
                const double dx = double(x % 256) - 128, dy = double(y % 256) - 128;
                const double edge = 110 - std::sqrt(dx * dx + dy * dy);
                uint8_t* p = &pvr.Rgba[(size_t(y) * Side + x) * 4];
                p[0] = uint8_t(std::clamp(int(128 + 100 * std::sin(x * 0.02)) + n, 0, 255));
                p[1] = uint8_t(std::clamp(int(y / 4) + n, 0, 255));
                p[2] = uint8_t(std::clamp(int((x + y) / 8) + n, 0, 255));
                p[3] = uint8_t(std::clamp(int(edge * 16), 0, 255));
            }
        return rw::WritePvrz(pvr);
    }();
    return page;
}

std::vector<uint8_t> Texture();

void BM_DecodePvrzPage(benchmark::State& state) {
    const rw::Bytes& page = Page();
    for (auto _ : state) {
        TTexturePage decoded = ReadPvrz(page);
        benchmark::DoNotOptimize(decoded.Pixels.data());
    }
}

// DXT decoding of the inflated texture alone.
void BM_DecodePvrzPage_DxtOnly(benchmark::State& state) {
    const std::vector<uint8_t> texture = Texture();
    for (auto _ : state) {
        TTexturePage decoded = DecodePvr(texture);
        benchmark::DoNotOptimize(decoded.Pixels.data());
    }
}

// The texture's blocks, inflated.
std::vector<uint8_t> Texture() {
    const rw::Bytes& page = Page();
    std::vector<uint8_t> texture(page[0] | page[1] << 8 | page[2] << 16 | page[3] << 24);
    InflateExactly(std::span(page).subspan(4), texture);
    return texture;
}

void BM_DecodePvrzPage_InflateOnly(benchmark::State& state) {
    const rw::Bytes& page = Page();
    const size_t size = page[0] | page[1] << 8 | page[2] << 16 | page[3] << 24;
    for (auto _ : state) {
        std::vector<uint8_t, TUninitializedAllocator<uint8_t>> texture(size);
        InflateExactly(std::span(page).subspan(4), texture);
        benchmark::DoNotOptimize(texture.data());
    }
}

void BM_DecodePvrzPage_Libsquish(benchmark::State& state) {
    const std::vector<uint8_t> texture = Texture();
    const uint8_t* blocks = texture.data() + sizeof(TPvrHeader);
    for (auto _ : state) {
        std::vector<uint8_t> pixels(size_t(Side) * Side * 4);
        squish::DecompressImage(pixels.data(), Side, Side, blocks, squish::kDxt5);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// A plain copy of the decoded pixels into a new buffer, as decoding makes a new page.
void BM_DecodePvrzPage_Copy(benchmark::State& state) {
    const TTexturePage decoded = ReadPvrz(Page());
    const std::vector<uint8_t> pixels(decoded.Pixels.begin(), decoded.Pixels.end());
    for (auto _ : state) {
        std::vector<uint8_t> copy(pixels);
        benchmark::DoNotOptimize(copy.data());
    }
}

}  // namespace

BENCHMARK(BM_DecodePvrzPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePvrzPage_DxtOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePvrzPage_InflateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePvrzPage_Libsquish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePvrzPage_Copy)->Unit(benchmark::kMillisecond);
