// ParseDescription over any text: a description read is told as one, and DescriptionJson
// writes it back as text that reads as the same description.
#include <string_view>

#include "FuzzSupport.h"
#include "Targets.h"
#include "builder/Description.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

void kadrograf::fuzz::FuzzDescription(const uint8_t* Data, size_t Size) {
    const std::string_view text(reinterpret_cast<const char*>(Data), Size);
    TDescription description;
    if (!Guarded([&] { description = ParseDescription(text); })) return;
    Check(IsDescription(text), "a description read but not told as one");
    const std::string written = DescriptionJson(description);
    Check(IsDescription(written), "a description written that is not told as one");
    TDescription read;
    Check(Guarded([&] { read = ParseDescription(written); }), "a description written that does not read back");
    Check(read == description, "a description changed by writing it");
}
