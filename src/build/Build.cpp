#include "build/Build.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "build/PaletteFile.h"
#include "formats/FrameComposing.h"
#include "formats/v2/BamV2Writer.h"
#include "formats/v2/PageCache.h"
#include "colour/Quantize.h"
#include "formats/BamWriter.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {

namespace {

std::string Text(int64_t Value) { return std::to_string(Value); }

// Value of the first source that sets it; two descriptions that disagree are refused.
template <typename T>
std::optional<T> Chosen(const std::optional<T>& Given, const std::vector<TInputSprite>& Inputs,
                        std::optional<T> TDescribedOptions::*Option, const char* Name) {
    if (Given) return Given;
    std::optional<T> described;
    for (const TInputSprite& input : Inputs) {
        const std::optional<T>& value = input.Options.*Option;
        if (value && described && *value != *described)
            throw EFormatError(std::string("the descriptions set \"") + Name + "\" to different values");
        if (value) described = value;
    }
    return described;
}

// The frames of every input as one list, and their cycles renumbered onto it; still
// pictures given one after another make one cycle.
struct TJoined {
    std::vector<const TInputFrame*> Frames;
    std::vector<std::vector<uint32_t>> Cycles;
    bool GamePalette = true;  // every Indexed frame comes from a game's palette
};

TJoined Join(const std::vector<TInputSprite>& Inputs) {
    TJoined joined;
    bool stillBefore = false;
    for (const TInputSprite& input : Inputs) {
        const auto first = uint32_t(joined.Frames.size());
        for (const TInputFrame& frame : input.Frames) joined.Frames.push_back(&frame);
        for (const std::vector<uint32_t>& cycle : input.Cycles) {
            std::vector<uint32_t>& renumbered =
                input.Still && stillBefore ? joined.Cycles.back() : joined.Cycles.emplace_back();
            for (const uint32_t f : cycle) renumbered.push_back(first + f);
        }
        stillBefore = input.Still;
        if (!input.GamePalette && !input.Frames.empty()) joined.GamePalette = false;
    }
    return joined;
}

// Join, with the inputs' notes and what the sprite holds told in Report.
TJoined JoinTelling(const std::vector<TInputSprite>& Inputs, TBuildReport& Report) {
    for (const TInputSprite& input : Inputs) Report.Notes.insert(Report.Notes.end(), input.Notes.begin(), input.Notes.end());
    TJoined joined = Join(Inputs);
    Report.Frames = joined.Frames.size();
    Report.Cycles = joined.Cycles.size();
    return joined;
}

bool HasPixels(const TInputFrame& Frame) { return !Frame.Image.Pixels.empty(); }

// The palette every frame with pixels shares as Indexed, with its transparent index, if
// they all share one.
const TPngImage* SharedPalette(const TJoined& Joined) {
    const TPngImage* first = nullptr;
    for (const TInputFrame* frame : Joined.Frames) {
        if (!HasPixels(*frame)) continue;
        const TPngImage& image = frame->Image;
        if (image.Layout != TPngLayout::Indexed) return nullptr;
        if (!first) first = &image;
        else if (image.Palette != first->Palette || image.TransparentIndex != first->TransparentIndex)
            return nullptr;
    }
    return first;
}

std::vector<bool> UsedEntries(const TJoined& Joined) {
    std::vector<bool> used(256, false);
    for (const TInputFrame* frame : Joined.Frames)
        for (const uint8_t index : frame->Image.Pixels) used[index] = true;
    return used;
}

// The entry the engine draws see-through: the first key green, else 0.
uint8_t EngineTransparentIndex(const std::array<TRGBQuad, 256>& Palette) {
    const auto green = std::find(Palette.begin(), Palette.end(), KeyGreen);
    return green == Palette.end() ? 0 : uint8_t(green - Palette.begin());
}

// Puts the engine's conventions on a picture's palette whose entry Transparent is the
// see-through one: that entry in key green, and an entry of key green before it, which
// opaque pixels draw, nudged to the nearest colour that is not the key.
void FollowKeyConvention(std::array<TRGBQuad, 256>& Palette, uint8_t Transparent) {
    if (EngineTransparentIndex(Palette) == Transparent) return;
    for (int i = 0; i < Transparent; ++i)
        if (Palette[i] == KeyGreen) Palette[i].Green = 254;
    Palette[Transparent] = KeyGreen;
}

// The inputs' own palette and indexes, when the options let them be kept: nullopt when
// colours must be mapped instead.
std::optional<TSprite> KeptPalette(const TJoined& Joined, const TBuildOptions& Options) {
    if (!Options.PaletteFile.empty()) return std::nullopt;
    const TPngImage* shared = SharedPalette(Joined);
    if (!shared) return std::nullopt;
    if (Options.Shadow && !Joined.GamePalette) return std::nullopt;

    const std::vector<bool> used = UsedEntries(Joined);
    std::optional<uint8_t> transparent = shared->TransparentIndex;
    if (!transparent) {
        // Every pixel is opaque: an entry no pixel takes becomes the see-through one.
        if (shared->Palette.size() < 256) transparent = uint8_t(shared->Palette.size());
        else if (const auto free = std::find(used.begin(), used.end(), false); free != used.end())
            transparent = uint8_t(free - used.begin());
        else return std::nullopt;
    }
    size_t colours = size_t(std::count(used.begin(), used.end(), true));
    if (!used[*transparent]) ++colours;
    if (colours > Options.Colors) return std::nullopt;

    TSprite sprite;
    std::copy(shared->Palette.begin(), shared->Palette.end(), sprite.Palette.begin());
    sprite.TransparentIndex = *transparent;
    if (!Joined.GamePalette) FollowKeyConvention(sprite.Palette, *transparent);
    for (const TInputFrame* frame : Joined.Frames)
        sprite.Frames.push_back({frame->Image.Width, frame->Image.Height, frame->CenterX, frame->CenterY,
                                 std::vector<uint8_t>(frame->Image.Pixels.begin(), frame->Image.Pixels.end())});
    return sprite;
}

// The palette pixels are mapped onto, its see-through and reserved entries.
TPaletteMapping Mapping(const TJoined& Joined, const TBuildOptions& Options) {
    TPaletteMapping mapping;
    mapping.AlphaThreshold = Options.AlphaThreshold;
    mapping.Dither = Options.Dither;
    if (!Options.PaletteFile.empty()) {
        mapping.Palette = ReadPaletteFile(Options.PaletteFile);
        std::array<TRGBQuad, 256> whole = {};
        std::copy(mapping.Palette.begin(), mapping.Palette.end(), whole.begin());
        mapping.Transparent = EngineTransparentIndex(whole);
        if (mapping.Transparent >= mapping.Palette.size()) mapping.Palette.resize(mapping.Transparent + 1u);
    } else {
        mapping.Palette.push_back(KeyGreen);
        if (Options.Shadow) mapping.Palette.push_back(ShadowBlack);
        const uint32_t free = Options.Colors - uint32_t(mapping.Palette.size());
        TColourSet colours(Options.AlphaThreshold);
        for (const TInputFrame* frame : Joined.Frames)
            if (HasPixels(*frame)) colours.Add(frame->Image);
        const TRGBQuad avoid[] = {KeyGreen};
        for (const TRGBQuad& c : colours.Palette(int(free), avoid)) mapping.Palette.push_back(c);
        mapping.Transparent = KeyIndex;
    }
    mapping.Reserved.push_back(mapping.Transparent);
    if (Options.Shadow && mapping.Palette.size() > ShadowIndex) mapping.Reserved.push_back(ShadowIndex);
    return mapping;
}

// Sums of the colour error over the frames mapped.
struct TErrorSum {
    double Distance = 0;
    double SquaredError = 0;  // per channel
    size_t Pixels = 0;

