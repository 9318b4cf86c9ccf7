#include "builder/Inputs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "colour/Pixels.h"
#include "export/SheetPacking.h"
#include "formats/PictureReading.h"
#include "formats/Resource.h"
#include "formats/ResourceNames.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {

namespace {

namespace fs = std::filesystem;


// A picture a JSON names, read as one frame; its faults name it. A sheet's atlas or a
// picture a description cuts frames from may be as large as a bitmap holds.
TPngImage StillPicture(const std::string& Path) {
    std::vector<TPictureFrame> frames;
    try {
        frames = ReadPicture(Path, MaxBitmapPixels);
    } catch (const EFormatError& e) {
        throw EFormatError(Path + ": " + e.Message());
    } catch (const EOutOfMemory& e) {
        throw EOutOfMemory(Path + ": " + e.Message());
    }
    if (frames.size() != 1)
        throw EFormatError(Path + ": an animation of " + std::to_string(frames.size()) +
                           " frames where one picture was expected");
    return std::move(frames.front().Image);
}

bool Visible(const TPngImage& Picture, size_t Index, uint8_t AlphaThreshold) {
    return PixelAt(Picture, Index).Alpha >= AlphaThreshold;
}

// One transparent pixel in Picture's layout (an Indexed picture with no transparent
// index has no invisible pixel, so never needs one).
TPngImage TransparentPixel(const TPngImage& Like) {
    TPngImage pixel = MakePngImage(1, 1, Like.Layout == TPngLayout::Indexed ? TPngLayout::Indexed : TPngLayout::RGBA);
    std::fill(pixel.Pixels.begin(), pixel.Pixels.end(), uint8_t(0));
    pixel.Palette = Like.Palette;
    pixel.TransparentIndex = Like.TransparentIndex;
    if (Like.TransparentIndex) pixel.Pixels[0] = *Like.TransparentIndex;
    return pixel;
}

// Frame of an animation trimmed to its visible pixels, the hot spot kept at Center on
// the canvas; nullopt when no pixel is visible.
std::optional<TInputFrame> TrimmedFrame(const TPngImage& Canvas, TCenter Center, uint8_t AlphaThreshold) {
    uint32_t left = Canvas.Width, top = Canvas.Height, right = 0, bottom = 0;
    for (uint32_t y = 0; y < Canvas.Height; ++y)
        for (uint32_t x = 0; x < Canvas.Width; ++x)
            if (Visible(Canvas, size_t(y) * Canvas.Width + x, AlphaThreshold)) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    if (right == 0) return std::nullopt;
    return TInputFrame{{CropPngImage(Canvas, left, top, right - left, bottom - top), Center.X - int32_t(left),
                        Center.Y - int32_t(top)}};
}

bool HasVisiblePixel(const TPngImage& Picture, uint8_t AlphaThreshold) {
    const size_t pixels = size_t(Picture.Width) * Picture.Height;
    for (size_t i = 0; i < pixels; ++i)
        if (Visible(Picture, i, AlphaThreshold)) return true;
    return false;
}

TInputSprite PictureInput(const std::string& Path, std::vector<TPictureFrame> Frames, TCenter Center,
                          uint8_t AlphaThreshold) {
    TInputSprite input;
    input.Cycles.emplace_back();
    if (Frames.size() == 1) {
        TPngImage& picture = Frames.front().Image;
        if (!HasVisiblePixel(picture, AlphaThreshold))
            input.Notes.push_back(Path + ": no visible pixel; written as a transparent frame of " +
                                  std::to_string(picture.Width) + " x " + std::to_string(picture.Height));
        input.Frames.push_back({{std::move(picture), Center.X, Center.Y}, Path});
        input.Cycles.front().push_back(0);
        input.Still = true;
        return input;
    }
    std::vector<size_t> blank;
    for (size_t i = 0; i < Frames.size(); ++i) {
        std::optional<TInputFrame> frame = TrimmedFrame(Frames[i].Image, Center, AlphaThreshold);
        if (!frame) {
            frame = TInputFrame{{TransparentPixel(Frames[i].Image), 0, 0}};
            blank.push_back(i + 1);
        }
        input.Cycles.front().push_back(uint32_t(input.Frames.size()));
        input.Frames.push_back(std::move(*frame));
        Frames[i].Image = {};  // the canvases of a long animation are let go as they are cut
    }
    if (!blank.empty()) {
        std::string list;
        for (const size_t f : blank) list += (list.empty() ? "" : ", ") + std::to_string(f);
        input.Notes.push_back(Path + ": no visible pixel in frame" + (blank.size() > 1 ? "s " : " ") + list +
                              "; written as one transparent pixel at the hot spot");
    }
    return input;
}

// A file named inside Folder by a JSON: a plain relative path (the readers of the JSON
// refuse others), joined to the folder.
std::string Beside(const fs::path& Folder, const std::string& Name) { return (Folder / fs::path(Name)).string(); }

TInputSprite SheetInput(const std::string& Path, std::string_view Json) {
    const TSheet sheet = ReadSheetJson(Json);
    const std::string& image = sheet.Meta.Image;
    if (image.empty() || image == "." || image == ".." || image.find_first_of("/\\") != std::string::npos)
        throw EFormatError("the atlas \"" + image + "\" is not a file name beside the JSON");
    const std::string atlasPath = Beside(fs::path(Path).parent_path(), image);
    const TPngImage atlas = StillPicture(atlasPath);
    if (atlas.Width < sheet.Packing.Width || atlas.Height < sheet.Packing.Height)
        throw EFormatError(atlasPath + ": the atlas is " + std::to_string(atlas.Width) + " x " + std::to_string(atlas.Height) +
                           ", smaller than the " + std::to_string(sheet.Packing.Width) + " x " + std::to_string(sheet.Packing.Height) +
                           " its JSON gives");

    // One input frame for each picture and hot spot: a frame listed twice is one frame.
    TInputSprite input;
    std::map<std::tuple<size_t, int32_t, int32_t>, uint32_t> made;
    std::vector<uint32_t> numbers;
    for (const TSheetFrame& f : sheet.Frames) {
        const auto key = std::make_tuple(f.Picture, f.HotX - f.Left, f.HotY - f.Top);
        auto [at, added] = made.try_emplace(key, uint32_t(input.Frames.size()));
        if (added) {
            const TSheetRect& r = sheet.Packing.Places[f.Picture];
            TPngImage picture = r.Width && r.Height ? CropPngImage(atlas, r.X, r.Y, r.Width, r.Height) : TPngImage{};
            input.Frames.push_back({{std::move(picture), std::get<1>(key), std::get<2>(key)}});
        }
        numbers.push_back(at->second);
    }
    for (const TSheetTag& tag : sheet.Tags)
        input.Cycles.emplace_back(numbers.begin() + std::ptrdiff_t(tag.First),
                                  numbers.begin() + std::ptrdiff_t(tag.First + tag.Count));
    return input;
}

TInputSprite DescriptionInput(const std::string& Path, std::string_view Json) {
    const TDescription description = ParseDescription(Json);
    const fs::path folder = fs::path(Path).parent_path();
    TInputSprite input;
    input.Options = {Path, description.Options};
    for (auto& [id, value] : input.Options.Values)
        if (OptionRow(id).Kind == TValueKind::File) value = Beside(folder, std::get<std::string>(value));

    std::map<std::string, TPngImage> pictures;  // each file read once, however many frames it holds
    for (size_t c = 0; c < description.Cycles.size(); ++c) {
        std::vector<uint32_t>& cycle = input.Cycles.emplace_back();
        for (size_t p = 0; p < description.Cycles[c].size(); ++p) {
            const TDescribedFrame& frame = description.Cycles[c][p];
            auto at = pictures.find(frame.Image);
            if (at == pictures.end()) at = pictures.emplace(frame.Image, StillPicture(Beside(folder, frame.Image))).first;
            const TPngImage& picture = at->second;
            TPngImage image = picture;
            if (frame.Rect) {
                const TDescribedRect& r = *frame.Rect;
                if (uint64_t(r.X) + r.Width > picture.Width || uint64_t(r.Y) + r.Height > picture.Height)
                    throw EFormatError("cycle " + std::to_string(c + 1) + " frame " +
                                       std::to_string(p + 1) + ": its rectangle leaves " + frame.Image +
                                       " of " + std::to_string(picture.Width) + " x " +
                                       std::to_string(picture.Height));
                image = CropPngImage(picture, r.X, r.Y, r.Width, r.Height);
            }
            cycle.push_back(uint32_t(input.Frames.size()));
            input.Frames.push_back(
                {{std::move(image), frame.CenterX, frame.CenterY}, Beside(folder, frame.Image), frame.Rect});
        }
    }
    return input;
}

bool LooksLikeJson(const std::vector<uint8_t>& Bytes) {
    const auto first = std::find_if(Bytes.begin(), Bytes.end(), [](uint8_t b) { return !std::isspace(b); });
    return first != Bytes.end() && *first == '{';
}

}  // namespace

