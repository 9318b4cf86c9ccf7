// Transparent huge pages for the converter's heap.
#pragma once

namespace kadrograf::cli {

// A cycle's GIF holds every frame in memory, tens of megabytes touched for the first
// time; where each fault of a 4 KiB page is costly (virtual machines above all), that
// costs more than the conversion. glibc's malloc asks for transparent huge pages when
// its tunable glibc.malloc.hugetlb is 1, and reads the tunable only at start-up, so the
// program starts itself again once with it added to GLIBC_TUNABLES. Nothing happens
// when the tunable is already set or the restart fails: the program then goes on as it
// is, only slower.
void RestartWithHugePages(char** Argv);

}  // namespace kadrograf::cli
