// `export-all`: every cycle of every BAM to a GIF (the BAM's own palette) and every MOS
// to a BMP, from archives, loose files and folders, on several threads. One bad
// resource never stops the batch.
#pragma once

#include <string>
#include <vector>

#include "cli/BatchProgress.h"

namespace kadrograf::cli {

struct TBatchRequest {
    // Folders (their .bif, .bam and .mos files, not their subfolders), archives, loose
    // files, ARCHIVE.bif:INDEX.
    std::vector<std::string> Sources;
    std::string OutDir;  // made when missing
    unsigned Jobs = 1;   // worker threads
};

// Output names say where each file came from: demo.bif-0003-cycle02.gif for cycle 2 of
// archive entry 3, hero-cycle01.gif for a loose BAM, valley.bmp for a loose MOS.
// Returns true when nothing failed. Raises only for an output folder it cannot make.
bool ExportAll(const TBatchRequest& Request, TBatchProgress& Progress);

}  // namespace kadrograf::cli
