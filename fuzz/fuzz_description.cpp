// ParseDescription over any text: a description read is told as one, and DescriptionJson
// writes it back as text that reads as the same description. Its options, as a build of
// each target resolves them (files left out: they are read from disk), are refused only
// as the option table refuses, and what the resolver gives passes the makers' check.
#include <string_view>

#include "FuzzSupport.h"
#include "Targets.h"
#include "builder/BuildOptions.h"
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

    TOptionSet options{"fuzz.json", {}};
    for (const auto& [id, value] : description.Options)
        if (OptionRow(id).Kind != TValueKind::File) options.Values.emplace(id, value);
    for (const TTargetRow& target : BuildTargets) {
        TBuildOptions resolved;
        bool refused = false;
        try {
            resolved = ResolveOptions(target.Target, {}, {options});
        } catch (const EOptionError& e) {
            Check(!e.FromCommandLine(), "a description's option told as the command line's");
            refused = true;
        }
        bool untaken = false;
        for (const auto& [id, value] : options.Values) untaken = untaken || !OptionRow(id).TakenBy(target.Target);
        Check(refused == untaken, "a description's option refused unlike the table says");
        if (!refused) Check(Guarded([&] { CheckOptions(target.Target, resolved); }), "resolved options the makers refuse");
    }
}
