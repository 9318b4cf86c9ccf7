/*
 * Exports cycles of BAM V2 sprites, whose frames are rendered in true colour, as animated GIFs,
 * and single pictures as BMPs. For a GIF, one palette is fixed for the whole cycle before the
 * first frame is encoded; then each frame is rendered, drawn over the background and mapped to
 * palette indexes in turn. The colour error measure runs the same mapping without writing a file,
 * so its figure describes what the GIF export would produce.
 */
#include "export/ExportsV2.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "export/PngExports.h"
#include "export/Quantize.h"
#include "gif/GifImage.h"
#include "platform/Exceptions.h"
#include "platform/NearestColor.h"

namespace kadrograf {

namespace {

// Pixels under half opacity are transparent in a GIF.
constexpr uint32_t OpaqueAlpha = 128;

// Alpha is the top byte: 128 counts as opaque, 127 as transparent.
bool Opaque(uint32_t Pixel) { return (Pixel >> 24) >= OpaqueAlpha; }

// The colours a cycle's GIF frames take from its true-colour frames.
class TGifFrameColors {
public:
    // The palette must be settled here, because TransparentColor and Indexed both rely on it
    // staying the same for every frame. CyclePalette reads the source, cycle, background and
    // transparency members, which the initialiser list has set by then.
    TGifFrameColors(const TBAMV2Source& Source, int Cycle, const TExportSettings& Settings, TGifColors Colors)
        : FSource(Source), FCycle(Cycle), FBackground(V2ExportBackground(Settings)),
          FTransparent(Settings.Transparent != 0) {
        if (Colors == TGifColors::Halftone) {
            FPalette = HalftonePalette();
            // The transparent colour's first entry marks transparent pixels; frame pixels
            // of that colour take its second entry, so that they stay.
            FKey = 0;
            FStandIn = uint8_t(std::find(FPalette.begin() + 1, FPalette.end(), FPalette[0]) - FPalette.begin());
        } else {
            // Renders every frame of the cycle once just to count colours. Frame renders them
            // again later, so no pictures are held in between, at the cost of drawing the cycle
            // twice.
            FPalette = CyclePalette();
        }
        FMap = std::make_unique<TNearestColorMap>(FPalette);
    }

    TColor TransparentColor() const { return FTransparent ? QuadToColor(FPalette[FKey]) : clNone; }

    // Frame Position as an 8-bit picture of the palette.
    TBitmap Frame(int Position) {
        const TBitmap rgba = RenderV2Frame(FSource, FCycle, Position);
        return Indexed(rgba, Flattened(rgba, FBackground));
    }

    // A frame as rendered (Rgba) and drawn over the background (Flat), as an 8-bit
    // picture of the palette.
    TBitmap Indexed(const TBitmap& Rgba, const TBitmap& Flat) {
        TBitmap out;
        if (Rgba.Empty()) return out;
        out.SetPixelFormat(pf8bit);
        out.SetSize(Rgba.Width(), Rgba.Height());
        out.SetPalette(FPalette);
        for (int y = 0; y < Rgba.Height(); ++y) {
            // Two rows are read side by side: the rendered one still has the alpha that decides
            // transparency, the flattened one has the colour to match.
            const uint32_t* in = Rgba.ScanLine(y);
            const uint32_t* colors = Flat.ScanLine(y);
            uint32_t* row = out.ScanLine(y);
            for (int x = 0; x < Rgba.Width(); ++x) {
                if (FTransparent && !Opaque(in[x])) {
                    row[x] = FKey;
                } else {
                    // The mask drops the top byte, leaving just the colour for the lookup.
                    const uint8_t index = FMap->Nearest(colors[x] & 0xFFFFFF);
                    row[x] = FTransparent && index == FKey ? FStandIn : index;
                }
            }
        }
        return out;
    }

private:
    // A median cut of the colours the frames show; with transparency, entry 0 is kept
    // for it in a colour none of the others has.
    std::vector<TRGBQuad> CyclePalette() {
        TColorHistogram histogram;
        // Indexes the table directly, so the cycle must exist; both functions that build this
        // class look it up through CycleFrameList first.
        const int count = int(FSource.Image.Tables.CycleFrames[size_t(FCycle)].size());
        for (int i = 0; i < count; ++i) {
            const TBitmap rgba = RenderV2Frame(FSource, FCycle, i);
            const TBitmap flat = Flattened(rgba, FBackground);
            for (int y = 0; y < rgba.Height(); ++y)
                for (int x = 0; x < rgba.Width(); ++x)
                    if (!FTransparent || Opaque(rgba.ScanLine(y)[x])) histogram.Add(flat.ScanLine(y)[x]);
        }
        // With transparency, 255 colours plus the key make 256 entries, the most an 8-bit index
        // can reach.
        std::vector<TRGBQuad> palette = histogram.MedianCut(FTransparent ? 255 : 256);
        // The histogram stays empty when no pixel counted, for example when every pixel is
        // transparent; the palette still gets one entry.
        if (palette.empty()) palette.push_back(ColorToQuad(FBackground));
        if (FTransparent) {
            // Starts at magenta and, while that colour is taken, steps green down and red up, both
            // wrapping: green 0, red 255 is followed by green 255, red 0, then 254 and 1. That
            // gives 256 different candidates against at most 255 entries, so a free one is found.
            TRGBQuad key{255, 0, 255, 0};
            while (std::find(palette.begin(), palette.end(), key) != palette.end()) --key.Green, ++key.Red;
            // Inserting at the front moves the other colours up by one and puts the key at index
            // 0, the value FKey already has. The lookup map is built afterwards, so it sees the
            // final positions.
            palette.insert(palette.begin(), key);
            FStandIn = 0;  // never needed: no other entry has the key's colour
        }
        return palette;
    }

