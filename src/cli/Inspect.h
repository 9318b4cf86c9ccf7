// `list` and `info`: what an archive holds and what a resource is made of, as lines
// of text or as JSON.
#pragma once

#include <ostream>
#include <string>

#include "cli/Resources.h"

namespace kadrograf::cli {

// One line (or JSON object) per entry: index, kind, resource type, offset, size.
void ListArchive(const std::string& Path, bool Json, std::ostream& Out);

// A BAM's frames and cycles, or a MOS's size, grid and tile size.
void DescribeResource(const TSourceName& Name, bool Json, std::ostream& Out);

}  // namespace kadrograf::cli
