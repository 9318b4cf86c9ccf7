// The lossless exports against Pillow (Debian's python3-pil, run by /usr/bin/python3 and
// timed inside Python on the same pixels):
// - PNG of a 4096 x 4096 MOS-like picture (64-pixel tiles, each reduced to a palette of
//   its own) against Pillow's PNG save of the assembled pixels. Goal: no slower, and a
//   file no more than 5% larger.
// - APNG of a 100-frame cycle on a 256 x 256 canvas against Pillow's APNG save of the
//   same frames (palette indexes, palette and transparent index as ours). Goal: at least
//   5 times faster.
// Ours are timed twice: the whole export from the resource's bytes, and (for the MOS)
// the PNG writing alone, which is what Pillow's save does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "ResourceWriter.h"
#include "export/PngExports.h"
#include "formats/PngImage.h"
#include "export/PngWriting.h"
#include "formats/MOS.h"
#include "formats/RenderBAM.h"

using namespace kadrograf;
namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
    static const fs::path folder = BenchFolder();
    return folder;
}

TMemoryStream StreamOf(const rw::Bytes& Bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data(), Bytes.size());
    stream.SetPosition(0);
    return stream;
}

// ---- pictures ----

double Hash(int X, int Y) {
    uint32_t h = uint32_t(X) * 374761393u + uint32_t(Y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h ^ (h >> 16)) / 4294967296.0;
}

// Smooth value noise summed over octaves, in [0, 1).
double Fbm(double X, double Y, int Octaves) {
    double sum = 0, amplitude = 0.5;
    for (int i = 0; i < Octaves; ++i, X *= 2, Y *= 2, amplitude /= 2) {
        const int x0 = int(std::floor(X)), y0 = int(std::floor(Y));
        const double fx = X - x0, fy = Y - y0, sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double top = Hash(x0, y0) + (Hash(x0 + 1, y0) - Hash(x0, y0)) * sx;
        const double bottom = Hash(x0, y0 + 1) + (Hash(x0 + 1, y0 + 1) - Hash(x0, y0 + 1)) * sx;
        sum += amplitude * (top + (bottom - top) * sy);
    }
    return sum;
}

// An area map as the game's MOS pictures hold one: grass, earth and stone with a painted
// texture and some grain, each 64-pixel tile reduced to a palette of its own (levels of
// each channel between the tile's extremes, 6 x 7 x 6 colours at most).
rw::Mos AreaMos() {
    constexpr int Side = 4096, Block = 64, Tiles = Side / Block;
    rw::Mos mos{.Width = Side, .Height = Side, .BlockSize = Block};
    mos.Pixels.resize(size_t(Side) * Side);
    mos.Palettes.assign(size_t(Tiles) * Tiles, rw::GreyPalette());
    std::vector<double> rgb(size_t(Block) * Block * 3);
    for (int ty = 0; ty < Tiles; ++ty)
        for (int tx = 0; tx < Tiles; ++tx) {
            double lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            for (int y = 0; y < Block; ++y)
                for (int x = 0; x < Block; ++x) {
                    const int px = tx * Block + x, py = ty * Block + y;
                    const double ground = Fbm(px / 700.0, py / 700.0, 3), texture = Fbm(px / 23.0, py / 23.0, 4);
                    const double grain = (Hash(px, py) - 0.5) * 8, shade = 0.6 + 0.8 * texture;
                    const double base[3][3] = {{70, 110, 40}, {120, 95, 60}, {128, 124, 118}};
                    const double* c = base[ground < 0.45 ? 0 : ground < 0.55 ? 1 : 2];
                    for (int k = 0; k < 3; ++k) {
                        double& v = rgb[size_t(y * Block + x) * 3 + size_t(k)];
                        v = std::clamp(c[k] * shade + grain, 0.0, 255.0);
                        lo[k] = std::min(lo[k], v);
                        hi[k] = std::max(hi[k], v);
                    }
                }
            const int levels[3] = {6, 7, 6};
            rw::Palette& pal = mos.Palettes[size_t(ty * Tiles + tx)];
            auto level = [&](int k, double v) {
                return hi[k] == lo[k] ? 0 : int(std::lround((v - lo[k]) * (levels[k] - 1) / (hi[k] - lo[k])));
            };
            auto value = [&](int k, int l) {
                return uint8_t(hi[k] == lo[k] ? lo[k] : lo[k] + l * (hi[k] - lo[k]) / (levels[k] - 1));
            };
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 6; ++b) rw::SetColor(pal, uint8_t((r * 7 + g) * 6 + b), value(0, r), value(1, g), value(2, b));
            for (int y = 0; y < Block; ++y)
                for (int x = 0; x < Block; ++x) {
                    const double* v = &rgb[size_t(y * Block + x) * 3];
                    mos.Pixels[size_t(ty * Block + y) * Side + size_t(tx * Block + x)] =
                        uint8_t((level(0, v[0]) * 7 + level(1, v[1])) * 6 + level(2, v[2]));
                }
        }
    return mos;
}

