// kadrograf-cli: inspects BAM animations and MOS pictures, loose or inside BIF archives,
// and converts them to BMP, PNG, animated GIF and animated PNG files and sprite sheets,
// one at a time or all at once on every core. It parses the command line, calls the same export functions as the
// viewer, and turns failures into messages and exit codes in one place (Run).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "KadrografVersion.h"
#include "cli/Batch.h"
#include "cli/Building.h"
#include "cli/Convert.h"
#include "cli/Failures.h"
#include "cli/Inspect.h"
#include "formats/Key.h"

namespace {

using namespace kadrograf;
using namespace kadrograf::cli;

using TCommand = std::function<int()>;

// Runs one step of a command. A failure is told as "kadrograf-cli: <file>: <what is
// wrong>" and gives its exit code; Step gives the code otherwise.
int Run(const std::string& Source, const std::string& Output, const std::function<int()>& Step) {
    // EUsageError is printed as it stands, because its text already names what the user typed, and
    // gives ExitUsage. Other standard exceptions go through DescribeFailure, which gets Source and
    // Output to name the file, and give ExitFailed. An exception outside std::exception is not
    // caught here.
    try {
        // The code is held until standard output has been flushed, since buffered text may fail to
        // be written only then. A failed flush replaces whatever code Step returned with
        // ExitFailed.
        const int code = Step();
        // What a command prints is its result: a full disk or closed pipe is a failure.
        if (!std::cout.flush()) {
            std::cerr << "kadrograf-cli: standard output: cannot write\n";
            return ExitFailed;
        }
        return code;
    } catch (const EUsageError& e) {
        std::cerr << "kadrograf-cli: " << e.what() << '\n';
        return ExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "kadrograf-cli: " << DescribeFailure(e, Source, Output) << '\n';
        return ExitFailed;
    }
}

int ParseFailure(const CLI::App& App, const CLI::ParseError& Error) {
    // The parser reports --help and --version by throwing too, with exit code 0. App.exit prints
    // their text and returns 0; real errors continue to the message below and give ExitUsage.
    if (Error.get_exit_code() == 0) return App.exit(Error);  // --help, --version
    std::cerr << "kadrograf-cli: " << Error.what() << "\nRun with --help for more information.\n";
    return ExitUsage;
}

// RRGGBB, as in HTML colours, to a colour value (red in the low byte).
std::optional<TColor> ParseColor(const std::string& Text) {
    // Exactly six hex digits, so a "#", a sign or a "0x" prefix is refused. This also means the
    // stoul below can neither throw nor exceed FFFFFF.
    if (Text.size() != 6 || Text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    const unsigned long rgb = std::stoul(Text, nullptr, 16);
    // "FF8000" parses to 0xFF8000: the shift by 16 gives red 255, the shift by 8 gives green 128,
    // and the low byte gives blue 0. The cast to uint8_t drops the higher channels left by each
    // shift. The colour value is then 0x000080FF, the bytes in the opposite order to the text.
    return RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// BMP depths in bits per pixel.
const std::map<int, TPixelFormat> Depths = {{4, pf4bit}, {8, pf8bit}, {16, pf16bit}, {24, pf24bit}, {32, pf32bit}};

CLI::Option* AddDepth(CLI::App& Command, int& Bits, const char* Help) {
    // IsMember tests the keys of the map and leaves the key in Bits, so callers still translate it
    // with Depths.at. That lookup succeeds for a value that passed this check; a default that is
    // not a key, such as the 0 of `mos`, must not be looked up.
    return Command.add_option("--depth", Bits, Help)->check(CLI::IsMember(Depths));
}

// Cycles and frames are counted from 1, as the viewer shows them.
const CLI::Range CountedFromOne(1, 65535);

// A usage error found once the options are read: told as the parser's own are.
int UsageFailure(const std::string& Message) {
    // The message is printed and the code returned directly, without an exception, so a command
    // can return this before it enters Run and before any file is touched.
    std::cerr << "kadrograf-cli: " << Message << "\nRun with --help for more information.\n";
    return ExitUsage;
}

// --format of `frame` and `mos`; without it the output's extension decides.
const std::map<std::string, TPictureFormat> PictureFormats = {{"bmp", TPictureFormat::BMP},
                                                              {"png", TPictureFormat::PNG}};

CLI::Option* AddPictureFormat(CLI::App& Command, std::string& Format) {
    // Format keeps its initial empty text when the option is absent. An empty text is not a key of
    // PictureFormats, which is why ChosenFormat needs the returned option as well as the string.
    return Command
        .add_option("--format", Format, "bmp or png (default: png when OUTPUT ends in .png in any case, else bmp)")
        ->check(CLI::IsMember(PictureFormats));
}

TPictureFormat ChosenFormat(const std::string& Output, const CLI::Option* Option, const std::string& Format) {
    // The map is consulted only when --format was given, as at() would throw on the empty default.
    // Otherwise nullopt is passed and the choice rests on Output.
    return PictureFormatOf(Output, Option->count() ? std::optional(PictureFormats.at(Format)) : std::nullopt);
}

// The options that stand for the viewer's options dialog: a subcommand takes those of
// Parts, over the built-in options or those of a settings.dat.
// Background alone is --background, for pictures whose alpha a BMP cannot keep.
enum TSettingsParts : unsigned { Timing = 1, Looping = 2, Colours = 4, Background = 8 };

// The option values and the parser's handles to them. The parser writes to File, Background and
// FramesPerSecond through references taken in AddSettingsOptions, so the object must stay where it
// is from then on; the subcommands keep it inside their shared option block. A handle stays null
// when the subcommand did not ask for its part, and the CLI::App owns the options behind the
// handles.
struct TSettingsOptions {
    std::string File, Background;
    int FramesPerSecond = 0;
    CLI::Option *Fps = nullptr, *Loop = nullptr, *NoLoop = nullptr, *Transparent = nullptr, *Opaque = nullptr,
                *BackgroundColor = nullptr, *FileOption = nullptr;

    // Needs the Colours part: both handles are read without a null test, so a subcommand with
    // Background alone must not call this.
    bool TransparencyGiven() const { return Transparent->count() || Opaque->count(); }
    // Needs Colours or Background, which create BackgroundColor; FileOption exists for any Parts.
    // It tells whether a background could have been set, by the colour itself or through a
    // settings file.
    bool BackgroundGiven() const { return BackgroundColor->count() || FileOption->count(); }

    // Each option given sets its own field; the others keep Settings' values.
    TExportSettings Over(TExportSettings Settings) const {
        // The null test covers subcommands without Timing. The count test matters as well:
        // FramesPerSecond is 0 until the option is given, and copying that 0 would wipe the rate
        // from the settings.
        if (Fps && Fps->count()) Settings.FramesPerSecond = FramesPerSecond;
        // The two flags exclude each other, so once one of them is present, the count of --loop
        // alone decides between 1 and 0. With neither, the value from the settings file or the
        // defaults stands.
        if (Loop && (Loop->count() || NoLoop->count())) Settings.Loop = Loop->count() ? 1 : 0;
        if (Transparent && (Transparent->count() || Opaque->count()))
            Settings.Transparent = Transparent->count() ? 1 : 0;
        // A colour given on the command line has to turn transparency off and the custom
        // background on, or a settings file with other values would keep it from showing. It comes
        // after the transparency step so that its 0 is the final value; --opaque together with
        // --background agrees with it.
        if (BackgroundColor && BackgroundColor->count()) {
            Settings.Transparent = 0;
            Settings.CustomBackground = 1;
            // ParseColor has a value here, because the check on --background has already refused
            // text it cannot read.
            Settings.BackgroundColor = *ParseColor(Background);
        }
        return Settings;
    }
};

// Parts is a set of TSettingsParts bits: Timing | Colours is 5 and adds --fps and the colour
// options but no loop flags. Handles for the bits left out stay null, which Over relies on to
// leave those settings alone.
void AddSettingsOptions(CLI::App& Command, TSettingsOptions& O, unsigned Parts) {
    if (Parts & Timing)
        O.Fps = Command.add_option("--fps", O.FramesPerSecond, "Frames per second, 1 to 15 (default 15)")
                    ->check(CLI::Range(1, 15));
    if (Parts & Looping) {
        O.Loop = Command.add_flag("--loop")->description("Play in a loop (the default)");
        // Excluding works in both directions, so giving --loop and --no-loop in either order is a
        // usage error.
        O.NoLoop = Command.add_flag("--no-loop")->description("Play once")->excludes(O.Loop);
    }
    if (Parts & Colours) {
        O.Transparent = Command.add_flag("--transparent")->description("Background transparent (the default)");
        O.Opaque = Command.add_flag("--opaque")
                       ->description("Background opaque, in the BAM's own colour (second generation: black)")
                       ->excludes(O.Transparent);
    }
    // Colours brings --background along with the transparency flags; Background brings it without
    // them.
    if (Parts & (Colours | Background)) {
        O.BackgroundColor =
            Command.add_option("--background", O.Background, "Background opaque, in this colour (RRGGBB)")
                ->check([](const std::string& Text) {
                    // A validator answers with an empty string to accept the text and with the
                    // error message to refuse it.
                    return ParseColor(Text) ? std::string() : "expects a colour as RRGGBB, such as FF00FF";
                });
        // Transparent is null when just Background was asked for, so the exclusion is added
        // conditionally. --opaque is not excluded, as it asks for the same opacity as a colour
        // does.
        if (O.Transparent) O.BackgroundColor->excludes(O.Transparent);
    }
    O.FileOption =
        Command.add_option("--settings", O.File, "A settings.dat to take the options from, instead of the defaults");
}

// Runs Step under the settings O gives; a settings file that cannot be read fails
// naming it.
int RunWithSettings(const TSettingsOptions& O, const std::string& Source, const std::string& Output,
                    const std::function<void(const TExportSettings&)>& Step) {
    // The settings are layered from weakest to strongest: built-in defaults, then the settings
    // file, then the options on the command line. The file replaces the whole structure, so it has
    // to be read before Over applies the single options.
    TExportSettings settings = BuiltInDefaults();
    if (!O.File.empty()) {
        // The file is read in a Run of its own so that a failure is reported against O.File and
        // not against the source being converted. The comma expression stores the settings and
        // then yields ExitDone as the step's code; the same form is used throughout for steps that
        // return no code themselves.
        const int code = Run(O.File, "", [&] { return settings = ReadSettingsFile(O.File), ExitDone; });
        if (code != ExitDone) return code;
    }
    settings = O.Over(settings);
    // Only now are Source and Output the names a failure is told with. Step returns nothing, so it
    // signals failure by throwing.
    return Run(Source, Output, [&] { return Step(settings), ExitDone; });
}

// ---- the subcommands ----
// Each keeps its option values in a block shared by its option bindings and by the
// command it leaves in Command when it is chosen.

// --type of `list` for a game.
const std::map<std::string, std::optional<uint16_t>> ListTypes = {
    {"bam", ResTypeBAM}, {"mos", ResTypeMOS}, {"pvrz", ResTypePVRZ}, {"tis", ResTypeTIS}, {"wed", ResTypeWED},
    {"all", std::nullopt}};

void DefineList(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Archive, Type = "all";
        bool Json = false;
    };
    // The parser keeps plain references to the fields of this block, so it must outlive this
    // function. The callback below holds a copy of the pointer for as long as the App exists, and
    // the command holds another for its run.
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("list", "One line per entry of a BIF archive: index, kind (BAM, MOS or -), "
                                               "resource type, offset, size; or per resource of a game (its "
                                               "chitin.key): name, type, and where it is");
    sub->add_option("ARCHIVE", o->Archive, "The .bif archive, or a game's chitin.key")->required();
    CLI::Option* type =
        sub->add_option("--type", o->Type,
                        "A game's resources of this type only: bam, mos, pvrz, tis, wed, or all (the default: every "
                        "type the key names, the others shown by their number)")
            ->check(CLI::IsMember(ListTypes));
    sub->add_flag("--json", o->Json, "One JSON document instead of lines");
    sub->footer("A game's resource is where the game reads it from: \"archive data/AREA.bif entry 3\" (the entry\n"
                "as `list data/AREA.bif` counts it), \"override override/NAME.BAM\", or \"missing: why\".\n"
                "Example: kadrograf-cli list demo.bif\n"
                "Example: kadrograf-cli list demo/chitin.key --type bam");
    // The callback runs inside app.parse, once the options have been read, and does no work beyond
    // storing the command. main runs that command after parsing, so failures of the work are not
    // mixed with parse errors. Command is captured by reference because it is main's variable that
    // has to be filled.
    sub->callback([o, type, &Command] {
        Command = [o, type] {
            return Run(o->Archive, "", [&] {
                // Whether the source is a game can take reading its first bytes, so the choice is
                // made here and not by the parser. The default type "all" maps to nullopt, which
                // lists resources of any type.
                if (IsKeyFile(o->Archive))
                    return ListGame(o->Archive, ListTypes.at(o->Type), o->Json, std::cout), ExitDone;
                // The test is on the option's presence, not its value: even an explicit --type all
                // is refused for an archive.
                if (type->count()) throw EUsageError("--type applies to a game's chitin.key only");
                return ListArchive(o->Archive, o->Json, std::cout), ExitDone;
            });
        };
    });
}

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
            // The source text is parsed inside the step, so an index out of range or a malformed
            // resource name raised by ParseSourceName ends as a usage error with its own exit
            // code.
            return Run(o->Source, "", [&] {
                return DescribeResource(ParseSourceName(o->Source), o->Json, std::cout), ExitDone;
            });
        };
    });
}

