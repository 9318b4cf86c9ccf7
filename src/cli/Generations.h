// Resources of either generation behind one interface, so that the single conversions
// and export-all choose each export function in one place. Cycles and positions are
// counted from 0 here.
#pragma once

#include <optional>
#include <string>

#include "export/ExportSettings.h"
#include "export/Exports.h"
#include "formats/BAMImage.h"
#include "formats/Resource.h"
#include "formats/v2/ImagesV2.h"
#include "platform/Bitmap.h"

namespace kadrograf::cli {

// How a single picture (a frame, a MOS) is written.
enum class TPictureFormat { BMP, PNG };

// An opened BAM, its tables read, handing each export to its generation's function.
// The resource must outlive it.
class TOpenedBAM {
public:
    explicit TOpenedBAM(TOpenedResource& Resource);

    // The first generation's form of the tables, for either generation.
    const TBAMImage& Tables() const { return FV2 ? FV2->Tables : *FV1; }

    // The frame on its cycle's canvas: a BMP at Depth as the viewer's BMP export writes
    // it, or a PNG under Settings.
    void FrameBMP(int Cycle, int Position, TPixelFormat Depth, const std::string& Output);
    void FramePNG(int Cycle, int Position, const TExportSettings& Settings, const std::string& Output);
    void CycleGIF(int Cycle, const TExportSettings& Settings, TGifColors Colors, const std::string& Output);
    void CycleAPNG(int Cycle, const TExportSettings& Settings, const std::string& Output);
    // One cycle, or every cycle when nullopt.
    void Sheet(std::optional<int> Cycle, const TExportSettings& Settings, const std::string& Output);

private:
    TOpenedResource& FResource;
    std::optional<TBAMV2> FV2;
    std::optional<TBAMImage> FV1;
};

// An opened MOS assembled to a BMP (at its own depth, or at Depth) or to a PNG.
void ExportOpenedMOS(TOpenedResource& Resource, TPictureFormat Format, std::optional<TPixelFormat> Depth,
                     const std::string& Output);

}  // namespace kadrograf::cli
