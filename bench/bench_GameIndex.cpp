// The game index, in one run: opening a game of 50,000 resources in 100 archives (the
// key read, the archives found, the override folder listed, the index sorted) and
// walking its listing, against reading the key file's bytes (goal: at most 3), and
// against reading its tables alone (ReadKeyFile). The game folder goes to a temporary
// folder ($TMPDIR, else /tmp) and is removed at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "BenchFolder.h"
#include "KeyWriter.h"
#include "RatioReporter.h"
#include "formats/GameIndex.h"

using namespace kadrograf;
namespace fs = std::filesystem;

namespace {

constexpr int Resources = 50000;
constexpr int Archives = 100;

// A game's key as real ones are: resources grouped by archive, their names in no order,
// 5 to 8 letters and digits, about a third of them BAMs and a few MOS and PVRZ among
// types the viewer does not show. The archives are empty files in data/ (opening the
// game does not read them); override/ holds 40 loose files, half of them in the key.
const std::string& GameKey() {
    static const std::string path = [] {
        const std::string& dir = BenchFolder();
        fs::create_directories(fs::path(dir) / "data");
        fs::create_directories(fs::path(dir) / "override");

        rw::Key key;
        for (int a = 0; a < Archives; ++a) {
            key.Archives.push_back({.Name = "data\\AREA" + std::to_string(1000 + a) + ".bif"});
            rw::SaveFile(dir + "/data/area" + std::to_string(1000 + a) + ".bif", rw::WriteBif({}));
        }
        const uint16_t types[] = {0x3E8, 0x3E8, 0x3E8, 0x3EC, 0x404, 0x3EB, 0x3ED, 0x3F1,
                                  0x3F3, 0x3F5, 0x3F9, 0x004, 0x3F2, 0x3F4, 0x3F6, 0x3E8};
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        uint32_t random = 2463534242u;
        const auto next = [&] {
            random ^= random << 13, random ^= random >> 17, random ^= random << 5;
            return random;
        };
        for (int i = 0; i < Resources; ++i) {
            std::string name(5 + next() % 4, ' ');
            for (size_t c = 0; c < name.size(); ++c) name[c] = alphabet[next() % (c == 0 ? 26 : 36)];
            const int archive = i * Archives / Resources;
            const int file = i - archive * Resources / Archives;
            key.Resources.push_back({name, types[next() % 16], rw::Locator(uint32_t(archive), uint32_t(file))});
            if (i % 2500 == 0) rw::SaveFile(dir + "/override/" + name + ".bam", {});
        }
        for (int i = 0; i < 20; ++i) rw::SaveFile(dir + "/override/LOOSE" + std::to_string(i) + ".BAM", {});
        rw::SaveFile(dir + "/chitin.key", rw::WriteKey(key));
        return dir + "/chitin.key";
    }();
    return path;
}

void BM_ReadKeyBytes(benchmark::State& State) {
    GameKey();  // made once, outside the timing
    for (auto _ : State) {
        TFileStream file(GameKey(), TFileMode::fmOpenRead);
        std::vector<uint8_t> bytes(size_t(file.Size()));
        file.ReadBuffer(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_ReadKeyTables(benchmark::State& State) {
    GameKey();
    for (auto _ : State) benchmark::DoNotOptimize(ReadKeyFile(GameKey()).Resources.data());
}

void BM_OpenAndListGame(benchmark::State& State) {
    GameKey();
    for (auto _ : State) {
        const TGame game(GameKey());
        size_t places[3] = {};
        for (const TGameResource& r : game.Resources()) ++places[size_t(r.Place)];
        benchmark::DoNotOptimize(places);
    }
}

}  // namespace

BENCHMARK(BM_ReadKeyBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadKeyTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndListGame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const TGame game(GameKey());
    std::printf("%d resources in the key, %zu listed, key of %ju bytes\n", Resources, game.Resources().size(),
                uintmax_t(fs::file_size(GameKey())));
    reporter.Print("BM_OpenAndListGame", "BM_ReadKeyBytes", 3);
    reporter.Print("BM_OpenAndListGame", "BM_ReadKeyTables", 0);
    benchmark::Shutdown();
}
