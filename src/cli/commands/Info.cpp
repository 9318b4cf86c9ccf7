// `info`: what one resource holds.
#include "cli/commands/Commands.h"

#include <iostream>
#include <memory>
#include <string>

#include "cli/Failures.h"
#include "cli/Inspect.h"
#include "cli/Resources.h"

namespace kadrograf::cli {

void DefineInfo(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source;
        bool Json = false;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("info", "A BAM's frames (size, centre, compression) and cycles (frame list, "
                                               "canvas size, hot spot), or a MOS's size, grid and tile size");
    sub->add_option("SOURCE", o->Source,
                    "A .bam, .mos, .tis or .wed file, ARCHIVE.bif:INDEX, or GAME/chitin.key:NAME.BAM (or NAME.MOS, "
                    "NAME.TIS, NAME.WED)")
        ->required();
    sub->add_flag("--json", o->Json, "One JSON document instead of text");
    sub->footer("Example: kadrograf-cli info demo.bif:0 --json");
    sub->callback([o, &Command] {
        Command = [o] {
            return Run(o->Source, "", [&] {
                return DescribeResource(ParseSourceName(o->Source), o->Json, std::cout), ExitDone;
            });
        };
    });
}

}  // namespace kadrograf::cli
