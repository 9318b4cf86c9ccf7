// kadrograf-cli: inspects BAM animations and MOS pictures, loose or inside BIF archives,
// and converts them to BMP and animated GIF files, one at a time or all at once on
// every core. It parses the command line, calls the same export functions as the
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
#include "cli/Convert.h"
#include "cli/Failures.h"
#include "cli/Inspect.h"

namespace {

using namespace kadrograf;
using namespace kadrograf::cli;

using TCommand = std::function<int()>;

// Runs one step of a command. A failure is told as "kadrograf-cli: <file>: <what is
// wrong>" and gives its exit code; Step gives the code otherwise.
int Run(const std::string& Source, const std::string& Output, const std::function<int()>& Step) {
    try {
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
    if (Error.get_exit_code() == 0) return App.exit(Error);  // --help, --version
    std::cerr << "kadrograf-cli: " << Error.what() << "\nRun with --help for more information.\n";
    return ExitUsage;
}

// RRGGBB, as in HTML colours, to a colour value (red in the low byte).
std::optional<TColor> ParseColor(const std::string& Text) {
    if (Text.size() != 6 || Text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    const unsigned long rgb = std::stoul(Text, nullptr, 16);
    return RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// BMP depths in bits per pixel.
const std::map<int, TPixelFormat> Depths = {{4, pf4bit}, {8, pf8bit}, {16, pf16bit}, {24, pf24bit}, {32, pf32bit}};

CLI::Option* AddDepth(CLI::App& Command, int& Bits, const char* Help) {
    return Command.add_option("--depth", Bits, Help)->check(CLI::IsMember(Depths));
}

// Cycles and frames are counted from 1, as the viewer shows them.
const CLI::Range CountedFromOne(1, 65535);

// ---- the subcommands ----
// Each keeps its option values in a block shared by its option bindings and by the
// command it leaves in Command when it is chosen.

void DefineList(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Archive;
        bool Json = false;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("list", "One line per entry of a BIF archive: index, kind (BAM, MOS or -), "
                                               "resource type, offset, size");
    sub->add_option("ARCHIVE", o->Archive, "The .bif archive")->required();
    sub->add_flag("--json", o->Json, "One JSON document instead of lines");
    sub->footer("Example: kadrograf-cli list demo.bif");
    sub->callback([o, &Command] {
        Command = [o] {
            return Run(o->Archive, "", [&] { return ListArchive(o->Archive, o->Json, std::cout), ExitDone; });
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
    sub->add_option("SOURCE", o->Source, "A .bam or .mos file, or ARCHIVE.bif:INDEX")->required();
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

void DefineFrame(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output;
        int Cycle = 0, Frame = 0;
        int Depth = 8;  // the built-in default
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("frame", "One BAM frame on its cycle's canvas as a BMP, as the viewer's "
                                                "\"Сохранить как .bmp\" writes it");
    sub->add_option("SOURCE", o->Source, "A .bam file, or ARCHIVE.bif:INDEX")->required();
    sub->add_option("--cycle", o->Cycle, "Cycle, counted from 1")->required()->check(CountedFromOne);
    sub->add_option("--frame", o->Frame, "Frame of the cycle, counted from 1")->required()->check(CountedFromOne);
    sub->add_option("-o,--output", o->Output, "The BMP file to write")->required();
    AddDepth(*sub, o->Depth, "Bits per pixel: 4, 8, 16, 24 or 32 (default 8)");
    sub->footer("Example: kadrograf-cli frame hero.bam --cycle 1 --frame 3 -o hero.bmp --depth 24");
    sub->callback([o, &Command] {
        Command = [o] {
            return Run(o->Source, o->Output, [&] {
                ConvertFrame(ParseSourceName(o->Source), o->Cycle, o->Frame, Depths.at(o->Depth), o->Output);
                return ExitDone;
            });
        };
    });
}

void DefineMOS(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output;
        int Depth = 0;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("mos", "A MOS picture as a BMP");
    sub->add_option("SOURCE", o->Source, "A .mos file, or ARCHIVE.bif:INDEX")->required();
    sub->add_option("-o,--output", o->Output, "The BMP file to write")->required();
    CLI::Option* depth = AddDepth(*sub, o->Depth, "Bits per pixel: 4, 8, 16, 24 or 32 (default: its own, 24)");
    sub->footer("Example: kadrograf-cli mos valley.mos -o valley.bmp");
    sub->callback([o, depth, &Command] {
        const auto converted = depth->count() ? std::optional(Depths.at(o->Depth)) : std::nullopt;
        Command = [o, converted] {
            return Run(o->Source, o->Output, [&] {
                return ConvertMOS(ParseSourceName(o->Source), converted, o->Output), ExitDone;
            });
        };
    });
}

void DefineGif(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::string Source, Output, SettingsFile, Background;
        int Cycle = 0, FramesPerSecond = 0;
        bool Halftone = false;
    };
    const auto o = std::make_shared<TOptions>();
    CLI::App* sub = App.add_subcommand("gif", "A whole BAM cycle as an animated GIF");
    sub->add_option("SOURCE", o->Source, "A .bam file, or ARCHIVE.bif:INDEX")->required();
    sub->add_option("--cycle", o->Cycle, "Cycle, counted from 1")->required()->check(CountedFromOne);
    sub->add_option("-o,--output", o->Output, "The GIF file to write")->required();
    CLI::Option* fps = sub->add_option("--fps", o->FramesPerSecond, "Frames per second, 1 to 15 (default 15)")
                           ->check(CLI::Range(1, 15));
    CLI::Option* loop = sub->add_flag("--loop")->description("Play in a loop (the default)");
    CLI::Option* noLoop = sub->add_flag("--no-loop")->description("Play once")->excludes(loop);
    CLI::Option* transparent = sub->add_flag("--transparent")->description("Background transparent (the default)");
    CLI::Option* opaque =
        sub->add_flag("--opaque")->description("Background opaque, in the BAM's own colour")->excludes(transparent);
    CLI::Option* background =
        sub->add_option("--background", o->Background, "Background opaque, in this colour (RRGGBB)")
            ->check([](const std::string& Text) {
                return ParseColor(Text) ? std::string() : "expects a colour as RRGGBB, such as FF00FF";
            })
            ->excludes(transparent);
    sub->add_option("--settings", o->SettingsFile, "A settings.dat to take the options from, instead of the defaults");
    sub->add_flag("--halftone", o->Halftone,
                  "Each frame in the 8-bit halftone palette, exactly as the viewer's \"Сохранить как .gif\" "
                  "writes it, instead of the BAM's own palette");
    sub->footer("Example: kadrograf-cli gif demo.bif:0 --cycle 1 -o walk.gif --fps 10 --opaque");
    sub->callback([=, &Command] {
        Command = [=] {
            TExportSettings settings = BuiltInDefaults();
            if (!o->SettingsFile.empty()) {
                const int code = Run(o->SettingsFile, "", [&] {
                    return settings = ReadSettingsFile(o->SettingsFile), ExitDone;
                });
                if (code != ExitDone) return code;
            }
            // Each option given sets its own field; the others keep the file's values.
            if (fps->count()) settings.FramesPerSecond = o->FramesPerSecond;
            if (loop->count() || noLoop->count()) settings.Loop = loop->count() ? 1 : 0;
            if (transparent->count() || opaque->count()) settings.Transparent = transparent->count() ? 1 : 0;
            if (background->count()) {
                settings.Transparent = 0;
                settings.CustomBackground = 1;
                settings.BackgroundColor = *ParseColor(o->Background);
            }
            const TGifColors colors = o->Halftone ? TGifColors::Halftone : TGifColors::BAMPalette;
            return Run(o->Source, o->Output, [&] {
                return ConvertCycle(ParseSourceName(o->Source), o->Cycle, settings, colors, o->Output), ExitDone;
            });
        };
    });
}

void DefineExportAll(CLI::App& App, TCommand& Command) {
    const auto o = std::make_shared<TBatchRequest>();
    o->Jobs = std::max(std::thread::hardware_concurrency(), 1u);
    CLI::App* sub = App.add_subcommand("export-all", "Every cycle of every BAM to a GIF (in the BAM's own palette) "
                                                     "and every MOS to a BMP, in parallel");
    sub->add_option("SOURCE", o->Sources,
                    "Archives, .bam and .mos files, ARCHIVE.bif:INDEX, or folders (their .bif, .bam and .mos "
                    "files; subfolders are not entered)")
        ->required();
    sub->add_option("-o,--output", o->OutDir, "The folder to write into; made when missing")->required();
    sub->add_option("--jobs", o->Jobs, "Resources converted at once (default: one per core)")
        ->check(CLI::Range(1u, 1024u))
        ->capture_default_str();
    sub->footer("Example: kadrograf-cli export-all demo -o out --jobs 2\n"
                "Names say where each file came from: demo.bif-0003-cycle02.gif, hero-cycle01.gif, valley.bmp.");
    sub->callback([o, &Command] {
        Command = [o] {
            return Run(o->OutDir, "", [&] {
                TBatchProgress progress(std::cout, std::cerr, ::isatty(2) != 0);
                return ExportAll(*o, progress) ? ExitDone : ExitFailed;
            });
        };
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Inspects and converts BAM animations and MOS pictures, loose or inside BIF archives. "
                 "A SOURCE is a .bam or .mos file, or ARCHIVE.bif:INDEX with the entry index `list` shows.",
                 "kadrograf-cli");
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("kadrograf-cli ") + ProgramVersion, "Print the version and exit");
    TCommand command;
    DefineList(app, command);
    DefineInfo(app, command);
    DefineFrame(app, command);
    DefineMOS(app, command);
    DefineGif(app, command);
    DefineExportAll(app, command);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return ParseFailure(app, e);
    }
    return command();
}