    void Add(const TColourError& Error) {
        Distance += Error.MeanDistance * double(Error.Pixels);
        if (std::isfinite(Error.Psnr))
            SquaredError += 255.0 * 255.0 / std::pow(10.0, Error.Psnr / 10) * double(Error.Pixels);
        Pixels += Error.Pixels;
    }
    TColourError Mean() const {
        TColourError mean;
        mean.Pixels = Pixels;
        if (Pixels == 0) return mean;
        mean.MeanDistance = Distance / double(Pixels);
        const double mse = SquaredError / double(Pixels);
        mean.Psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : std::numeric_limits<double>::infinity();
        return mean;
    }
};

TSprite MappedSprite(const TJoined& Joined, const TBuildOptions& Options, TBuildReport& Report) {
    const TPaletteMapping mapping = Mapping(Joined, Options);
    TSprite sprite;
    std::copy(mapping.Palette.begin(), mapping.Palette.end(), sprite.Palette.begin());
    sprite.TransparentIndex = mapping.Transparent;
    TErrorSum error;
    for (const TInputFrame* frame : Joined.Frames) {
        TSpritePicture& out = sprite.Frames.emplace_back();
        out.Width = frame->Image.Width;
        out.Height = frame->Image.Height;
        out.CenterX = frame->CenterX;
        out.CenterY = frame->CenterY;
        if (!HasPixels(*frame)) continue;
        const TPngImage mapped = MapToPalette(frame->Image, mapping);
        error.Add(MeasureColourError(frame->Image, mapped, Options.AlphaThreshold));
        out.Pixels.assign(mapped.Pixels.begin(), mapped.Pixels.end());
    }
    Report.ColourError = error.Mean();
    return sprite;
}

// Every frame of Joined as RGBA with straight alpha, and the cycles.
TColourSprite ColourSprite(const TJoined& Joined) {
    TColourSprite sprite;
    sprite.Cycles = Joined.Cycles;
    for (const TInputFrame* frame : Joined.Frames) {
        TColourFrame& out = sprite.Frames.emplace_back();
        out.CenterX = frame->CenterX;
        out.CenterY = frame->CenterY;
        const TPngImage& image = frame->Image;
        if (!HasPixels(*frame)) {
            out.Image.Width = image.Width;
            out.Image.Height = image.Height;
            out.Image.Layout = TPngLayout::RGBA;
            continue;
        }
        if (image.Layout == TPngLayout::RGBA) {
            out.Image = image;
        } else if (image.Layout == TPngLayout::Indexed) {
            out.Image = RgbaOfIndexed(image);
        } else {
            out.Image = MakePngImage(image.Width, image.Height, TPngLayout::RGBA);
            for (size_t i = 0, o = 0; i < image.Pixels.size(); i += 3, o += 4) {
                std::copy_n(image.Pixels.begin() + std::ptrdiff_t(i), 3, out.Image.Pixels.begin() + std::ptrdiff_t(o));
                out.Image.Pixels[o + 3] = 255;
            }
        }
    }
    return sprite;
}

// The page files in Folder by number, their names matched without regard to case.
std::map<uint32_t, std::string> PagesIn(const std::filesystem::path& Folder) {
    std::map<uint32_t, std::string> pages;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder, error)) {
        const std::string name = entry.path().filename().string();
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        if (upper.size() == 12 && upper.compare(0, 3, "MOS") == 0 && upper.compare(7, 5, ".PVRZ") == 0 &&
            std::all_of(upper.begin() + 3, upper.begin() + 7, [](char c) { return c >= '0' && c <= '9'; }))
            pages.emplace(uint32_t(std::stoul(upper.substr(3, 4))), name);
    }
    return pages;
}

