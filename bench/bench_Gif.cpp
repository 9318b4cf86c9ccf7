// CompressIndices against giflib's encoder (EGifPutLine) on the same 640 x 480 8-bit
// pictures: sprite-like, noisy and flat. Goal: ours takes no longer than giflib on each.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gif/Lzw.h"

using namespace kadrograf;

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

enum TPictureKind { pkSprite, pkNoisy, pkFlat };
const char* const KindName[] = {"sprite", "noisy", "flat"};

// Top-down rows of indexes.
std::vector<uint8_t> MakePicture(TPictureKind Kind) {
    std::vector<uint8_t> p(size_t(Width) * Height, 0);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    if (Kind == pkNoisy)
        for (uint8_t& v : p) v = uint8_t(next() >> 24);
    if (Kind == pkFlat) std::fill(p.begin(), p.end(), 42);
    if (Kind == pkSprite) {
        // A dozen shaded figures with dark outlines on a plain background, as a game
        // animation frame on its canvas looks.
        for (int s = 0; s < 12; ++s) {
            const int cx = int(next() % Width), cy = int(next() % Height);
            const int rx = 20 + int(next() % 60), ry = 30 + int(next() % 80);
            for (int y = std::max(cy - ry, 0); y < std::min(cy + ry, Height); ++y)
                for (int x = std::max(cx - rx, 0); x < std::min(cx + rx, Width); ++x) {
                    const double dx = double(x - cx) / rx, dy = double(y - cy) / ry, d = dx * dx + dy * dy;
                    if (d > 1.0) continue;
                    const int shade = d > 0.85 ? 0 : int((1.0 - d) * 12) + ((x ^ y) & 1);
                    p[size_t(y) * Width + size_t(x)] = uint8_t(16 + s * 16 + shade);
                }
        }
    }
    return p;
}

struct TPicture {
    std::vector<uint8_t> TopDown;  // for giflib, one row after the other
    std::vector<uint8_t> BmpRows;  // for us, bottom-up as in a BMP (640 bytes need no padding)
};

const TPicture& Picture(TPictureKind Kind) {
    static const std::map<TPictureKind, TPicture> pictures = [] {
        std::map<TPictureKind, TPicture> out;
        for (TPictureKind k : {pkSprite, pkNoisy, pkFlat}) {
            TPicture& p = out[k];
            p.TopDown = MakePicture(k);
            p.BmpRows.resize(p.TopDown.size());
            for (int y = 0; y < Height; ++y)
                std::copy_n(p.TopDown.begin() + long(y) * Width, Width, p.BmpRows.begin() + long(Height - 1 - y) * Width);
        }
        return out;
    }();
    return pictures.at(Kind);
}

void BM_Ours(benchmark::State& state) {
    const TPicture& picture = Picture(TPictureKind(state.range(0)));
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream dest;
        CompressIndices(dest, {Width, Height, 8}, false, {}, picture.BmpRows.data());
        bytes = dest.Size();
        benchmark::DoNotOptimize(dest.Memory());
    }
    state.counters["bytes"] = double(bytes);
}

int AppendToVector(GifFileType* Gif, const GifByteType* Data, int Count) {
    auto* out = static_cast<std::vector<uint8_t>*>(Gif->UserData);
    out->insert(out->end(), Data, Data + Count);
    return Count;
}

// The file giflib writes holds, besides the image data, a 6-byte header, a 7-byte
// screen descriptor, a 768-byte table, separator and descriptor (10) and the trailer.
constexpr int64_t GiflibFraming = 6 + 7 + 768 + 10 + 1;

void BM_Giflib(benchmark::State& state) {
    TPicture picture = Picture(TPictureKind(state.range(0)));  // EGifPutLine masks lines in place
    std::vector<GifColorType> colors(256);
    int64_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, AppendToVector, &error);
        ColorMapObject* map = GifMakeMapObject(256, colors.data());
        bool ok = gif && EGifPutScreenDesc(gif, Width, Height, 8, 0, map) == GIF_OK &&
                  EGifPutImageDesc(gif, 0, 0, Width, Height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < Height; ++y) ok = EGifPutLine(gif, picture.TopDown.data() + long(y) * Width, Width) == GIF_OK;
        GifFreeMapObject(map);
        if (EGifCloseFile(gif, &error) != GIF_OK || !ok) state.SkipWithError("giflib failed");
        bytes = int64_t(out.size()) - GiflibFraming;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(bytes);
}

}  // namespace

BENCHMARK(BM_Ours)->DenseRange(pkSprite, pkFlat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Giflib)->DenseRange(pkSprite, pkFlat)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct TRatios : benchmark::ConsoleReporter {
        struct TResult {
            double Time = 0;
            double Bytes = 0;
        };
        std::map<std::string, TResult> Ours, Peer;  // by picture argument
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                if (r.run_type != Run::RT_Iteration) continue;
                const std::string name = r.benchmark_name();
                const std::string arg = name.substr(name.find('/') + 1);
                TResult& result = (name.rfind("BM_Ours", 0) == 0 ? Ours : Peer)[arg];
                result.Time = r.GetAdjustedRealTime();
                const auto bytes = r.counters.find("bytes");
                if (bytes != r.counters.end()) result.Bytes = bytes->second;
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int k = pkSprite; k <= pkFlat; ++k) {
        const std::string arg = std::to_string(k);
        if (!reporter.Ours.count(arg) || !reporter.Peer.count(arg)) continue;
        const auto& ours = reporter.Ours[arg];
        const auto& peer = reporter.Peer[arg];
        std::printf("%-6s ours / giflib time = %.2f (goal: at most 1.00); image data: ours %.0f bytes, giflib %.0f bytes\n",
                    KindName[k], ours.Time / peer.Time, ours.Bytes, peer.Bytes);
    }
}