TInputSprite SpriteInput(TSpriteSource& Source) {
    const TSpriteTables& tables = Source.Tables();
    uint64_t pixels = 0;
    for (const TSpriteFrame& frame : tables.Frames) pixels += uint64_t(frame.Width) * frame.Height;
    if (pixels > MaxInputSpritePixels)
        throw EOutOfMemory("The frames of " + std::to_string(pixels) + " pixels in all are too many to build from (at most " +
                           std::to_string(MaxInputSpritePixels) + ")");
    TInputSprite input;
    input.GamePalette = Source.Palettised();
    const TBackdrop transparent{true, std::nullopt};
    for (uint16_t f = 0; f < tables.Frames.size(); ++f) {
        const TSpriteFrame& frame = tables.Frames[f];
        TPngImage picture = Source.FramePicture(f, transparent);
        // A frame of zero width or height keeps its sizes, drawn as nothing.
        picture.Width = frame.Width;
        picture.Height = frame.Height;
        input.Frames.push_back({{std::move(picture), frame.CenterX, frame.CenterY}});
    }
    for (const TSpriteCycle& cycle : tables.Cycles) input.Cycles.emplace_back(cycle.Frames.begin(), cycle.Frames.end());
    return input;
}

std::vector<TOptionSet> DescribedOptions(const std::vector<TInputSprite>& Inputs) {
    std::vector<TOptionSet> sets;
    for (const TInputSprite& input : Inputs)
        if (!input.Options.From.empty()) sets.push_back(input.Options);
    return sets;
}