// The first number of Count pages: Options' own, where no page file of them is in Folder
// (unless Force), else the first free run from FirstFreePageSearch.
uint32_t FirstPageFor(uint32_t Count, const TBuildOptions& Options, const std::filesystem::path& Folder) {
    const std::map<uint32_t, std::string> used = PagesIn(Folder);
    if (Options.FirstPage) {
        const auto clash = used.lower_bound(*Options.FirstPage);
        if (!Options.Force && clash != used.end() && clash->first < uint64_t(*Options.FirstPage) + Count)
            throw EFormatError("the page " + (Folder / clash->second).string() +
                               " is there already; it is written over only when forced");
        return *Options.FirstPage;
    }
    for (uint32_t first = FirstFreePageSearch; uint64_t(first) + Count - 1 <= MaxPageNumber; ++first) {
        const auto clash = used.lower_bound(first);
        if (clash == used.end() || clash->first >= first + Count) return first;
        first = clash->first;
    }
    throw EFormatError("no run of " + Text(Count) + " free page numbers from " + Text(FirstFreePageSearch) +
                       " to " + Text(MaxPageNumber) + " in " + Folder.string());
}

void SaveBAMV2(const TJoined& Joined, const TBuildOptions& Options, const std::string& FileName,
               TBuildReport& Report) {
    const TColourSprite sprite = ColourSprite(Joined);
    const TBAMV2Layout layout(sprite);
    std::filesystem::path folder = std::filesystem::path(FileName).parent_path();
    if (folder.empty()) folder = ".";
    const uint32_t first = layout.PageCount() ? FirstPageFor(layout.PageCount(), Options, folder) : 0;
    const TBAMV2Files files = layout.Write({first, Options.Dxt, Options.Quality});
    std::vector<TAtomicFile> set = {
        {FileName, [&](TStream& Dest) { Dest.WriteBuffer(files.Bam.data(), files.Bam.size()); }}};
    for (const TBAMV2Files::TPage& page : files.Pages) {
        set.push_back({(folder / PageFileName(page.Number)).string(),
                       [&page](TStream& Dest) { Dest.WriteBuffer(page.File.data(), page.File.size()); }});
        Report.Pages.push_back(page.Number);
    }
    WriteFilesAtomic(set);
}

}  // namespace

