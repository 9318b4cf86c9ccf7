// Shared by the fuzz targets: streams and files over the input, and the one rule every
// target checks, that a failure is one of our exceptions with a message.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf::fuzz {

// Stops the run so that libFuzzer (or the replay program) reports the input.
[[noreturn]] inline void Fail(const char* What) {
    std::fprintf(stderr, "fuzz check failed: %s\n", What);
    std::abort();
}

inline void Check(bool Condition, const char* What) {
    if (!Condition) Fail(What);
}

// Runs Action; our exceptions are the clear errors a hostile input may raise, anything
// else (std::bad_alloc, std::length_error, a crash) escapes and is reported.
template <typename F>
bool Guarded(F&& Action) {
    try {
        Action();
        return true;
    } catch (const Exception& e) {
        Check(!e.Message().empty(), "an error without a message");
        return false;
    }
}

inline TMemoryStream StreamOf(const uint8_t* Data, size_t Size) {
    TMemoryStream stream;
    stream.WriteBuffer(Data, Size);
    stream.SetPosition(0);
    return stream;
}

// A private folder under $TMPDIR (or /tmp) for the targets that read files by name;
// removed at exit.
inline const std::string& ScratchDir() {
    struct TRemover {
        std::string Path;
        ~TRemover() {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    };
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kadrograf-fuzz.XXXXXX";
        if (!::mkdtemp(pattern.data())) Fail("cannot make a scratch folder");
        return pattern;
    }();
    static const TRemover remover{dir};
    return dir;
}

// Replaces the file Name in the scratch folder with the bytes; returns its path.
inline std::string ScratchFile(const char* Name, const uint8_t* Data, size_t Size) {
    const std::string path = ScratchDir() + "/" + Name;
    TFileStream file(path, TFileMode::fmCreate);
    file.WriteBuffer(Data, Size);
    return path;
}

}  // namespace kadrograf::fuzz
