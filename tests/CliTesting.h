// The converter's test fixture, shared by its test files: writer-made resources (a BAM
// with odd-width frames and an empty cycle, a damaged BAM, a MOS with partial tiles, an
// archive of them) and the converter run as a process, its output caught.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ResourceWriter.h"
#include "TempDir.h"

extern char** environ;

namespace kadrograf::clitest {

namespace fs = std::filesystem;

constexpr uint8_t Background = 3;  // RleIndex of the fixture BAM

// Entry i is (i, 255 - i, 7i mod 256): every entry differs, and no channel is symmetric.
inline rw::Palette DistinctColors() {
    rw::Palette pal{};
    for (int i = 0; i < 256; ++i) rw::SetColor(pal, uint8_t(i), uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    return pal;
}

// Odd-width frames with different hot spots, so that they sit at different places on
// the canvas; one raw, one run-length coded; a cycle without frames between two others.
inline rw::Bam Walker() {
    rw::Bam bam;
    bam.RleIndex = Background;
    bam.Pal = DistinctColors();
    bam.Frames.push_back({.Width = 5, .Height = 3, .CenterX = 1, .CenterY = 2,
                          .Pixels = {10, 3, 3, 3, 11, 12, 13, 3, 14, 15, 3, 3, 16, 3, 3}});
    bam.Frames.push_back({.Width = 3, .Height = 4, .CenterX = 2, .CenterY = 0,
                          .Pixels = {20, 21, 22, 3, 23, 3, 24, 3, 25, 26, 27, 28}, .Compressed = false});
    bam.Frames.push_back({.Width = 1, .Height = 1, .Pixels = {40}});
    bam.Cycles = {{.Frames = {0, 1, 0}}, {.Frames = {}}, {.Frames = {2, 1}}};
    return bam;
}

// Frame 2, listed by cycle 3 only, claims 65535 x 65535 pixels: no canvas holds it.
inline rw::Bam Damaged() {
    rw::Bam bam = Walker();
    bam.Frames[2].Width = bam.Frames[2].Height = 65535;
    bam.Frames[2].Data = rw::Bytes{1, 2, 3};
    return bam;
}

// 70 x 37 in 32-pixel tiles: the last column and row are partial.
inline rw::Mos Landscape() {
    rw::Mos mos{.Width = 70, .Height = 37, .BlockSize = 32};
    for (int y = 0; y < mos.Height; ++y)
        for (int x = 0; x < mos.Width; ++x) mos.Pixels.push_back(uint8_t(x * 7 + y * 3));
    return mos;
}

inline const std::string Note = "not a picture";

// Entries: 0 the walker, 1 the landscape, 2 a text, 3 the damaged BAM.
inline rw::Bytes Archive() {
    return rw::WriteBif({{rw::ResTypeBam, rw::WriteBam(Walker())},
                         {rw::ResTypeMos, rw::WriteMos(Landscape())},
                         {rw::ResTypeText, rw::Bytes(Note.begin(), Note.end())},
                         {rw::ResTypeBam, rw::WriteBam(Damaged())}});
}

// Each frame of the cycle on its canvas in palette indexes, Background around it.
inline std::vector<std::vector<uint8_t>> ExpectedRasters(const rw::Bam& B, int Cycle, int Width, int Height,
                                                         int HotX, int HotY) {
    std::vector<std::vector<uint8_t>> rasters;
    for (const uint16_t f : B.Cycles[size_t(Cycle)].Frames) {
        const rw::BamFrame& frame = B.Frames[f];
        std::vector<uint8_t> canvas(size_t(Width * Height), Background);
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x)
                canvas[size_t((HotY - frame.CenterY + y) * Width + HotX - frame.CenterX + x)] =
                    frame.Pixels[size_t(y * frame.Width + x)];
        rasters.push_back(canvas);
    }
    return rasters;
}

// ---- running the converter ----

struct TRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

inline std::vector<uint8_t> ReadBytes(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const fs::path& File) {
    const std::vector<uint8_t> bytes = ReadBytes(File);
    return {bytes.begin(), bytes.end()};
}

inline std::set<std::string> FileNames(const fs::path& Folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder)) names.insert(entry.path().filename().string());
    return names;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Dir);
        Bam = Save("walker.bam", rw::WriteBam(Walker()));
        Mos = Save("land.mos", rw::WriteMos(Landscape()));
        Bif = Save("pack.bif", Archive());
    }

    fs::path Save(const std::string& Name, const rw::Bytes& Bytes) {
        rw::SaveFile((Dir / Name).string(), Bytes);
        return Dir / Name;
    }

    // The converter with Args; what it prints is caught in files beside Dir, or with
    // Terminal, its stderr on a pseudo-terminal.
    TRun Run(const std::vector<std::string>& Args, bool Terminal = false) const {
        const std::string out = Dir.string() + ".out", err = Dir.string() + ".err";
        std::vector<std::string> words = {KADROGRAF_CLI};
        words.insert(words.end(), Args.begin(), Args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int terminal = -1, side = -1;
        if (Terminal && openpty(&terminal, &side, nullptr, nullptr, nullptr) == 0)
            posix_spawn_file_actions_adddup2(&actions, side, 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        TRun run;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        run.Out = ReadText(out);
        if (terminal < 0) {
            run.Err = ReadText(err);
        } else {
            // What the converter wrote waits in the terminal's buffer (a few lines here).
            close(side);
            char buffer[4096];
            for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) run.Err.append(buffer, size_t(n));
            close(terminal);
        }
        // In the sanitised build a fault in the converter is told on its stderr.
        EXPECT_EQ(run.Err.find("Sanitizer"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("runtime error"), std::string::npos) << run.Err;
        return run;
    }

    std::string P(const fs::path& Path) const { return Path.string(); }
    std::string Entry(int Index) const { return P(Bif) + ":" + std::to_string(Index); }

    const testing::TTempDir Temp;
    const fs::path Dir = Temp.Path / "work";
    fs::path Bam, Mos, Bif;
};

}  // namespace kadrograf::clitest
