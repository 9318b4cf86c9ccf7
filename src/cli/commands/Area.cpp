// `area`: an area's picture, its WED map drawn from its tileset.
#include "cli/commands/Commands.h"

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/Convert.h"
#include "cli/Failures.h"

namespace kadrograf::cli {

namespace {

// --doors of `area`.
const std::map<std::string, bool> DoorStates = {{"open", false}, {"closed", true}};

}  // namespace

void DefineArea(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output, Format, Doors = "open";
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("area", "An area's picture: the base layer of its WED map drawn from its TIS "
                                               "tileset (palette tiles or texture pages), 64 pixels a tile, each "
                                               "animated tile at its first frame, as a PNG or a 24-bit BMP");
    sub->add_option("SOURCE", o->Source,
                    "A .wed file (its tileset and pages beside it), ARCHIVE.bif:INDEX (its tileset and pages "
                    "beside the archive), or GAME/chitin.key:NAME.WED (its tileset and pages from the game)")
        ->required();
    sub->add_option("-o,--output", o->Output, "The PNG or BMP file to write")->required();
    CLI::Option* format = AddPictureFormat(*sub, o->Format);
    sub->add_option("--doors", o->Doors,
                    "open (the default): doors as the tileset draws them; closed: each door's cells show their "
                    "closed tiles")
        ->check(CLI::IsMember(DoorStates));
    sub->footer("Tiles whose tileset or texture page is missing are drawn in magenta, and a line says what is\n"
                "missing; the picture is written all the same.\n"
                "Example: kadrograf-cli area demo/chitin.key:AR0100.WED -o ar0100.png --doors closed");
    sub->callback([o, format, &Command] {
        Command = [o, format] {
            const TPictureFormat chosen = ChosenFormat(o->Output, format, o->Format);
            return Run(o->Source, o->Output, [&] {
                const std::vector<std::string> notes = ConvertArea(
                    ParseSourceName(o->Source), {.DoorsClosed = DoorStates.at(o->Doors)}, chosen, o->Output);
                for (const std::string& note : notes) std::cerr << "kadrograf-cli: " << o->Source << ": " << note << '\n';
                return ExitDone;
            });
        };
    });
}

}  // namespace kadrograf::cli
