// Compressed resources and archives, in one run:
//   1. inflating a 4 MB BAMC through the opener (libdeflate) against zlib's uncompress
//      of the same stream (goal: at most 1.0); our zlib path (piece by piece, as for
//      single-stream archives) is timed beside them;
//   2. listing a BIFC of about 200 MB inflated against inflating all of it (goal: at
//      most 0.05);
//   3. the peak memory of `kadrograf-cli export-all --jobs 2` over that BIFC (goal: at
//      most its inflated size + 64 MB), run under GNU time.
// The archive goes to a temporary folder ($TMPDIR, else /tmp) and is removed at exit.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchFolder.h"
#include "RatioReporter.h"
#include "ResourceWriter.h"
#include "formats/Compressed.h"
#include "formats/FileBIFF.h"
#include "formats/Inflate.h"

using namespace kadrograf;
namespace fs = std::filesystem;

namespace {

// 64 raw frames of 256 x 256 (4 MB): a dithered figure on its background, as sprites
// are, so that it deflates about as game files do (to a fifth or so).
rw::Bytes LargeBam() {
    rw::Bam bam;
    for (int f = 0; f < 64; ++f) {
        rw::BamFrame frame{.Width = 256, .Height = 256, .Compressed = false};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int dx = x - 128 - f, dy = y - 128;
                const bool inside = dx * dx + dy * dy / 3 < 90 * 90;
                const uint32_t noise = (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(f) * 83492791u) >> 7;
                frame.Pixels.push_back(inside ? uint8_t(16 + ((x * 3 + y * 5 + f) / 7) % 40 + noise % 9) : 0);
            }
        bam.Frames.push_back(std::move(frame));
    }
    bam.Cycles = {{.Frames = {0, 1, 2, 3}}};
    return rw::WriteBam(bam);
}

const rw::Bytes& Bamc() {
    static const rw::Bytes bamc = rw::WriteBamc(LargeBam());
    return bamc;
}

void BM_InflateBamc(benchmark::State& State) {
    TMemoryStream src;
    src.WriteBuffer(Bamc().data(), Bamc().size());
    for (auto _ : State) benchmark::DoNotOptimize(InflateResource(src, 0, src.Size()));
}

void BM_InflateBamc_Zlib(benchmark::State& State) {
    const std::span<const uint8_t> stream(Bamc().data() + 12, Bamc().size() - 12);
    std::vector<uint8_t> out(LargeBam().size());
    for (auto _ : State) {
        TStreamInflater inflater(out.size());
        std::span<const uint8_t> in = stream;
        inflater.Inflate(in, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_InflateBamc_Uncompress(benchmark::State& State) {
    std::vector<uint8_t> out(LargeBam().size());
    for (auto _ : State) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, Bamc().data() + 12, uLong(Bamc().size() - 12));
        benchmark::DoNotOptimize(out.data());
    }
}

// ---- a 200 MB archive ----

// 200 resources of 1 MB: every tenth a BAM of a few frames, the rest resources the
// converter passes over, so that exporting it reads the whole archive but writes little.
// Their bytes deflate to about half, as game data does.
const std::string& LargeArchive() {
    static const std::string path = [] {
        const std::string& dir = BenchFolder();
        rw::Bam bam;
        for (int f = 0; f < 4; ++f) bam.Frames.push_back({.Width = 64, .Height = 64, .Pixels = rw::Bytes(4096, uint8_t(f + 1))});
        bam.Cycles = {{.Frames = {0, 1, 2, 3}}};
        std::vector<rw::BifEntry> entries;
        for (int i = 0; i < 200; ++i) {
            rw::Bytes data(1 << 20);
            uint32_t random = 2463534242u + uint32_t(i);
            for (uint8_t& byte : data) {
                random ^= random << 13, random ^= random >> 17, random ^= random << 5;
                byte = uint8_t(random % 13 + random % 7 * 16);
            }
            if (i % 10 == 0) {
                const rw::Bytes b = rw::WriteBam(bam);
                std::copy(b.begin(), b.end(), data.begin());
            }
            entries.push_back({i % 10 == 0 ? rw::ResTypeBam : rw::ResTypeText, std::move(data)});
        }
        rw::SaveFile(dir + "/large.bif", rw::WriteBifc(rw::WriteBif(entries), 1 << 20));
        return dir + "/large.bif";
    }();
    return path;
}

void BM_ListBifc(benchmark::State& State) {
    LargeArchive();  // made once, outside the timing
    for (auto _ : State) {
        const TFileBIFF archive(LargeArchive());
        benchmark::DoNotOptimize(archive.EntryKind(archive.FileCount - 1));
    }
}

void BM_InflateBifc(benchmark::State& State) {
    std::vector<uint8_t> piece(1 << 20);
    for (auto _ : State) {
        const TFileBIFF archive(LargeArchive());
        archive.Stream->SetPosition(0);
        while (archive.Stream->Read(piece.data(), piece.size()) != 0) {
        }
    }
}

// Peak resident memory in KiB of the converter exporting the archive on two jobs, as
// GNU time reports it: a child's own peak would count this program's memory, which it
// shares until it runs the converter.
long ExportPeakKiB() {
    const fs::path dir = fs::path(LargeArchive()).parent_path();
    const std::string command = "/usr/bin/time -f %M -o '" + (dir / "peak").string() + "' '" KADROGRAF_CLI
                                "' export-all '" + LargeArchive() + "' -o '" + (dir / "out").string() +
                                "' --jobs 2 >/dev/null";
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream peak(dir / "peak");
    long kib = -1;
    peak >> kib;
    return kib;
}

}  // namespace

BENCHMARK(BM_InflateBamc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateBamc_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateBamc_Uncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBifc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateBifc)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("4 MB BAMC: %zu bytes compressed\n", Bamc().size());
    reporter.Print("BM_InflateBamc", "BM_InflateBamc_Uncompress", 1.0);
    reporter.Print("BM_InflateBamc_Zlib", "BM_InflateBamc_Uncompress", 0);
    reporter.Print("BM_ListBifc", "BM_InflateBifc", 0.05);
    const TFileBIFF archive(LargeArchive());
    const double inflatedMiB = double(archive.Stream->Size()) / (1 << 20);
    const long peak = ExportPeakKiB();
    std::printf("export-all --jobs 2 over the BIFC (%.0f MiB inflated, %.0f MiB on disk): peak %.0f MiB, "
                "inflated + %.0f MiB (goal: at most + 64)\n",
                inflatedMiB, double(fs::file_size(LargeArchive())) / (1 << 20), peak / 1024.0,
                peak / 1024.0 - inflatedMiB);
    benchmark::Shutdown();
}