// A walking figure on its 256 x 256 canvas, 100 frames: a shaded body that bobs, a head,
// and two legs and two arms that swing, with dark outlines, on the background index 0.
rw::Bam WalkBam() {
    constexpr int Side = 256;
    rw::Bam bam;
    for (int i = 1; i < 256; ++i) rw::SetColor(bam.Pal, uint8_t(i), uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3));
    for (int f = 0; f < 100; ++f) {
        const double phase = f * 2 * std::numbers::pi / 20, bob = 4 * std::sin(2 * phase);
        rw::BamFrame frame{.Width = Side, .Height = Side};
        frame.Pixels.assign(size_t(Side) * Side, 0);
        auto blob = [&](double Cx, double Cy, double Rx, double Ry, int Ramp) {
            for (int y = std::max(0, int(Cy - Ry)); y <= std::min(Side - 1, int(Cy + Ry)); ++y)
                for (int x = std::max(0, int(Cx - Rx)); x <= std::min(Side - 1, int(Cx + Rx)); ++x) {
                    const double dx = (x - Cx) / Rx, dy = (y - Cy) / Ry, d = dx * dx + dy * dy;
                    if (d > 1) continue;
                    frame.Pixels[size_t(y * Side + x)] =
                        uint8_t(d > 0.8 ? 1 : Ramp + int((1 - d) * 14) + ((x + y + f) / 3 & 1));
                }
        };
        auto limb = [&](double Hx, double Hy, double Angle, double Length, int Ramp) {
            for (double t = 0; t <= 1; t += 0.05)
                blob(Hx + std::sin(Angle) * Length * t, Hy + std::cos(Angle) * Length * t, 9, 9, Ramp);
        };
        limb(118, 150 + bob, 0.5 * std::sin(phase), 80, 40);
        limb(138, 150 + bob, -0.5 * std::sin(phase), 80, 60);
        limb(100, 75 + bob, -0.6 * std::sin(phase), 60, 80);
        limb(156, 75 + bob, 0.6 * std::sin(phase), 60, 100);
        blob(128, 110 + bob, 34, 50, 120);
        blob(128, 45 + bob, 20, 22, 140);
        bam.Frames.push_back(frame);
    }
    bam.Cycles.push_back({});
    for (uint16_t f = 0; f < 100; ++f) bam.Cycles[0].Frames.push_back(f);
    return bam;
}

// ---- Pillow ----

struct TPillowRun {
    double Seconds = 0;     // wall-clock, the median of the script's saves
    double CpuSeconds = 0;  // processor time of the same save
    double Bytes = 0;       // of the file written
};

// Runs Script with Arguments; it prints "SECONDS CPU-SECONDS BYTES".
TPillowRun RunPillow(const char* Script, const std::string& Arguments) {
    const std::string command = std::string("/usr/bin/python3 -c '") + Script + "' " + Arguments;
    FILE* pipe = ::popen(command.c_str(), "r");
    TPillowRun run;
    if (!pipe || std::fscanf(pipe, "%lf %lf %lf", &run.Seconds, &run.CpuSeconds, &run.Bytes) != 3) run.Seconds = 0;
    if (pipe && ::pclose(pipe) != 0) run.Seconds = 0;
    return run;
}

