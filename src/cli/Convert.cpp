#include "cli/Convert.h"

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

}  // namespace

void ConvertFrame(const TSourceName& Source, int Cycle, int Frame, TPixelFormat Depth, const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindBAM);
    TBAMImage image(*resource.Stream, resource.Offset);
    const int cycle = CycleIndex(image, Cycle);
    const std::vector<uint16_t>& frames = image.CycleFrames[size_t(cycle)];
    if (Frame < 1 || size_t(Frame) > frames.size())
        throw EResourceError("cycle " + std::to_string(Cycle) + " has no frame " + std::to_string(Frame) + ": it has " +
                             Counted(frames.size(), "frame"));
    const TBAMFrame& frame = image.Frames[frames[size_t(Frame - 1)]];
    if (frame.Width == 0 || frame.Height == 0)
        throw EResourceError("frame " + std::to_string(Frame) + " of cycle " + std::to_string(Cycle) +
                             " is empty (zero width or height): nothing to write");
    ExportFrameBMP({image, *resource.Stream, resource.Offset}, cycle, Frame - 1, Depth, Output);
}

void ConvertMOS(const TSourceName& Source, std::optional<TPixelFormat> Depth, const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindMOS);
    ExportMOSBMP(*resource.Stream, resource.Offset, Depth, Output);
}

void ConvertCycle(const TSourceName& Source, int Cycle, const TExportSettings& Settings, TGifColors Colors,
                  const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindBAM);
    TBAMImage image(*resource.Stream, resource.Offset);
    const int cycle = CycleIndex(image, Cycle);
    if (image.CycleFrames[size_t(cycle)].empty())
        throw EResourceError("cycle " + std::to_string(Cycle) + " has no frames: nothing to write");
    ExportCycleGIF({image, *resource.Stream, resource.Offset}, cycle, Settings, Output, Colors);
}

}  // namespace kadrograf::cli