TInputSprite ReadInputFile(const std::string& Path, TCenter Center, uint8_t AlphaThreshold) {
    {
        TOpenedResource resource = OpenResourceFile(Path);
        if (resource.Kind == KindBAM) return SpriteInput(*OpenSprite(resource));
        if (resource.Kind == KindMOS) throw EFormatError("a MOS picture, not a sprite or a picture to build from");
    }
    std::vector<uint8_t> bytes = ReadFileBytes(Path, MaxPictureFileBytes, "An input file");
    if (!LooksLikeJson(bytes)) return PictureInput(Path, ReadPicture(bytes), Center, AlphaThreshold);
    if (bytes.size() > MaxDescriptionBytes)
        throw EOutOfMemory("A JSON of " + std::to_string(bytes.size()) + " bytes is too large (at most " +
                           std::to_string(MaxDescriptionBytes) + ")");
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return IsDescription(text) ? DescriptionInput(Path, text) : SheetInput(Path, text);
}

TPngImage ReadPictureFile(const std::string& Path) {
    {
        TOpenedResource resource = OpenResourceFile(Path);
        if (resource.Kind == KindMOS) return OpenPicture(resource)->PngPicture();
        if (resource.Kind == KindBAM) throw EFormatError("a BAM, not a picture to build a MOS from");
    }
    std::vector<TPictureFrame> frames = ReadPicture(Path, MaxMOSPixels);
    if (frames.size() != 1)
        throw EFormatError("an animation of " + std::to_string(frames.size()) + " frames, not a picture to build a MOS from");
    return std::move(frames.front().Image);
}

}  // namespace kadrograf
