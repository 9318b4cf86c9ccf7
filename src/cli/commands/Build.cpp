// `build`: a BAM, a MOS or a tileset built from its inputs.
#include "cli/commands/Commands.h"

#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Building.h"
#include "cli/Failures.h"
#include "cli/Resources.h"

namespace kadrograf::cli {

namespace {

// "X,Y" of --center: two whole numbers.
std::optional<TCenter> ParseCenter(const std::string& Text) {
    const size_t comma = Text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    try {
        size_t xEnd = 0, yEnd = 0;
        const long x = std::stol(Text.substr(0, comma), &xEnd);
        const long y = std::stol(Text.substr(comma + 1), &yEnd);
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
    if (Text == "auto") return std::nullopt;
    return uint32_t(std::stoul(Text));
}

}  // namespace

void DefineBuild(CLI::App& App, TCommand& Command) {
    struct TOptions {
        std::vector<std::string> Inputs;
        std::string Output, Center = "0,0", Palette, Dxt, Quality = "best", FirstPage = "auto", Game;
        uint32_t Colors = 256, AlphaThreshold = DefaultAlphaThreshold;
        bool SecondGeneration = false, Force = false;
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
            TDescribedOptions given;
            if (o->ColorsOption->count()) given.Colors = o->Colors;
            if (o->ThresholdOption->count()) given.AlphaThreshold = o->AlphaThreshold;
            if (o->PaletteOption->count()) given.Palette = o->Palette;
            if (o->DitherOption->count()) given.Dither = true;
            if (o->ShadowOption->count()) given.Shadow = true;
            if (o->CompressOption->count()) given.Compress = true;
            if (o->SecondGeneration) given.SecondGeneration = true;
            given.FirstPage = ParsePageStart(o->FirstPage);
            const auto pageOptions = [&](TBuildOptions options) {
                options.Game = o->Game;
                if (!o->Dxt.empty()) options.Dxt = DxtFormats.at(o->Dxt);
                options.Quality = DxtQualities.at(o->Quality);
                options.Force = o->Force;
                return options;
            };
            if (IsTisOutput(o->Output)) {
                if (o->Inputs.size() != 1)
                    return UsageFailure("a tileset is converted from one tileset; " +
                                        std::to_string(o->Inputs.size()) + " inputs were given");
                for (const CLI::Option* unfit : {o->PaletteOption, o->ShadowOption, o->CenterOption, o->GameOption,
                                                 o->FirstPageOption, o->CompressOption, o->ThresholdOption})
                    if (unfit->count())
                        return UsageFailure(unfit->get_name() + " is not for a tileset" +
                                            (unfit == o->FirstPageOption ? ": its pages are numbered from 0" : ""));
                TArea tiles;
                const int read = Run(o->Inputs.front(), "", [&] { return tiles = OpenTilesetFile(o->Inputs.front()), ExitDone; });
                if (read != ExitDone) return read;
                return Run(o->Output, o->Output, [&] {
                    BuildTilesetFile(tiles, pageOptions(ChooseOptions(given, {})), o->Output, std::cout);
                    return ExitDone;
                });
            }
            if (IsMosOutput(o->Output)) {
                if (o->Inputs.size() != 1)
                    return UsageFailure("a MOS is built from one picture; " + std::to_string(o->Inputs.size()) +
                                        " inputs were given");
                for (const CLI::Option* bamOnly : {o->PaletteOption, o->ShadowOption, o->CenterOption})
                    if (bamOnly->count()) return UsageFailure(bamOnly->get_name() + " is for a BAM, not a MOS");
                TPngImage picture;
                const int read = Run(o->Inputs.front(), "", [&] { return picture = ReadPictureInput(o->Inputs.front()), ExitDone; });
                if (read != ExitDone) return read;
                return Run(o->Output, o->Output, [&] {
                    BuildPicture(picture, pageOptions(ChooseOptions(given, {})), o->Output, std::cout);
                    return ExitDone;
                });
            }
            std::vector<TInputSprite> inputs;
            const uint8_t threshold = uint8_t(given.AlphaThreshold.value_or(DefaultAlphaThreshold));
            for (const std::string& input : o->Inputs) {
                const int read = Run(input, "", [&] {
                    return inputs.push_back(ReadInput(input, *ParseCenter(o->Center), threshold)), ExitDone;
                });
                if (read != ExitDone) return read;
            }
            return Run(o->Output, o->Output, [&] {
                BuildSprite(inputs, pageOptions(ChooseOptions(given, inputs)), o->Output, std::cout, std::cerr);
                return ExitDone;
            });
        };
    });
}

}  // namespace kadrograf::cli
