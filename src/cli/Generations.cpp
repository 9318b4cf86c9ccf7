#include "cli/Generations.h"

#include "export/ExportsV2.h"
#include "export/PngExports.h"
#include "export/SpriteSheet.h"

namespace kadrograf::cli {

TOpenedBAM::TOpenedBAM(TOpenedResource& Resource) : FResource(Resource) {
    if (Resource.Generation == 2)
        FV2 = ReadBAMV2(*Resource.Stream, Resource.Offset);
    else
        FV1.emplace(*Resource.Stream, Resource.Offset);
}

void TOpenedBAM::FrameBMP(int Cycle, int Position, TPixelFormat Depth, const std::string& Output) {
    if (FV2) return ExportV2Bitmap(RenderV2Frame({*FV2, *FResource.Pages}, Cycle, Position), Depth, V2Background, Output);
    ExportFrameBMP({*FV1, *FResource.Stream, FResource.Offset}, Cycle, Position, Depth, Output);
}

void TOpenedBAM::FramePNG(int Cycle, int Position, const TExportSettings& Settings, const std::string& Output) {
    if (FV2) return ExportV2FramePNG({*FV2, *FResource.Pages}, Cycle, Position, Settings, Output);
    ExportFramePNG({*FV1, *FResource.Stream, FResource.Offset}, Cycle, Position, Settings, Output);
}

void TOpenedBAM::CycleGIF(int Cycle, const TExportSettings& Settings, TGifColors Colors, const std::string& Output) {
    if (FV2) return ExportV2CycleGIF({*FV2, *FResource.Pages}, Cycle, Settings, Output, Colors);
    ExportCycleGIF({*FV1, *FResource.Stream, FResource.Offset}, Cycle, Settings, Output, Colors);
}

void TOpenedBAM::CycleAPNG(int Cycle, const TExportSettings& Settings, const std::string& Output) {
    if (FV2) return ExportV2CycleAPNG({*FV2, *FResource.Pages}, Cycle, Settings, Output);
    ExportCycleAPNG({*FV1, *FResource.Stream, FResource.Offset}, Cycle, Settings, Output);
}

void TOpenedBAM::Sheet(std::optional<int> Cycle, const TExportSettings& Settings, const std::string& Output) {
    if (FV2) return ExportV2SpriteSheet({*FV2, *FResource.Pages}, Cycle, Settings, Output);
    ExportSpriteSheet({*FV1, *FResource.Stream, FResource.Offset}, Cycle, Settings, Output);
}

void ExportOpenedMOS(TOpenedResource& Resource, TPictureFormat Format, std::optional<TPixelFormat> Depth,
                     const std::string& Output) {
    const bool png = Format == TPictureFormat::PNG;
    if (Resource.Generation == 2) {
        const TBitmap picture = AssembleMOSV2(ReadMOSV2(*Resource.Stream, Resource.Offset), *Resource.Pages);
        if (png) return ExportPicturePNG(picture, Output);
        return ExportV2Bitmap(picture, Depth, V2Background, Output);
    }
    if (png) return ExportMOSPNG(*Resource.Stream, Resource.Offset, Output);
    ExportMOSBMP(*Resource.Stream, Resource.Offset, Depth, Output);
}

}  // namespace kadrograf::cli