void DefineFrame(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output, Format;
        int Cycle = 0, Frame = 0;
        // 8 is a key of Depths, so the lookup in the command works without --depth. Whether the
        // user gave it is asked of the option, not of this value.
        int Depth = 8;  // the built-in default
        TSettingsOptions Settings;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("frame", "One BAM frame on its cycle's canvas: a BMP, as the viewer's "
                                                "\"Сохранить как .bmp\" writes it, or a PNG (the first generation "
                                                "in the BAM's palette, the second with its alpha)");
    sub->add_option("SOURCE", o->Source, "A .bam file, ARCHIVE.bif:INDEX, or GAME/chitin.key:NAME.BAM")->required();
    sub->add_option("--cycle", o->Cycle, "Cycle, counted from 1")->required()->check(CountedFromOne);
    sub->add_option("--frame", o->Frame, "Frame of the cycle, counted from 1")->required()->check(CountedFromOne);
    sub->add_option("-o,--output", o->Output, "The BMP or PNG file to write")->required();
    CLI::Option* format = AddPictureFormat(*sub, o->Format);
    CLI::Option* depth = AddDepth(*sub, o->Depth, "BMP: bits per pixel, 4, 8, 16, 24 or 32 (default 8)");
    AddSettingsOptions(*sub, o->Settings, Colours);
    sub->footer("The colour options and --settings apply to a PNG, --depth to a BMP; --background and --settings\n"
                "also to a second-generation frame's BMP below 32 bits, drawn over that colour (default black).\n"
                "Example: kadrograf-cli frame hero.bam --cycle 1 --frame 3 -o hero.bmp --depth 24\n"
                "Example: kadrograf-cli frame hero.bam --cycle 1 --frame 3 -o hero.png --opaque");
    sub->callback([o, format, depth, &Command] {
        Command = [o, format, depth] {
            // The format has to be settled before the conflicts are checked, since it may come
            // from the output's name. With -o hero.png, --depth 8 is refused although 8 is also
            // the default.
            const TPictureFormat chosen = ChosenFormat(o->Output, format, o->Format);
            if (chosen == TPictureFormat::PNG && depth->count()) return UsageFailure("--depth applies to a BMP only");
            // --background is left out of this test because it has a use in a BMP too, for
            // second-generation frames below 32 bits.
            if (chosen == TPictureFormat::BMP && o->Settings.TransparencyGiven())
                return UsageFailure("--transparent and --opaque apply to a PNG only");
            return RunWithSettings(o->Settings, o->Source, o->Output, [&](const TExportSettings& Settings) {
                ConvertFrame(ParseSourceName(o->Source), o->Cycle, o->Frame, chosen, Depths.at(o->Depth), Settings,
                             o->Output);
            });
        };
    });
}

