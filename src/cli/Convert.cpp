#include "cli/Convert.h"

#include <algorithm>

#include "cli/Failures.h"
#include "formats/BAMImage.h"

namespace kadrograf::cli {

namespace {

std::string Counted(size_t Count, const char* Noun) {
    if (Count == 0) return std::string("no ") + Noun + 's';
    return std::to_string(Count) + ' ' + Noun + (Count == 1 ? "" : "s");
}

// The 0-based index of cycle Cycle (from 1); EResourceError when the BAM lacks it.
int CycleIndex(const TBAMImage& Image, int Cycle) {
    if (Cycle < 1 || size_t(Cycle) > Image.CycleFrames.size())
        throw EResourceError("no cycle " + std::to_string(Cycle) + ": the BAM has " +
                             Counted(Image.CycleFrames.size(), "cycle"));
    return Cycle - 1;
}

// CycleIndex of a cycle that must have frames.
int CycleWithFrames(const TBAMImage& Image, int Cycle) {
    const int cycle = CycleIndex(Image, Cycle);
    if (Image.CycleFrames[size_t(cycle)].empty())
        throw EResourceError("cycle " + std::to_string(Cycle) + " has no frames: nothing to write");
    return cycle;
}

}  // namespace

TPictureFormat PictureFormatOf(const std::string& Output, std::optional<TPictureFormat> Forced) {
    if (Forced) return *Forced;
    return LowerExtension(Output) == ".png" ? TPictureFormat::PNG : TPictureFormat::BMP;
}

void ConvertFrame(const TSourceName& Source, int Cycle, int Frame, TPictureFormat Format, TPixelFormat Depth,
                  const TExportSettings& Settings, const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindBAM);
    TOpenedBAM bam(resource);
    const TBAMImage& image = bam.Tables();
    const int cycle = CycleIndex(image, Cycle);
    const std::vector<uint16_t>& frames = image.CycleFrames[size_t(cycle)];
    if (Frame < 1 || size_t(Frame) > frames.size())
        throw EResourceError("cycle " + std::to_string(Cycle) + " has no frame " + std::to_string(Frame) + ": it has " +
                             Counted(frames.size(), "frame"));
    const TBAMFrame& frame = image.Frames[frames[size_t(Frame - 1)]];
    if (frame.Width == 0 || frame.Height == 0)
        throw EResourceError("frame " + std::to_string(Frame) + " of cycle " + std::to_string(Cycle) +
                             " is empty (zero width or height): nothing to write");
    if (Format == TPictureFormat::PNG)
        bam.FramePNG(cycle, Frame - 1, Settings, Output);
    else
        bam.FrameBMP(cycle, Frame - 1, Depth, Output);
}

void ConvertMOS(const TSourceName& Source, TPictureFormat Format, std::optional<TPixelFormat> Depth,
                const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindMOS);
    ExportOpenedMOS(resource, Format, Depth, Output);
}

void ConvertCycle(const TSourceName& Source, int Cycle, const TExportSettings& Settings, TGifColors Colors,
                  const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindBAM);
    TOpenedBAM bam(resource);
    bam.CycleGIF(CycleWithFrames(bam.Tables(), Cycle), Settings, Colors, Output);
}

void ConvertCycleAPNG(const TSourceName& Source, int Cycle, const TExportSettings& Settings,
                      const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindBAM);
    TOpenedBAM bam(resource);
    bam.CycleAPNG(CycleWithFrames(bam.Tables(), Cycle), Settings, Output);
}

void ConvertSheet(const TSourceName& Source, std::optional<int> Cycle, const TExportSettings& Settings,
                  const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindBAM);
    TOpenedBAM bam(resource);
    const TBAMImage& image = bam.Tables();
    if (Cycle) return bam.Sheet(CycleWithFrames(image, *Cycle), Settings, Output);
    if (std::all_of(image.CycleFrames.begin(), image.CycleFrames.end(), [](const auto& f) { return f.empty(); }))
        throw EResourceError("no cycle has frames: nothing to write");
    bam.Sheet(std::nullopt, Settings, Output);
}

}  // namespace kadrograf::cli
