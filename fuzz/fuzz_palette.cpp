// ReadPaletteFile over any file: a palette read has 1 to 256 entries, each with its
// fourth byte 0; anything else fails with one of our errors.
#include "FuzzSupport.h"
#include "Targets.h"
#include "builder/PaletteFile.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

void kadrograf::fuzz::FuzzPalette(const uint8_t* Data, size_t Size) {
    const std::string path = ScratchFile("palette", Data, Size);
    std::vector<TRGBQuad> palette;
    if (!Guarded([&] { palette = ReadPaletteFile(path); })) return;
    Check(!palette.empty() && palette.size() <= 256, "a palette of no or more than 256 entries");
    for (const TRGBQuad& entry : palette) Check(entry.Reserved == 0, "a palette entry with its fourth byte set");
}