void DefineMOS(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output, Format;
        // 0 stands for no depth given. It is not a key of Depths, so it must not be looked up
        // unless the option is present.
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
    // With Background alone the transparency handles stay null, so the command below may ask
    // BackgroundGiven but not TransparencyGiven.
    AddSettingsOptions(*sub, o->Settings, Background);
    sub->footer("--background and --settings apply to a second-generation picture's BMP below 32 bits, drawn over\n"
                "that colour (default black).\n"
                "Example: kadrograf-cli mos valley.mos -o valley.bmp\n"
                "Example: kadrograf-cli mos valley.mos -o valley.png");
    sub->callback([o, format, depth, &Command] {
        // Becomes nullopt when --depth is absent, which leaves the picture its own depth. This has
        // to wait for the callback: while the options are being defined, count() is still 0.
        const auto converted = depth->count() ? std::optional(Depths.at(o->Depth)) : std::nullopt;
        Command = [o, format, converted] {
            const TPictureFormat chosen = ChosenFormat(o->Output, format, o->Format);
            if (chosen == TPictureFormat::PNG && converted) return UsageFailure("--depth applies to a BMP only");
            // Unlike in `frame`, --settings is refused here together with --background: the
            // background is all this subcommand would take from the file, and a PNG has no use for
            // it.
            if (chosen == TPictureFormat::PNG && o->Settings.BackgroundGiven())
                return UsageFailure("--background and --settings apply to a BMP only");
            return RunWithSettings(o->Settings, o->Source, o->Output, [&](const TExportSettings& Settings) {
                ConvertMOS(ParseSourceName(o->Source), chosen, converted, Settings, o->Output);
            });
        };
    });
}

