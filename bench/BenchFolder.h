// A folder of the benchmark program's own for its fixtures: made under TMPDIR (or /tmp)
// when first asked for, and removed with everything in it when the program ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline const std::string& BenchFolder() {
    // An object of its own, made before any fixture that asks for it and so removed after
    // them all; an exit handler asking for the path would find it destroyed.
    static const struct TFolder {
        std::string Path;
        TFolder() {
            const char* tmp = std::getenv("TMPDIR");
            Path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kadrograf-bench.XXXXXX";
            if (!::mkdtemp(Path.data())) std::abort();
        }
        ~TFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    } folder;
    return folder.Path;
}
