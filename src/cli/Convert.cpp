#include "cli/Convert.h"

#include "cli/Failures.h"
#include "export/ExportsV2.h"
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

void ConvertFrame(const TSourceName& Source, int Cycle, int Frame, TPixelFormat Depth, const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindBAM);
    const std::optional<TBAMV2> v2 =
        resource.Generation == 2 ? std::optional(ReadBAMV2(*resource.Stream, resource.Offset)) : std::nullopt;
    TBAMImage image = v2 ? v2->Tables : TBAMImage(*resource.Stream, resource.Offset);
    const int cycle = CycleIndex(image, Cycle);
    const std::vector<uint16_t>& frames = image.CycleFrames[size_t(cycle)];
    if (Frame < 1 || size_t(Frame) > frames.size())
        throw EResourceError("cycle " + std::to_string(Cycle) + " has no frame " + std::to_string(Frame) + ": it has " +
                             Counted(frames.size(), "frame"));
    const TBAMFrame& frame = image.Frames[frames[size_t(Frame - 1)]];
    if (frame.Width == 0 || frame.Height == 0)
        throw EResourceError("frame " + std::to_string(Frame) + " of cycle " + std::to_string(Cycle) +
                             " is empty (zero width or height): nothing to write");
    if (v2)
        ExportV2Bitmap(RenderV2Frame({*v2, *resource.Pages}, cycle, Frame - 1), Depth, V2Background, Output);
    else
        ExportFrameBMP({image, *resource.Stream, resource.Offset}, cycle, Frame - 1, Depth, Output);
}

void ConvertMOS(const TSourceName& Source, std::optional<TPixelFormat> Depth, const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindMOS);
    if (resource.Generation == 2)
        ExportV2Bitmap(AssembleMOSV2(ReadMOSV2(*resource.Stream, resource.Offset), *resource.Pages), Depth,
                       V2Background, Output);
    else
        ExportMOSBMP(*resource.Stream, resource.Offset, Depth, Output);
}

void ConvertCycle(const TSourceName& Source, int Cycle, const TExportSettings& Settings, TGifColors Colors,
                  const std::string& Output) {
    TOpenedResource resource = OpenResourceOfKind(Source, KindBAM);
    if (resource.Generation == 2) {
        const TBAMV2 v2 = ReadBAMV2(*resource.Stream, resource.Offset);
        return ExportV2CycleGIF({v2, *resource.Pages}, CycleWithFrames(v2.Tables, Cycle), Settings, Output, Colors);
    }
    TBAMImage image(*resource.Stream, resource.Offset);
    ExportCycleGIF({image, *resource.Stream, resource.Offset}, CycleWithFrames(image, Cycle), Settings, Output, Colors);
}

}  // namespace kadrograf::cli