// --doors of `area`.
const std::map<std::string, bool> DoorStates = {{"open", false}, {"closed", true}};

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
            // No settings options exist for an area, so the step goes straight to Run and not
            // through RunWithSettings.
            return Run(o->Source, o->Output, [&] {
                const std::vector<std::string> notes = ConvertArea(
                    ParseSourceName(o->Source), {.DoorsClosed = DoorStates.at(o->Doors)}, chosen, o->Output);
                // Notes about missing tiles go to standard error with the source's name, and the
                // code is still ExitDone: a script sees success once the picture has been written,
                // even with magenta tiles in it.
                for (const std::string& note : notes) std::cerr << "kadrograf-cli: " << o->Source << ": " << note << '\n';
                return ExitDone;
            });
        };
    });
}

void DefineGif(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output;
        int Cycle = 0;
        bool Halftone = false;
        TSettingsOptions Settings;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("gif", "A whole BAM cycle as an animated GIF");
    sub->add_option("SOURCE", o->Source, "A .bam file, ARCHIVE.bif:INDEX, or GAME/chitin.key:NAME.BAM")->required();
    sub->add_option("--cycle", o->Cycle, "Cycle, counted from 1")->required()->check(CountedFromOne);
    sub->add_option("-o,--output", o->Output, "The GIF file to write")->required();
    // Timing, Looping and Colours together are 7, so every handle in the settings options is set
    // for this subcommand.
    AddSettingsOptions(*sub, o->Settings, Timing | Looping | Colours);
    sub->add_flag("--halftone", o->Halftone,
                  "Each frame in the 8-bit halftone palette, exactly as the viewer's \"Сохранить как .gif\" "
                  "writes it, instead of the BAM's own palette");
    sub->footer("Example: kadrograf-cli gif demo.bif:0 --cycle 1 -o walk.gif --fps 10 --opaque");
    sub->callback([o, &Command] {
        Command = [o] {
            // Without --halftone the cycle keeps the BAM's own palette. The colour mode is passed
            // beside the settings and not in them, so a settings.dat has no influence on it.
            const TGifColors colors = o->Halftone ? TGifColors::Halftone : TGifColors::OwnPalette;
            return RunWithSettings(o->Settings, o->Source, o->Output, [&](const TExportSettings& Settings) {
                ConvertCycle(ParseSourceName(o->Source), o->Cycle, Settings, colors, o->Output);
            });
        };
    });
}

void DefineApng(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output;
        int Cycle = 0;
        TSettingsOptions Settings;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("apng", "A whole BAM cycle as an animated PNG: the first generation in the "
                                               "BAM's own palette exactly, the second with its alpha");
    sub->add_option("SOURCE", o->Source, "A .bam file, ARCHIVE.bif:INDEX, or GAME/chitin.key:NAME.BAM")->required();
    sub->add_option("--cycle", o->Cycle, "Cycle, counted from 1")->required()->check(CountedFromOne);
    sub->add_option("-o,--output", o->Output, "The PNG file to write")->required();
    // The same three parts as for `gif`, so --fps, the loop flags and the colour options act alike
    // on both animation formats. There is no palette choice here.
    AddSettingsOptions(*sub, o->Settings, Timing | Looping | Colours);
    sub->footer("Example: kadrograf-cli apng demo.bif:0 --cycle 1 -o walk.png --fps 10 --no-loop");
    sub->callback([o, &Command] {
        Command = [o] {
            return RunWithSettings(o->Settings, o->Source, o->Output, [&](const TExportSettings& Settings) {
                ConvertCycleAPNG(ParseSourceName(o->Source), o->Cycle, Settings, o->Output);
            });
        };
    });
}

