// Rendering a BAM frame and assembling a MOS, each against a plain copy of the pixels it
// puts out (the pixel rows of the BMP left in Dest). Goals: frame rendering within 10
// times its copy, MOS assembly within 6 times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "RatioReporter.h"
#include "ResourceWriter.h"
#include "formats/MOS.h"
#include "formats/RenderBAM.h"

using namespace kadrograf;

namespace {

constexpr uint8_t Background = 0;

TMemoryStream StreamOf(const rw::Bytes& Bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data(), Bytes.size());
    return stream;
}

// A 256 x 256 figure on its background, run-length coded, and a 1 x 1 frame whose hot
// spot stretches the cycle's canvas to 300 x 300.
rw::Bam FigureBam() {
    rw::Bam bam;
    bam.RleIndex = Background;
    rw::BamFrame figure{.Width = 256, .Height = 256, .CenterX = 0, .CenterY = 0};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int dx = x - 128, dy = y - 128;
            const bool inside = dx * dx / 2 + dy * dy / 4 < 100 * 60;
            figure.Pixels.push_back(inside ? uint8_t(16 + (x / 8 + y / 4) % 200) : Background);
        }
    bam.Frames = {figure, {.Width = 1, .Height = 1, .CenterX = -299, .CenterY = -299, .Pixels = {1}}};
    bam.Cycles = {{.Frames = {0, 1}}};
    return bam;
}

// A 4096 x 4096 picture of 64-pixel tiles, each with its own palette.
rw::Mos LargeMos() {
    rw::Mos mos{.Width = 4096, .Height = 4096, .BlockSize = 64};
    mos.Pixels.resize(size_t(4096) * 4096);
    for (size_t i = 0; i < mos.Pixels.size(); ++i) mos.Pixels[i] = uint8_t((i % 4096) / 3 + i / 4096 / 5);
    mos.Palettes.assign(64 * 64, rw::GreyPalette());
    for (size_t t = 0; t < mos.Palettes.size(); ++t) rw::SetColor(mos.Palettes[t], 7, uint8_t(t), 0, 0);
    return mos;
}

// A plain copy of the pixel rows of the BMP the routine left in Dest, into a new buffer
// as the routine makes a new picture.
void CopyPixelsOf(benchmark::State& State, const TMemoryStream& Result) {
    const size_t offset = Result.Memory()[10] | Result.Memory()[11] << 8;
    const std::vector<uint8_t> pixels(Result.View().begin() + long(offset), Result.View().end());
    for (auto _ : State) {
        std::vector<uint8_t> copy(pixels);
        benchmark::DoNotOptimize(copy.data());
    }
}

struct TFrameFixture {
    TMemoryStream Src = StreamOf(rw::WriteBam(FigureBam()));
    TBAMImage Image{Src, 0};
    TMemoryStream Dest;
    void Render() {
        Dest.Clear();
        RenderBAMFrame(Image, Src, Dest, 0, 0, 0, 0x00FF00);
    }
};

void BM_RenderBAMFrame(benchmark::State& state) {
    TFrameFixture f;
    for (auto _ : state) {
        f.Render();
        benchmark::DoNotOptimize(f.Dest.Memory());
    }
}

void BM_RenderBAMFrame_Copy(benchmark::State& state) {
    TFrameFixture f;
    f.Render();
    CopyPixelsOf(state, f.Dest);
}

struct TMosFixture {
    TMemoryStream Src = StreamOf(rw::WriteMos(LargeMos()));
    TMemoryStream Dest;
    void Assemble() {
        Dest.Clear();
        AssembleMOS(Src, Dest, 0);
    }
};

void BM_AssembleMOS(benchmark::State& state) {
    TMosFixture f;
    for (auto _ : state) {
        f.Assemble();
        benchmark::DoNotOptimize(f.Dest.Memory());
    }
}

void BM_AssembleMOS_Copy(benchmark::State& state) {
    TMosFixture f;
    f.Assemble();
    CopyPixelsOf(state, f.Dest);
}

}  // namespace

BENCHMARK(BM_RenderBAMFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderBAMFrame_Copy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssembleMOS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleMOS_Copy)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each measure against a copy of its output (Name_Copy), or of another's.
    struct : TRatioReporter {
        void Print(const char* Name, double Goal, const char* CopyOf = nullptr) {
            TRatioReporter::Print(Name, std::string(CopyOf ? CopyOf : Name) + "_Copy", Goal, "copy of its output");
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print("BM_RenderBAMFrame", 10);
    reporter.Print("BM_AssembleMOS", 6);
    reporter.Print("BM_DecodePvrzPage", 10);
    reporter.Print("BM_DecodePvrzPage_DxtOnly", 10, "BM_DecodePvrzPage");
    reporter.Print("BM_DecodePvrzPage_InflateOnly", 0, "BM_DecodePvrzPage");
    reporter.Print("BM_DecodePvrzPage_Libsquish", 10, "BM_DecodePvrzPage");
    reporter.Print("BM_RenderV2Cycle", 10);
}
