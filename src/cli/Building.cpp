#include "cli/Building.h"

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <ostream>

#include "cli/Convert.h"
#include "cli/Resources.h"
#include "formats/ResourceNames.h"
#include "formats/v2/PageCache.h"

namespace kadrograf::cli {

TInputSprite ReadInput(const std::string& Input, TCenter Center, uint8_t AlphaThreshold) {
    std::error_code error;
    if (std::filesystem::is_regular_file(Input, error)) return ReadInputFile(Input, Center, AlphaThreshold);
    TOpenedResource resource = OpenResourceOfKind(ParseSourceName(Input), KindBAM);
    return SpriteInput(*OpenSprite(resource));
}

void BuildSprite(const std::vector<TInputSprite>& Inputs, const TBuildOptions& Options, const std::string& Output,
                 std::ostream& Out, std::ostream& Warnings) {
    const TBuildReport report = BuildBAM(Inputs, Options, Output);
    for (const std::string& note : report.Notes) Warnings << "kadrograf-cli: " << note << '\n';
    Out << Output << ": " << Counted(report.Frames, "frame") << " in " << Counted(report.Cycles, "cycle") << ", ";
    if (Options.SecondGeneration) {
        if (report.Pages.empty()) Out << "no pages\n";
        else if (report.Pages.size() == 1) Out << "on page " << PageFileName(report.Pages.front()) << '\n';
        else Out << "on pages " << PageFileName(report.Pages.front()) << " to " << PageFileName(report.Pages.back()) << '\n';
        return;
    }
    if (report.PaletteKept) {
        Out << "the inputs' palette and indexes kept\n";
        return;
    }
    const TColourError& e = *report.ColourError;
    Out << "colours mapped onto " << (Options.PaletteFile.empty() ? "a palette of their own" : Options.PaletteFile)
        << ": mean colour error " << std::fixed << std::setprecision(2) << e.MeanDistance << " (PSNR ";
    if (std::isfinite(e.Psnr)) Out << e.Psnr << " dB";
    else Out << "infinite: exact";
    Out << ") over " << e.Pixels << " pixels\n";
}

}  // namespace kadrograf::cli