// Pillow's PNG save of raw RGB rows, at its defaults; the median of 3.
const char* const PillowPng = R"PY(
import sys, os, time
from PIL import Image
raw, w, h, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
im = Image.frombytes("RGB", (w, h), open(raw, "rb").read())
times = []
for i in range(3):
    t, c = time.perf_counter(), time.process_time()
    im.save(out, "PNG")
    times.append((time.perf_counter() - t, time.process_time() - c))
print(*sorted(times)[1], os.path.getsize(out))
)PY";

// Pillow's APNG save of raw index frames with their palette and transparent index, the
// delays and looping of ours; the median of 9.
const char* const PillowApng = R"PY(
import sys, os, time
from PIL import Image
raw, pal, w, h, n, transparent, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), sys.argv[7]
data, palette = open(raw, "rb").read(), open(pal, "rb").read()
frames = []
for i in range(n):
    im = Image.frombytes("P", (w, h), data[i * w * h:(i + 1) * w * h])
    im.putpalette(palette)
    frames.append(im)
times = []
for i in range(9):
    t, c = time.perf_counter(), time.process_time()
    frames[0].save(out, "PNG", save_all=True, append_images=frames[1:], duration=1000 / 15, loop=0, transparency=transparent)
    times.append((time.perf_counter() - t, time.process_time() - c))
print(*sorted(times)[4], os.path.getsize(out))
)PY";

void WriteFile(const fs::path& File, const void* Data, size_t Size) {
    std::ofstream(File, std::ios::binary).write(static_cast<const char*>(Data), std::streamsize(Size));
}

// ---- fixtures ----

struct TMosFixture {
    rw::Bytes Bytes = rw::WriteMos(AreaMos());
    TMemoryStream Source = StreamOf(Bytes);
    TPngImage Picture = [this] {
        TMemoryStream assembled;
        AssembleMOS(Source, assembled, 0);
        return PngImageOfBmp(assembled);
    }();
};
const TMosFixture& Mos() {
    static const TMosFixture fixture;
    return fixture;
}

struct TBamFixture {
    rw::Bytes Bytes = rw::WriteBam(WalkBam());
    TMemoryStream Source = StreamOf(Bytes);
    TBAMImage Image{Source, 0};
};
TBamFixture& Bam() {
    static TBamFixture fixture;
    return fixture;
}

// ---- benchmarks ----

// Each export writes a new file, as Pillow's save does: replacing one would add the
// atomic writer's flush to disk, which a new file does not need.
void Fresh(benchmark::State& State, const fs::path& File) {
    State.PauseTiming();
    fs::remove(File);
    State.ResumeTiming();
}

void BM_MosPng_Export(benchmark::State& state) {
    TMemoryStream source = StreamOf(Mos().Bytes);
    TMOSPicture mos(source, 0);
    const fs::path file = Folder() / "mos-export.png";
    for (auto _ : state) {
        Fresh(state, file);
        ExportMOSPNG(mos, file.string());
    }
    state.counters["bytes"] = double(fs::file_size(file));
}

void BM_MosPng_Write(benchmark::State& state) {
    const fs::path file = Folder() / "mos-write.png";
    // As ExportMOSPNG writes a picture of more than 256 colours.
    for (auto _ : state) {
        Fresh(state, file);
        if (PalettisedIfFewColours(Mos().Picture)) state.SkipWithError("the picture has few colours");
        SavePng(Mos().Picture, file.string(), {.Filter = TPngFilter::None});
    }
    state.counters["bytes"] = double(fs::file_size(file));
}

void BM_MosPng_Pillow(benchmark::State& state) {
    const TPngImage& picture = Mos().Picture;
    const fs::path raw = Folder() / "mos.rgb";
    WriteFile(raw, picture.Pixels.data(), picture.Pixels.size());
    TPillowRun run;
    for (auto _ : state) {
        run = RunPillow(PillowPng, raw.string() + " " + std::to_string(picture.Width) + " " +
                                       std::to_string(picture.Height) + " " + (Folder() / "mos-pillow.png").string());
        if (run.Seconds <= 0) state.SkipWithError("Pillow failed");
        state.SetIterationTime(run.Seconds);
    }
    state.counters["bytes"] = run.Bytes;
    state.counters["cpu_ms"] = run.CpuSeconds * 1000;
}

