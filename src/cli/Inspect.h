// `list` and `info`: what an archive or a game holds and what a resource is made of, as lines
// of text or as JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "cli/Resources.h"

namespace kadrograf::cli {

// One line (or JSON object) per entry: index, kind, resource type, offset, size.
void ListArchive(const std::string& Path, bool Json, std::ostream& Out);

// One line (or JSON object) per resource of the game whose key is Key, sorted by name,
// of type Type only when one is given: name ("CDMB1G11.BAM"), type, and where it is:
// "archive data/AREA.bif entry 3" (the archive's path from the game folder, the entry as
// `list` of the archive counts it), "override override/CDMB1G11.BAM" or "missing: why".
void ListGame(const std::string& Key, std::optional<uint16_t> Type, bool Json, std::ostream& Out);

// A BAM's frames and cycles, a MOS's size, grid and tile size, a TIS's tiles and their
// kind, or a WED's base layer, tileset and doors.
void DescribeResource(const TSourceName& Name, bool Json, std::ostream& Out);

}  // namespace kadrograf::cli
