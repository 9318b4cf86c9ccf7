// Compressed resources (BAMC, MOSC) opened as loose files: the opener must inflate to
// exactly the size the header announces or fail clearly, and what it inflates then goes
// through the BAM or MOS target as a plain file would.
#include <cstring>

#include "FuzzSupport.h"
#include "Targets.h"
#include "formats/Resource.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

void kadrograf::fuzz::FuzzCompressed(const uint8_t* Data, size_t Size) {
    const std::string path = ScratchFile("resource.bam", Data, Size);
    TOpenedResource resource;
    if (!Guarded([&] { resource = OpenResourceFile(path); })) return;
    const bool compressed = Size >= 4 && (std::memcmp(Data, "BAMC", 4) == 0 || std::memcmp(Data, "MOSC", 4) == 0);
    Check(compressed == !resource.Container.empty(), "container told for the wrong files");
    if (!compressed) return;
    auto& inflated = dynamic_cast<TMemoryStream&>(*resource.Stream);
    Check(uint64_t(inflated.Size()) == resource.InflatedSize, "inflated size");
    if (resource.Kind == KindBAM)
        FuzzBam(inflated.Memory(), size_t(inflated.Size()));
    else
        FuzzMos(inflated.Memory(), size_t(inflated.Size()));
}