    // Held by reference: the source must outlive this object.
    const TBAMV2Source& FSource;
    const int FCycle;
    const TColor FBackground;
    const bool FTransparent;
    std::vector<TRGBQuad> FPalette;
    std::unique_ptr<TNearestColorMap> FMap;
    uint8_t FKey = 0;
    uint8_t FStandIn = 0;
};

}  // namespace

TColor V2ExportBackground(const TExportSettings& Settings) {
    return Settings.CustomBackground != 0 ? Settings.BackgroundColor : V2Background;
}

TBitmap RenderV2Frame(const TBAMV2Source& Source, int Cycle, int Position) {
    const std::vector<uint16_t>& frames = CycleFrameList(Source.Image.Tables, Cycle);
    // A cycle of 5 frames accepts positions 0 to 4; an empty one refuses every position.
    if (Position < 0 || size_t(Position) >= frames.size())
        throw EListError("List index out of bounds (" + std::to_string(Position) + ")");
    // Position counts within the cycle; the cycle's list turns it into the frame's number in the
    // image.
    return RenderBAMV2Frame(Source.Image, Source.Pages, frames[size_t(Position)], Cycle);
}

void ExportV2Bitmap(const TBitmap& Picture, std::optional<TPixelFormat> Depth, TColor Background,
                    const std::string& FileName) {
    // No depth counts as 32 bits: the picture is saved unconverted and Background goes unused.
    // Lower depths cannot hold the alpha, so it is blended away before the conversion.
    if (Depth.value_or(pf32bit) == pf32bit)
        ExportBitmap(Picture, std::nullopt, FileName);
    else
        ExportBitmap(Flattened(Picture, Background), Depth, FileName);
}

void ExportV2CycleGIF(const TBAMV2Source& Source, int Cycle, const TExportSettings& Settings,
                      const std::string& FileName, TGifColors Colors, const TFrameProgress& OnFrame) {
    const auto count = int(CycleFrameList(Source.Image.Tables, Cycle).size());
    // Checked before the palette is built, so a cycle without frames fails before anything is
    // rendered.
    if (count == 0) throw EInvalidGraphicOperation(sGIFNoData);
    TGifFrameColors colors(Source, Cycle, Settings, Colors);
    // The lambda refers to the local colours object, which lives until the save returns.
    SaveCycleGIF(count, [&](int Position) { return colors.Frame(Position); }, colors.TransparentColor(), Settings,
                 FileName, OnFrame);
}

// Averages the straight-line RGB distance between each flattened pixel and its palette colour. A
// wanted (10, 20, 30) stored as (13, 24, 30) adds 5; black against white, the extreme, adds about
// 442.
double V2GifColourError(const TBAMV2Source& Source, int Cycle, const TExportSettings& Settings, TGifColors Colors) {
    const auto count = int(CycleFrameList(Source.Image.Tables, Cycle).size());
    TGifFrameColors colors(Source, Cycle, Settings, Colors);
    double sum = 0;
    uint64_t pixels = 0;
    for (int i = 0; i < count; ++i) {
        const TBitmap rgba = RenderV2Frame(Source, Cycle, i);
        const TBitmap flat = Flattened(rgba, V2ExportBackground(Settings));
        // Calls Indexed rather than Frame, so the frame is rendered once and the same flattened
        // picture serves as input and as reference.
        const TBitmap gif = colors.Indexed(rgba, flat);
        for (int y = 0; y < rgba.Height(); ++y)
            for (int x = 0; x < rgba.Width(); ++x) {
                // These pixels hold the key index, whose colour is never meant to be seen, so
                // comparing it would distort the mean.
                if (Settings.Transparent != 0 && !Opaque(rgba.ScanLine(y)[x])) continue;
                const TColor want = flat.Pixel(x, y), got = gif.Pixel(x, y);
                const double dr = GetRValue(want) - GetRValue(got), dg = GetGValue(want) - GetGValue(got),
                             db = GetBValue(want) - GetBValue(got);
                sum += std::sqrt(dr * dr + dg * dg + db * db);
                ++pixels;
            }
    }
    // With no pixels compared, as for an empty or fully transparent cycle, the result is 0 instead
    // of a division by zero.
    return pixels ? sum / double(pixels) : 0;
}

}  // namespace kadrograf
