#include "cli/HugePages.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kadrograf::cli {

void RestartWithHugePages(char** Argv) {
    constexpr const char* Tunable = "glibc.malloc.hugetlb";
    const char* present = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = present ? present : "";
    if (tunables.find(Tunable) != std::string::npos) return;
    const std::string wanted = (tunables.empty() ? "" : tunables + ":") + Tunable + "=1";
    if (setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) return;
    execv("/proc/self/exe", Argv);
    // Still here: the restart failed; carry on without huge pages.
}

}  // namespace kadrograf::cli
