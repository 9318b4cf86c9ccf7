// The builder's quantiser against pngquant and ImageMagick (Debian's pngquant and
// imagemagick, run as processes), each reducing a true-colour picture to 255 colours
// without dithering: the demo landscape (680 x 500) and the painted test picture
// (1024 x 1024).
// - Colour error: the counter "psnr" (dB) of each result against the source, the peers'
//   files read back by Pillow. Goal: ours at least pngquant's, and ImageMagick's + 1 dB.
// - Time: ours is palette, mapping and the indexed PNG written; a peer's is its whole
//   process (reading the PNG too). Goal: no slower than pngquant.
// The GIF export's median cut, mapped the same way, is measured for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "DemoLandscape.h"
#include "PaintedPicture.h"
#include "colour/ColourError.h"
#include "colour/Quantize.h"
#include "export/PngWriting.h"

using namespace kadrograf;
namespace fs = std::filesystem;

namespace {

constexpr int Colours = 255;

struct TSource {
    TPngImage Picture;
    fs::path Png;  // the picture as the peers read it

    TSource(const char* Name, uint32_t Width, uint32_t Height, const std::vector<uint8_t>& Rgb)
        : Picture(MakePngImage(Width, Height, TPngLayout::RGB)), Png(fs::path(BenchFolder()) / Name) {
        std::copy(Rgb.begin(), Rgb.end(), Picture.Pixels.begin());
        SavePng(Picture, Png.string());
    }
};

// Argument 0 the landscape, 1 the painted picture.
const TSource& Source(int64_t Which) {
    static const TSource landscape("landscape.png", LandscapeWidth, LandscapeHeight, LandscapeRgb());
    static const TSource painted("painted.png", 1024, 1024, PaintedRgb(1024));
    return Which == 0 ? landscape : painted;
}

void Measure(benchmark::State& State, const TPngImage& Source, const TPngImage& Result) {
    const TColourError error = MeasureColourError(Source, Result);
    State.counters["psnr"] = error.Psnr;
    State.counters["mean_distance"] = error.MeanDistance;
}

void BM_Ours(benchmark::State& State) {
    const TSource& source = Source(State.range(0));
    const std::string out = BenchFolder() + "/ours.png";
    TPngImage mapped;
    for (auto _ : State) {
        TColourSet set;
        set.Add(source.Picture);
        mapped = MapToPalette(source.Picture, {.Palette = set.Palette(Colours)});
        SavePng(mapped, out);
    }
    Measure(State, source.Picture, mapped);
}

void BM_GifMedianCut(benchmark::State& State) {
    const TSource& source = Source(State.range(0));
    TPngImage mapped;
    for (auto _ : State) {
        TColorHistogram histogram;
        for (size_t i = 0; i < size_t(source.Picture.Width) * source.Picture.Height; ++i)
            histogram.Add(RgbKey(PixelAt(source.Picture, i)));
        mapped = MapToPalette(source.Picture, {.Palette = histogram.MedianCut(Colours)});
    }
    Measure(State, source.Picture, mapped);
}

// The picture File holds as RGB, read by Pillow; empty when that fails.
TPngImage ReadByPillow(const fs::path& File, uint32_t Width, uint32_t Height) {
    const std::string command = "/usr/bin/python3 -c 'import sys; from PIL import Image; "
                                "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' " +
                                File.string();
    TPngImage picture = MakePngImage(Width, Height, TPngLayout::RGB);
    FILE* pipe = ::popen(command.c_str(), "r");
    const bool read = pipe && std::fread(picture.Pixels.data(), 1, picture.Pixels.size(), pipe) == picture.Pixels.size();
    if ((pipe && ::pclose(pipe) != 0) || !read) return {};
    return picture;
}

// Runs Command (which writes Out from the source's PNG) as a timed process.
void RunPeer(benchmark::State& State, const std::string& Command, const fs::path& Out) {
    const TSource& source = Source(State.range(0));
    for (auto _ : State) {
        fs::remove(Out);
        const auto start = std::chrono::steady_clock::now();
        if (std::system(Command.c_str()) != 0) State.SkipWithError(("failed: " + Command).c_str());
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const TPngImage result = ReadByPillow(Out, source.Picture.Width, source.Picture.Height);
    if (result.Empty()) State.SkipWithError("Pillow cannot read the peer's file");
    else Measure(State, source.Picture, result);
}

void BM_Pngquant(benchmark::State& State) {
    const fs::path out = fs::path(BenchFolder()) / "pngquant.png";
    RunPeer(State,
            "pngquant --nofs --force --output " + out.string() + " " + std::to_string(Colours) + " " +
                Source(State.range(0)).Png.string(),
            out);
}

// ImageMagick's own convert, not a stand-in of that name earlier on the path.
void BM_ImageMagick(benchmark::State& State) {
    const fs::path out = fs::path(BenchFolder()) / "imagemagick.png";
    RunPeer(State,
            "/usr/bin/convert " + Source(State.range(0)).Png.string() + " +dither -colors " + std::to_string(Colours) +
                " " + out.string(),
            out);
}

}  // namespace

BENCHMARK(BM_Ours)->ArgName("picture")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifMedianCut)->ArgName("picture")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pngquant)->ArgName("picture")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ImageMagick)->ArgName("picture")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct TQuality : benchmark::ConsoleReporter {
        struct TResult {
            double Time = 0;  // wall-clock, ms
            double Psnr = 0;
        };
        std::map<std::string, TResult> Results;
        void ReportRuns(const std::vector<Run>& Runs) override {
            ConsoleReporter::ReportRuns(Runs);
            for (const Run& r : Runs) {
                const auto psnr = r.counters.find("psnr");
                if (!r.error_occurred && psnr != r.counters.end())
                    Results[r.benchmark_name().substr(0, r.benchmark_name().find("/iterations"))] = {
                        r.GetAdjustedRealTime(), double(psnr->second)};
            }
        }
        void Print(const std::string& Picture, const char* Peer, double PsnrGoal, bool TimeGoal) {
            const std::string ours = "BM_Ours/picture:" + Picture, peer = std::string(Peer) + "/picture:" + Picture;
            if (!Results.count(ours) || !Results.count(peer)) return;
            const TResult o = Results[ours], p = Results[peer];
            std::printf("picture %s, ours against %s: %+.2f dB (goal: at least %+.0f), time %.2f%s\n", Picture.c_str(),
                        Peer, o.Psnr - p.Psnr, PsnrGoal, o.Time / p.Time, TimeGoal ? " (goal: at most 1)" : "");
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* picture : {"0", "1"}) {
        reporter.Print(picture, "BM_Pngquant", 0, true);
        reporter.Print(picture, "BM_ImageMagick", 1, false);
    }
}
