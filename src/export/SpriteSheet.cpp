#include "export/SpriteSheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KadrografVersion.h"
#include "export/PngExports.h"
#include "export/PngImage.h"
#include "export/PngWriting.h"
#include "export/SheetPacking.h"
#include "formats/RenderBAM.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

std::string FrameName(const std::string& Stem, int Cycle, size_t Position) {
    char number[40];
    std::snprintf(number, sizeof number, "-cycle%02d-%03zu", Cycle + 1, Position + 1);
    return Stem + number;
}

std::string TagName(int Cycle) {
    char name[24];
    std::snprintf(name, sizeof name, "cycle%02d", Cycle + 1);
    return name;
}

// The frames of a sheet: the BAM frames drawn (each once, in order of first listing)
// and the positions of the cycles that show them.
struct TSheetContent {
    std::vector<uint16_t> Pictures;  // BAM frame numbers
    std::vector<TSheetFrame> Frames;
    std::vector<TSheetTag> Tags;
};

TSheetContent ListContent(const TBAMImage& Image, const std::vector<int>& Cycles, const std::string& Stem,
                          uint32_t DurationMs) {
    TSheetContent content;
    std::vector<int32_t> pictureOf(Image.Frames.size(), -1);
    for (const int c : Cycles) {
        const std::vector<uint16_t>& list = CycleFrameList(Image, c);
        const TBAMCycle& canvas = Image.Cycles[size_t(c)];
        content.Tags.push_back({TagName(c), content.Frames.size(), list.size()});
        for (size_t p = 0; p < list.size(); ++p) {
            const uint16_t f = list[p];
            if (pictureOf[f] < 0) {
                pictureOf[f] = int32_t(content.Pictures.size());
                content.Pictures.push_back(f);
            }
            const TBAMFrame& frame = Image.Frames[f];
            content.Frames.push_back({.Name = FrameName(Stem, c, p),
                                      .Picture = size_t(pictureOf[f]),
                                      .Left = canvas.MaxCenterX - frame.CenterX,
                                      .Top = canvas.MaxCenterY - frame.CenterY,
                                      .CanvasWidth = canvas.Width,
                                      .CanvasHeight = canvas.Height,
                                      .HotX = canvas.MaxCenterX,
                                      .HotY = canvas.MaxCenterY,
                                      .DurationMs = DurationMs});
        }
    }
    return content;
}

// BAM frame Frame as its own pixels, palette indexes: drawn on the canvas of a cycle made
// for it alone, exactly its size with its hot spot where the frame's is, so that the
// renderer places it at the origin and clips nothing. Empty for a frame of zero size.
TPngImage OwnPixels(const TBAMSource& Source, TBAMImage& Alone, uint16_t Frame) {
    const TBAMFrame& frame = Alone.Frames[Frame];
    Alone.Cycles = {TBAMCycle{.FrameCount = 1,
                              .Width = frame.Width,
                              .Height = frame.Height,
                              .MaxCenterX = frame.CenterX,
                              .MaxCenterY = frame.CenterY}};
    Alone.CycleFrames = {{Frame}};
    TMemoryStream stream;
    RenderBAMFrameIndexes(Alone, Source.Stream, stream, Frame, 0, Source.Offset);
    return PngImageOfBmp(stream);
}

}  // namespace

std::string SheetJsonName(const std::string& FileName) {
    return std::filesystem::path(FileName).replace_extension(".json").string();
}

void ExportSpriteSheet(const TBAMSource& Source, std::optional<int> Cycle, const TExportSettings& Settings,
                       const std::string& FileName) {
    const TBAMImage& image = Source.Image;
    const std::string jsonName = SheetJsonName(FileName);
    if (jsonName == FileName)
        throw EInvalidGraphicOperation("The sprite sheet and its JSON would both be written to " + FileName);
    const std::filesystem::path path(FileName);

    std::vector<int> cycles;
    if (Cycle) {
        CycleFrameList(image, *Cycle);  // raises for a cycle that does not exist
        cycles.push_back(*Cycle);
    } else {
        for (size_t c = 0; c < image.CycleFrames.size(); ++c) cycles.push_back(int(c));
    }
    const TSheetContent content = ListContent(image, cycles, path.stem().string(), FrameDurationMs(Settings));
    if (content.Frames.empty()) throw EInvalidGraphicOperation(sNoCycleFrames);

    std::vector<TSheetSize> sizes;
    for (const uint16_t f : content.Pictures) {
        const TBAMFrame& frame = image.Frames[f];
        const bool empty = frame.Width == 0 || frame.Height == 0;
        sizes.push_back({empty ? 0u : frame.Width, empty ? 0u : frame.Height});
    }
    const TSheetPacking packing = PackSheet(sizes);
    if (packing.Width == 0) throw EInvalidGraphicOperation(sNoPicture);

    // The atlas: the background everywhere, then each frame's pixels in its place.
    const TBAMColours colours = BAMColours(image, Settings);
    TPngImage atlas = MakePngImage(packing.Width, packing.Height, TPngLayout::Indexed);
    std::fill(atlas.Pixels.begin(), atlas.Pixels.end(), image.RleIndex);
    atlas.Palette = colours.Palette;
    atlas.TransparentIndex = colours.TransparentIndex;
    TBAMImage alone = image;
    for (size_t i = 0; i < content.Pictures.size(); ++i) {
        const TSheetRect& place = packing.Places[i];
        if (place.Width == 0) continue;
        const TPngImage pixels = OwnPixels(Source, alone, content.Pictures[i]);
        for (uint32_t y = 0; y < place.Height; ++y)
            std::memcpy(atlas.Row(place.Y + y) + place.X, pixels.Row(y), place.Width);
    }

    const std::string json =
        SheetJson(packing, content.Frames, content.Tags,
                  {.Version = ProgramVersion, .Image = path.filename().string()});
    WriteFileAtomic(FileName, [&](TStream& Png) {
        WritePng(Png, atlas);
        WriteFileAtomic(jsonName, [&](TStream& Json) { Json.WriteBuffer(json.data(), json.size()); });
    });
}

}  // namespace kadrograf
