#include "export/SpriteSheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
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

// Makes cycle 0 of Alone a canvas for BAM frame Frame alone, exactly its size with its
// hot spot where the frame's is, so that a renderer places it at the origin and clips
// nothing.
void AloneOnCanvas(TBAMImage& Alone, uint16_t Frame) {
    const TBAMFrame& frame = Alone.Frames[Frame];
    Alone.Cycles = {TBAMCycle{.FrameCount = 1,
                              .Width = frame.Width,
                              .Height = frame.Height,
                              .MaxCenterX = frame.CenterX,
                              .MaxCenterY = frame.CenterY}};
    Alone.CycleFrames = {{Frame}};
}

// BAM frame Frame as its own pixels, palette indexes. Empty for a frame of zero size.
TPngImage OwnPixels(const TBAMSource& Source, TBAMImage& Alone, uint16_t Frame) {
    AloneOnCanvas(Alone, Frame);
    TMemoryStream stream;
    RenderBAMFrameIndexes(Alone, Source.Stream, stream, Frame, 0, Source.Offset);
    return PngImageOfBmp(stream);
}

// What a generation puts into its sheets: the atlas with nothing drawn yet, and each BAM
// frame's own pixels, in the atlas's layout and colours.
struct TSheetPainter {
    std::function<TPngImage(uint32_t Width, uint32_t Height)> Blank;
    std::function<TPngImage(uint16_t Frame)> OwnPixels;
};

// The sheet of Image's cycles, as ExportSpriteSheet describes it, in Painter's pixels.
void SaveSpriteSheet(const TBAMImage& Image, std::optional<int> Cycle, const TExportSettings& Settings,
                     const std::string& FileName, const TSheetPainter& Painter) {
    const std::string jsonName = SheetJsonName(FileName);
    if (jsonName == FileName)
        throw EInvalidGraphicOperation("The sprite sheet and its JSON would both be written to " + FileName);
    const std::filesystem::path path(FileName);

    std::vector<int> cycles;
    if (Cycle) {
        CycleFrameList(Image, *Cycle);  // raises for a cycle that does not exist
        cycles.push_back(*Cycle);
    } else {
        for (size_t c = 0; c < Image.CycleFrames.size(); ++c) cycles.push_back(int(c));
    }
    const TSheetContent content = ListContent(Image, cycles, path.stem().string(), FrameDurationMs(Settings));
    if (content.Frames.empty()) throw EInvalidGraphicOperation(sNoCycleFrames);

    std::vector<TSheetSize> sizes;
    for (const uint16_t f : content.Pictures) {
        const TBAMFrame& frame = Image.Frames[f];
        const bool empty = frame.Width == 0 || frame.Height == 0;
        sizes.push_back({empty ? 0u : frame.Width, empty ? 0u : frame.Height});
    }
    const TSheetPacking packing = PackSheet(sizes);
    if (packing.Width == 0) throw EInvalidGraphicOperation(sNoPicture);

    // The atlas: the background everywhere, then each frame's pixels in its place.
    TPngImage atlas = Painter.Blank(packing.Width, packing.Height);
    const size_t pixel = PngPixelBytes(atlas.Layout);
    for (size_t i = 0; i < content.Pictures.size(); ++i) {
        const TSheetRect& place = packing.Places[i];
        if (place.Width == 0) continue;
        const TPngImage pixels = Painter.OwnPixels(content.Pictures[i]);
        for (uint32_t y = 0; y < place.Height; ++y)
            std::memcpy(atlas.Row(place.Y + y) + place.X * pixel, pixels.Row(y), place.Width * pixel);
    }

    const std::string json =
        SheetJson(packing, content.Frames, content.Tags, {.Version = ProgramVersion, .Image = path.filename().string()});
    WriteFilesAtomic({{FileName, [&](TStream& Png) { WritePng(Png, atlas); }},
                      {jsonName, [&](TStream& Json) { Json.WriteBuffer(json.data(), json.size()); }}});
}

}  // namespace

std::string SheetJsonName(const std::string& FileName) {
    return std::filesystem::path(FileName).replace_extension(".json").string();
}

void ExportSpriteSheet(const TBAMSource& Source, std::optional<int> Cycle, const TExportSettings& Settings,
                       const std::string& FileName) {
    const TBAMImage& image = Source.Image;
    const TBAMColours colours = BAMColours(image, Settings);
    TBAMImage alone = image;
    SaveSpriteSheet(image, Cycle, Settings, FileName,
                    {.Blank =
                         [&](uint32_t Width, uint32_t Height) { return BlankPngImage(Width, Height, image, colours); },
                     .OwnPixels = [&](uint16_t Frame) { return OwnPixels(Source, alone, Frame); }});
}

void ExportV2SpriteSheet(const TBAMV2Source& Source, std::optional<int> Cycle, const TExportSettings& Settings,
                         const std::string& FileName) {
    TBAMV2 alone = Source.Image;
    SaveSpriteSheet(Source.Image.Tables, Cycle, Settings, FileName,
                    {.Blank = [&](uint32_t Width, uint32_t Height) { return V2BlankPngImage(Width, Height, Settings); },
                     .OwnPixels =
                         [&](uint16_t Frame) {
                             AloneOnCanvas(alone.Tables, Frame);
                             return V2PngImage(RenderBAMV2Frame(alone, Source.Pages, Frame, 0), Settings);
                         }});
}

}  // namespace kadrograf