void DefineSheet(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output;
        int Cycle = 0;
        TSettingsOptions Settings;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand(
        "sheet", "Every cycle of a BAM, or one, as a sprite sheet: the frames packed into one PNG atlas, and "
                 "OUT.json beside OUT.png in TexturePacker's \"JSON (Hash)\" layout (each frame's rectangle, "
                 "its place on the canvas, the hot spot as pivot and anchor, its duration; cycles as frameTags "
                 "and animations), which Phaser and PixiJS load as it is");
    sub->add_option("SOURCE", o->Source, "A .bam file, ARCHIVE.bif:INDEX, or GAME/chitin.key:NAME.BAM")->required();
    CLI::Option* cycle =
        sub->add_option("--cycle", o->Cycle, "Only this cycle, counted from 1 (default: every cycle)")
            ->check(CountedFromOne);
    sub->add_option("-o,--output", o->Output, "The PNG atlas to write; the JSON takes its name with .json")
        ->required();
    // Looping is left out, so the loop handles stay null and Over keeps the Loop value of the
    // settings as it is.
    AddSettingsOptions(*sub, o->Settings, Timing | Colours);
    sub->footer("--fps sets each frame's duration.\n"
                "Example: kadrograf-cli sheet hero.bam -o hero.png   # writes hero.png and hero.json");
    sub->callback([o, cycle, &Command] {
        // Cycle is 0 until the option is given, and 0 is outside the range counted from 1. An
        // absent option is therefore passed on as nullopt, meaning every cycle, and not as a
        // number.
        const auto chosen = cycle->count() ? std::optional(o->Cycle) : std::nullopt;
        Command = [o, chosen] {
            return RunWithSettings(o->Settings, o->Source, o->Output, [&](const TExportSettings& Settings) {
                ConvertSheet(ParseSourceName(o->Source), chosen, Settings, o->Output);
            });
        };
    });
}

const std::map<std::string, TBatchFormat> BatchFormats = {
    {"gif", TBatchFormat::GIF}, {"apng", TBatchFormat::APNG}, {"png", TBatchFormat::PNG}, {"sheet", TBatchFormat::Sheet}};

void DefineExportAll(CLI::App& App, TCommand& Command) {
    const auto o = std::make_shared<TBatchRequest>();
    // The request stores the format as an enum value while the parser checks a word, so the word
    // is kept apart and translated in the callback. "gif" is a key of BatchFormats, so the
    // translation also works when --format is absent.
    const auto format = std::make_shared<std::string>("gif");
    // hardware_concurrency may return 0 when the number of cores is unknown; max turns that into
    // one job. The value must be set before --jobs is defined below, because capture_default_str
    // copies it into the help text at that moment.
    o->Jobs = std::max(std::thread::hardware_concurrency(), 1u);
    CLI::App* sub = App.add_subcommand(
        "export-all", "Every BAM and MOS, in parallel, under the built-in options: by default every cycle of every "
                      "BAM to a GIF (in the BAM's own palette) and every MOS to a BMP; see --format for the others");
    sub->add_option("SOURCE", o->Sources,
                    "Archives, .bam and .mos files, ARCHIVE.bif:INDEX, games (their chitin.key: every BAM and "
                    "MOS of the game), GAME/chitin.key:NAME.BAM, or folders (their .bif, .bam and .mos files; "
                    "subfolders are not entered)")
        ->required();
    sub->add_option("-o,--output", o->OutDir, "The folder to write into; made when missing")->required();
    sub->add_option("--jobs", o->Jobs, "Resources converted at once (default: one per core)")
        ->check(CLI::Range(1u, 1024u))
        ->capture_default_str();
    sub->add_option("--format", *format,
                    "gif (the default): every cycle to a GIF, every MOS to a BMP; apng: every cycle to an "
                    "animated PNG; png: every frame of every cycle, on the cycle's canvas, to a PNG; sheet: every "
                    "BAM to one sprite sheet of all its cycles and its JSON. With apng, png and sheet every MOS "
                    "is written as a PNG")
        ->check(CLI::IsMember(BatchFormats));
    sub->footer("Example: kadrograf-cli export-all demo -o out --jobs 2\n"
                "Names say where each file came from: demo.bif-0003-cycle02.gif, hero-cycle01.gif, valley.bmp;\n"
                "hero-cycle01.png (apng), hero-cycle01-004.png (png: frame 4 of cycle 1), hero-sheet.png and\n"
                "hero-sheet.json (sheet), valley.png. A game's resources are named after themselves:\n"
                "CDMB1G11-cycle01.gif, AR0100.bmp, and a game's areas (each WED, drawn from its tileset with\n"
                "its doors open) AR0100-area.png.\n"
                "Example: kadrograf-cli export-all demo/chitin.key -o out");
    sub->callback([o, format, &Command] {
        // Format is filled in before the command is stored, so the request is complete when
        // ExportAll receives it and the command needs to hold nothing but o.
        o->Format = BatchFormats.at(*format);
        Command = [o] {
            // With several sources there is no single one to blame, so an exception that reaches
            // Run is reported against the output folder.
            return Run(o->OutDir, "", [&] {
                // Descriptor 2 is standard error, the second stream given to the progress object,
                // so the terminal test holds for that stream and not for standard output.
                TBatchProgress progress(std::cout, std::cerr, ::isatty(2) != 0);
                // A false result gives ExitFailed without an exception, so Run prints no message
                // of its own for it.
                return ExportAll(*o, progress) ? ExitDone : ExitFailed;
            });
        };
    });
}