void BM_Apng_Export(benchmark::State& state) {
    TBamFixture& bam = Bam();
    TBAMSprite sprite(bam.Image, bam.Source, 0);
    const fs::path file = Folder() / "cycle.png";
    for (auto _ : state) {
        Fresh(state, file);
        ExportCycleAPNG(sprite, 0, BuiltInDefaults(), file.string());
    }
    state.counters["bytes"] = double(fs::file_size(file));
}

void BM_Apng_Pillow(benchmark::State& state) {
    // The frames as our renderer draws them, one after the other; the palette as RGB.
    TBamFixture& bam = Bam();
    std::vector<uint8_t> frames, palette;
    for (int i = 0; i < 100; ++i) {
        TMemoryStream canvas;
        RenderBAMFrameIndexes(bam.Image, bam.Source, canvas, i, 0, 0);
        const TPngImage image = PngImageOfBmp(canvas);
        frames.insert(frames.end(), image.Pixels.begin(), image.Pixels.end());
    }
    for (const TRGBQuad q : bam.Image.Palette) palette.insert(palette.end(), {q.Red, q.Green, q.Blue});
    const fs::path raw = Folder() / "frames.raw", pal = Folder() / "frames.pal";
    WriteFile(raw, frames.data(), frames.size());
    WriteFile(pal, palette.data(), palette.size());
    const TBAMCycle& cycle = bam.Image.Cycles[0];
    TPillowRun run;
    for (auto _ : state) {
        run = RunPillow(PillowApng, raw.string() + " " + pal.string() + " " + std::to_string(cycle.Width) + " " +
                                        std::to_string(cycle.Height) + " 100 " + std::to_string(bam.Image.RleIndex) +
                                        " " + (Folder() / "cycle-pillow.png").string());
        if (run.Seconds <= 0) state.SkipWithError("Pillow failed");
        state.SetIterationTime(run.Seconds);
    }
    state.counters["bytes"] = run.Bytes;
    state.counters["cpu_ms"] = run.CpuSeconds * 1000;
}

}  // namespace

BENCHMARK(BM_MosPng_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MosPng_Write)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MosPng_Pillow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Apng_Export)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Apng_Pillow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct TRatios : benchmark::ConsoleReporter {
        struct TResult {
            double Time = 0;  // wall-clock, ms
            double Cpu = 0;   // processor time, ms
            double Bytes = 0;
        };
        std::map<std::string, TResult> Results;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                auto counter = [&r](const char* Name, double Otherwise) {
                    const auto c = r.counters.find(Name);
                    return c == r.counters.end() ? Otherwise : double(c->second);
                };
                // A peer's processor time is its own, counted inside Python.
                const double time = r.GetAdjustedRealTime(), cpu = counter("cpu_ms", r.GetAdjustedCPUTime());
                Results[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] = {time, cpu, counter("bytes", 0)};
            }
        }
        void Print(const char* Ours, const char* Peer, const char* Goal) {
            if (!Results.count(Ours) || !Results.count(Peer)) return;
            const TResult ours = Results[Ours], peer = Results[Peer];
            std::printf("%s / %s: time %.2f (processor time %.2f), file %.3f (%.0f against %.0f bytes); goal: %s\n",
                        Ours, Peer, ours.Time / peer.Time, ours.Cpu / peer.Cpu, ours.Bytes / peer.Bytes, ours.Bytes,
                        peer.Bytes, Goal);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print("BM_MosPng_Write", "BM_MosPng_Pillow", "time at most 1.00, file at most 1.05");
    reporter.Print("BM_MosPng_Export", "BM_MosPng_Pillow", "(the whole export, assembly included)");
    reporter.Print("BM_Apng_Export", "BM_Apng_Pillow", "time at most 0.20");
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
}
