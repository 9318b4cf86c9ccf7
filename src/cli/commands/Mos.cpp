// `mos`: a MOS picture to a BMP or a PNG.
#include "cli/commands/Commands.h"

#include <memory>
#include <optional>
#include <string>

#include "cli/Convert.h"

namespace kadrograf::cli {

void DefineMOS(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output, Format;
        int Depth = 0;
        TSettingsOptions Settings;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("mos", "A MOS picture as a BMP or a PNG (the first generation palettised "
                                              "when it has at most 256 colours, else RGB; the second RGBA)");
    sub->add_option("SOURCE", o->Source, "A .mos file, ARCHIVE.bif:INDEX, or GAME/chitin.key:NAME.MOS")->required();
    sub->add_option("-o,--output", o->Output, "The BMP or PNG file to write")->required();
    CLI::Option* format = AddPictureFormat(*sub, o->Format);
    CLI::Option* depth =
        AddDepth(*sub, o->Depth, "BMP: bits per pixel, 4, 8, 16, 24 or 32 (default: its own, 24; 32 for the "
                                 "second generation)");
    AddSettingsOptions(*sub, o->Settings, Background);
    sub->footer("--background and --settings apply to a second-generation picture's BMP below 32 bits, drawn over\n"
                "that colour (default black).\n"
                "Example: kadrograf-cli mos valley.mos -o valley.bmp\n"
                "Example: kadrograf-cli mos valley.mos -o valley.png");
    sub->callback([o, format, depth, &Command] {
        const auto converted = depth->count() ? std::optional(Depths.at(o->Depth)) : std::nullopt;
        Command = [o, format, converted] {
            const TPictureFormat chosen = ChosenFormat(o->Output, format, o->Format);
            if (chosen == TPictureFormat::Png && converted) return UsageFailure("--depth applies to a BMP only");
            if (chosen == TPictureFormat::Png && o->Settings.BackgroundGiven())
                return UsageFailure("--background and --settings apply to a BMP only");
            return RunWithSettings(o->Settings, o->Source, o->Output, [&](const TExportSettings& Settings) {
                ConvertMOS(ParseSourceName(o->Source), chosen, converted, Settings, o->Output);
            });
        };
    });
}

}  // namespace kadrograf::cli