// "X,Y" of --center: two whole numbers.
std::optional<TCenter> ParseCenter(const std::string& Text) {
    const size_t comma = Text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    try {
        size_t xEnd = 0, yEnd = 0;
        // stol throws invalid_argument for text without a number, such as the empty part of ",5",
        // and out_of_range for one too large for long. Both are logic_error, so the handler below
        // turns them into nullopt.
        const long x = std::stol(Text.substr(0, comma), &xEnd);
        const long y = std::stol(Text.substr(comma + 1), &yEnd);
        // Both numbers must use up their whole part. For "24,70" the comma is at 2 and xEnd is 2;
        // yEnd is 2 and 5 - 2 - 1 is 2, so it passes. For "1,2,3" the second part is "2,3", of
        // which stol reads one character out of three, so it is refused. The limits are those of a
        // signed 16-bit number and are tested before narrowing to int32_t.
        if (xEnd != comma || yEnd != Text.size() - comma - 1 || x < -32768 || x > 32767 || y < -32768 || y > 32767)
            return std::nullopt;
        return TCenter{int32_t(x), int32_t(y)};
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

// --dxt and --quality of `build --v2`.
const std::map<std::string, TDxt> DxtFormats = {{"dxt1", TDxt::Dxt1}, {"dxt5", TDxt::Dxt5}};
const std::map<std::string, TDxtQuality> DxtQualities = {{"fast", TDxtQuality::Fast}, {"best", TDxtQuality::Best}};

// Whether Output names a MOS (by its extension, any case) rather than a BAM.
bool IsMosOutput(const std::string& Output) { return LowerExtension(Output) == ".mos"; }

// Whether Output names a tileset.
bool IsTisOutput(const std::string& Output) { return LowerExtension(Output) == ".tis"; }

// --pvrz-start: a page number, or "auto" (the first free run), as nullopt.
std::optional<uint32_t> ParsePageStart(const std::string& Text) {
    // "auto" is also the default text of the option, so an absent --pvrz-start takes this path as
    // well. A number such as "1200" is returned as it is; the option's check has refused those
    // above 9999.
    if (Text == "auto") return std::nullopt;
    return uint32_t(std::stoul(Text));
}

// The output's extension picks one of three paths in the command: tileset, MOS, or BAM for
// anything else. Each path first refuses options that do not fit, then reads the inputs under
// their own names, and last builds under the output's name. An input that fails therefore ends the
// command before building starts.
void DefineBuild(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::vector<std::string> Inputs;
        // Dxt is empty by default because the absence of a choice has a meaning of its own: the
        // format is then picked per page. Quality and FirstPage start with words that their
        // lookups accept.
        std::string Output, Center = "0,0", Palette, Dxt, Quality = "best", FirstPage = "auto", Game;
        uint32_t Colors = 256, AlphaThreshold = DefaultAlphaThreshold;
        bool SecondGeneration = false, Force = false;
        // The handles are kept so the command can tell an option that was given from one that
        // merely has its default value. --colors 256 and no --colors leave the same number in
        // Colors.
        CLI::Option *ColorsOption = nullptr, *ThresholdOption = nullptr, *PaletteOption = nullptr,
                    *DitherOption = nullptr, *ShadowOption = nullptr, *CompressOption = nullptr,
                    *CenterOption = nullptr, *FirstPageOption = nullptr, *GameOption = nullptr;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand(
        "build", "A BAM built from pictures, animations, sprite sheets, descriptions and other BAMs, with one "
                 "palette for every frame; a MOS built from a picture; or a tileset converted from a tileset of "
                 "either generation (the output's extension says which). With --v2, a second-generation BAM, MOS "
                 "or tileset on texture pages written beside it");
    sub->add_option("INPUT", o->Inputs,
                    "For a BAM: PNG, BMP or GIF pictures (one frame each; those given in a row make one cycle); an "
                    "animated GIF or PNG (one cycle, each frame trimmed to its visible pixels); a sprite sheet's JSON "
                    "as `sheet` writes it; a description JSON (see the README); a BAM of either generation, as a "
                    "file, ARCHIVE.bif:INDEX or GAME/chitin.key:NAME.BAM. The cycles of the inputs follow one "
                    "another. For a MOS: one PNG, BMP or GIF picture, or a MOS of either generation, given as a BAM is. "
                    "For a tileset: one TIS file of either generation, its pages beside it")
        ->required();
    sub->add_option("-o,--output", o->Output, "The file to write: a .mos file makes a MOS, a .tis file a tileset, any other a BAM")->required();
    o->ColorsOption = sub->add_option("--colors", o->Colors,
                                      "Palette entries in all (of every MOS tile's palette), the transparent key "
                                      "(and shadow) included, 2 to 256 (default 256); true-colour inputs are "
                                      "quantised to them")
                          ->check(CLI::Range(2u, 256u));
    o->DitherOption = sub->add_flag("--dither")->description("Floyd-Steinberg dithering when colours are mapped (default off)");
    o->PaletteOption = sub->add_option("--palette", o->Palette,
                                       "A BAM: map every frame onto this palette: a BAM, a palettised PNG or BMP, "
                                       "or a 768-byte .pal/.act")
                           ->excludes(o->ColorsOption);
    o->ShadowOption = sub->add_flag("--shadow")->description("A BAM: reserve entry 1 for the shadow creature animations draw");
    o->ThresholdOption = sub->add_option("--alpha-threshold", o->AlphaThreshold,
                                         "Pixels with less alpha are transparent (in a MOS, key green), 0 to 255 "
                                         "(default 128)")
                             ->check(CLI::Range(0u, 255u));
    // The check guarantees that ParseCenter has a value for text the user gives, and the default
    // "0,0" parses as well. The command depends on both when it dereferences the result.
    o->CenterOption = sub->add_option("--center", o->Center,
                                      "A BAM: the hot spot X,Y of pictures and animations, from the top left "
                                      "(default 0,0)")
                          ->check([](const std::string& Text) {
                              return ParseCenter(Text) ? std::string() : "expects X,Y such as 12,40";
                          });
    o->CompressOption = sub->add_flag("--compress")->description("Write a compressed BAM or MOS (BAMC, MOSC)");
    CLI::Option* v2 = sub->add_flag("--v2", o->SecondGeneration,
                                    "Write a second-generation BAM or MOS whose pixels keep their colours and "
                                    "alpha, on texture pages MOSnnnn.PVRZ written beside it; a tileset of page "
                                    "tiles on pages named after it (AR0100.TIS: A010000.PVRZ, A010001.PVRZ...)");
    // The two validators are joined by "or": a number in the range or the word auto passes.
    // needs(v2) makes the parser refuse the option when --v2 is absent, as it does for the other
    // page options below.
    o->FirstPageOption = sub->add_option("--pvrz-start", o->FirstPage,
                    "--v2: the first page number, 0 to 9999, or auto (the default): the first run of numbers "
                    "from 1000 that no page file beside OUT (nor the --game) has")
        ->check(CLI::Range(0u, 9999u) | CLI::IsMember({"auto"}))
        ->needs(v2);
    o->GameOption = sub->add_option("--game", o->Game,
                    "--v2: a game's chitin.key; page numbers its key names are never used, nor those of page "
                    "files in its override folder unless --force")
        ->check(CLI::ExistingFile)
        ->needs(v2);
    sub->add_option("--dxt", o->Dxt, "--v2: dxt1 or dxt5 for every page (default: dxt1 for a page nothing "
                                      "translucent is on, else dxt5)")
        ->check(CLI::IsMember(DxtFormats))
        ->needs(v2);
    sub->add_option("--quality", o->Quality, "--v2: fast or best (default): libsquish's range or cluster fit")
        ->check(CLI::IsMember(DxtQualities))
        ->needs(v2);
    sub->add_flag("--force", o->Force, "--v2: write over page files of the numbers --pvrz-start gives, or of a tileset's pages")->needs(v2);
    // These options concern first-generation output and cannot be combined with --v2. --center is
    // not among them, since a hot spot is wanted for a BAM of either generation.
    for (CLI::Option* first : {o->ColorsOption, o->DitherOption, o->PaletteOption, o->ShadowOption,
                               o->ThresholdOption, o->CompressOption})
        first->excludes(v2);
    sub->footer("A picture's own palette (at most 256 colours, shared by every frame) is kept with its indexes;\n"
                "other pictures get one palette from the quantiser. Entry 0 is the transparent key, green\n"
                "0,255,0; opaque key-green pixels take the nearest other colour. A MOS tile, or a tile drawn\n"
                "from a page, of at most 256 colours keeps them exactly.\n"
                "Example: kadrograf-cli build walk1.png walk2.png walk3.png --center 24,70 -o WALK.BAM\n"
                "Example: kadrograf-cli build hero.json -o HERO.BAM --compress   # a sheet or a description\n"
                "Example: kadrograf-cli build map.png -o AR0100.MOS\n"
                "Example: kadrograf-cli build classic/AR0100.TIS --v2 -o override/AR0100.TIS   # pages A010000.PVRZ...\n"
                "Example: kadrograf-cli build map.png --v2 --game bg2ee/chitin.key --pvrz-start auto -o override/AR0100.MOS");
    sub->callback([o, &Command] {
        Command = [o] {
            // A field is set only when its option was on the command line, so ChooseOptions can
            // tell a deliberate value from a default. Filling in the defaults here would make each
            // of them look like the user's choice.
            TDescribedOptions given;
            if (o->ColorsOption->count()) given.Colors = o->Colors;
            if (o->ThresholdOption->count()) given.AlphaThreshold = o->AlphaThreshold;
            if (o->PaletteOption->count()) given.Palette = o->Palette;
            if (o->DitherOption->count()) given.Dither = true;
            if (o->ShadowOption->count()) given.Shadow = true;
            if (o->CompressOption->count()) given.Compress = true;
            if (o->SecondGeneration) given.SecondGeneration = true;
            given.FirstPage = ParsePageStart(o->FirstPage);
            // Adds the page options to what ChooseOptions decided, for all three kinds of output.
            // It works on its own copy and returns it. The reference captures are valid because
            // the lambda is called only while this command is running.
            const auto pageOptions = [&](TBuildOptions options) {
                options.Game = o->Game;
                // An empty Dxt leaves the options' own value, as looking up an empty text would
                // throw.
                if (!o->Dxt.empty()) options.Dxt = DxtFormats.at(o->Dxt);
                options.Quality = DxtQualities.at(o->Quality);
                options.Force = o->Force;
                return options;
            };
            if (IsTisOutput(o->Output)) {
                // INPUT is required, so the list has at least one element; this leaves exactly
                // one, which is why front() is enough below.
                if (o->Inputs.size() != 1)
                    return UsageFailure("a tileset is converted from one tileset; " +
                                        std::to_string(o->Inputs.size()) + " inputs were given");
                // The first option in this order that was given is the one reported. --colors and
                // --dither are missing from the list on purpose of the check: they remain usable
                // when a tileset is converted.
                for (const CLI::Option* unfit : {o->PaletteOption, o->ShadowOption, o->CenterOption, o->GameOption,
                                                 o->FirstPageOption, o->CompressOption, o->ThresholdOption})
                    if (unfit->count())
                        return UsageFailure(unfit->get_name() + " is not for a tileset" +
                                            (unfit == o->FirstPageOption ? ": its pages are numbered from 0" : ""));
                TArea tiles;
                // Reading runs on its own so that a failure names the input. The result is kept
                // outside the lambda for the building step, and a code other than ExitDone returns
                // before the output is opened.
                const int read = Run(o->Inputs.front(), "", [&] { return tiles = OpenTilesetFile(o->Inputs.front()), ExitDone; });
                if (read != ExitDone) return read;
                return Run(o->Output, o->Output, [&] {
                    // There are no input sprites on this path, so ChooseOptions gets an empty list
                    // and works from the command line's options alone.
                    BuildTilesetFile(tiles, pageOptions(ChooseOptions(given, {})), o->Output, std::cout);
                    return ExitDone;
                });
            }
            if (IsMosOutput(o->Output)) {
                if (o->Inputs.size() != 1)
                    return UsageFailure("a MOS is built from one picture; " + std::to_string(o->Inputs.size()) +
                                        " inputs were given");
                // A shorter list than for a tileset: compression, the alpha threshold, --game and
                // --pvrz-start all have a use for a MOS and pass.
                for (const CLI::Option* bamOnly : {o->PaletteOption, o->ShadowOption, o->CenterOption})
                    if (bamOnly->count()) return UsageFailure(bamOnly->get_name() + " is for a BAM, not a MOS");
                TPngImage picture;
                // The picture is read completely before the output step begins, so the Run below
                // can name the output as both source and output without hiding an input's failure.
                const int read = Run(o->Inputs.front(), "", [&] { return picture = ReadPictureInput(o->Inputs.front()), ExitDone; });
                if (read != ExitDone) return read;
                return Run(o->Output, o->Output, [&] {
                    BuildPicture(picture, pageOptions(ChooseOptions(given, {})), o->Output, std::cout);
                    return ExitDone;
                });
            }
            std::vector<TInputSprite> inputs;
            // The range check on --alpha-threshold keeps a given value within 0 to 255, so the
            // cast loses nothing. It is worked out before the loop because the inputs are read
            // with it.
            const uint8_t threshold = uint8_t(given.AlphaThreshold.value_or(DefaultAlphaThreshold));
            // Inputs are appended in command-line order, which is the order in which their cycles
            // follow one another. Each has its own Run, so the message names the input at fault,
            // and the first failure ends the command with nothing built.
            for (const std::string& input : o->Inputs) {
                const int read = Run(input, "", [&] {
                    return inputs.push_back(ReadInput(input, *ParseCenter(o->Center), threshold)), ExitDone;
                });
                if (read != ExitDone) return read;
            }
            return Run(o->Output, o->Output, [&] {
                // Here ChooseOptions also receives the inputs that were read, unlike on the
                // tileset and MOS paths, so it has to be called after the loop has filled them.
                BuildSprite(inputs, pageOptions(ChooseOptions(given, inputs)), o->Output, std::cout, std::cerr);
                return ExitDone;
            });
        };
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Inspects and converts BAM animations, MOS pictures and areas (WED maps drawn from their TIS "
                 "tilesets), loose or inside BIF archives. "
                 "A SOURCE is a .bam or .mos file, ARCHIVE.bif:INDEX with the entry index `list` shows, "
                 "or GAME/chitin.key:NAME.BAM (or NAME.MOS), a resource of a game by its name.",
                 "kadrograf-cli");
    // Exactly one subcommand is required, so a parse that returns normally has run one of the
    // callbacks and filled command.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("kadrograf-cli ") + ProgramVersion, "Print the version and exit");
    // Declared before the Define functions because their callbacks keep a reference to it; it must
    // still exist when app.parse runs the chosen one.
    TCommand command;
    DefineList(app, command);
    DefineInfo(app, command);
    DefineFrame(app, command);
    DefineMOS(app, command);
    DefineArea(app, command);
    DefineGif(app, command);
    DefineApng(app, command);
    DefineSheet(app, command);
    DefineExportAll(app, command);
    DefineBuild(app, command);
    try {
        // Option checks, exclusions and the chosen subcommand's callback all run in here. Nothing
        // has been converted yet when it returns.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return ParseFailure(app, e);
    }
    // Called outside the try block, since the command reports its own failures and returns their
    // code, which becomes the exit code of the process.
    return command();
}