TBuildOptions ChooseOptions(const TDescribedOptions& Given, const std::vector<TInputSprite>& Inputs) {
    using O = TDescribedOptions;
    TBuildOptions options;
    if (const auto colors = Chosen(Given.Colors, Inputs, &O::Colors, "colors")) {
        if (*colors < 2 || *colors > 256)
            throw EFormatError(Text(*colors) + " colours asked: a BAM's palette holds 2 to 256");
        options.Colors = *colors;
    }
    if (const auto threshold = Chosen(Given.AlphaThreshold, Inputs, &O::AlphaThreshold, "alphaThreshold")) {
        if (*threshold > 255) throw EFormatError("an alpha threshold of " + Text(*threshold) + ": at most 255");
        options.AlphaThreshold = uint8_t(*threshold);
    }
    options.Dither = Chosen(Given.Dither, Inputs, &O::Dither, "dither").value_or(false);
    options.Shadow = Chosen(Given.Shadow, Inputs, &O::Shadow, "shadow").value_or(false);
    options.Compress = Chosen(Given.Compress, Inputs, &O::Compress, "compress").value_or(false);
    options.PaletteFile = Chosen(Given.Palette, Inputs, &O::Palette, "palette").value_or("");
    options.SecondGeneration = Chosen(Given.SecondGeneration, Inputs, &O::SecondGeneration, "v2").value_or(false);
    options.FirstPage = Chosen(Given.FirstPage, Inputs, &O::FirstPage, "firstPage");
    return options;
}

TSprite MakeSprite(const std::vector<TInputSprite>& Inputs, const TBuildOptions& Options, TBuildReport& Report) {
    if (Options.Colors < 2 || Options.Colors > 256)
        throw EFormatError(Text(Options.Colors) + " colours asked: a BAM's palette holds 2 to 256");
    if (Options.PaletteFile.empty() && Options.Colors <= (Options.Shadow ? 2u : 1u))
        throw EInvalidGraphicOperation(Text(Options.Colors) +
                                       " colours leave none for the pixels beside the key green and the shadow");
    const TJoined joined = JoinTelling(Inputs, Report);
    std::optional<TSprite> sprite = KeptPalette(joined, Options);
    Report.PaletteKept = sprite.has_value();
    if (!sprite) sprite = MappedSprite(joined, Options, Report);
    sprite->Cycles = joined.Cycles;
    return std::move(*sprite);
}

TBuildReport BuildBAM(const std::vector<TInputSprite>& Inputs, const TBuildOptions& Options,
                      const std::string& FileName) {
    TBuildReport report;
    if (Options.SecondGeneration) {
        SaveBAMV2(JoinTelling(Inputs, report), Options, FileName, report);
        return report;
    }
    SaveBAMFile(FileName, MakeSprite(Inputs, Options, report), Options.Compress);
    return report;
}

}  // namespace kadrograf
