// `export-all`: every BAM and MOS of archives, loose files and folders, on several
// threads, in one of four forms (TBatchFormat). One bad resource never stops the batch.
#pragma once

#include <string>
#include <vector>

#include "cli/BatchProgress.h"

namespace kadrograf::cli {

// What export-all writes of each resource, under the built-in options.
enum class TBatchFormat {
    GIF,    // every cycle to a GIF in the BAM's own colours; every MOS to a BMP
    APNG,   // every cycle to an animated PNG; every MOS to a PNG
    PNG,    // every frame of every cycle, on the cycle's canvas, to a PNG; every MOS to a PNG
    Sheet,  // every BAM to one sprite sheet of all its cycles, with its JSON; every MOS to a PNG
};

struct TBatchRequest {
    // Folders (their .bif, .bam and .mos files, not their subfolders), archives, loose
    // files, ARCHIVE.bif:INDEX, games (their chitin.key), GAME/chitin.key:NAME.BAM.
    std::vector<std::string> Sources;
    std::string OutDir;  // made when missing
    unsigned Jobs = 1;   // worker threads
    TBatchFormat Format = TBatchFormat::GIF;
};

// Output names say where each file came from: demo.bif-0003-cycle02.gif for cycle 2 of
// archive entry 3, hero-cycle01.gif for a loose BAM, valley.bmp for a loose MOS; in
// the other forms hero-cycle01.png (APNG), hero-cycle01-004.png (frame 4 of cycle 1),
// hero-sheet.png and hero-sheet.json, valley.png. A game's resources take their own
// names: CDMB1G11-cycle01.gif, AR0100.bmp; a game's areas (each WED, as the `area`
// command draws it with its doors open) AR0100-area.png, whatever the format.
// Returns true when nothing failed. Raises only for an output folder it cannot make.
bool ExportAll(const TBatchRequest& Request, TBatchProgress& Progress);

}  // namespace kadrograf::cli
