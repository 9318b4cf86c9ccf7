/*
 * Places pictures along shelves in one atlas, and turns a packed sheet into JSON text and back.
 * PackSheet aims for a roughly square atlas and packs again with wider shelves when that comes out
 * too tall. SheetJson finds each frame's rectangle through its picture index, so its packing must
 * come from the same list of pictures. ReadSheetJson works in a fixed order: the atlas size bounds
 * the rectangles, the frames give the names that animations refer to, and the animations are what
 * the frame tags are checked against.
 */
#include "export/SheetPacking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/Json.h"

namespace kadrograf {

namespace {

// ---- packing ----

struct TShelves {
    // The extent the pictures really cover, which can be less than the shelf width; no spacing is
    // counted after the last picture.
    uint64_t Width = 0;
    uint64_t Height = 0;
    std::vector<TSheetRect> Places;
};

// Pictures in Order along shelves ShelfWidth wide. Sums are 64-bit: many tall frames
// can pass 32 bits before the size check catches them.
TShelves PackShelves(const std::vector<TSheetSize>& Sizes, const std::vector<size_t>& Order, uint64_t ShelfWidth) {
    TShelves out;
    out.Places.resize(Sizes.size());
    // x is where the next picture goes, y the top of the current shelf and shelf the height of its
    // tallest picture. On a shelf of 8, sizes 4 x 5, 3 x 5 and 6 x 2 land at (0,0), (5,0) and
    // (0,6), giving an atlas of 8 x 8.
    uint64_t x = 0, y = 0, shelf = 0;
    for (const size_t i : Order) {
        const TSheetSize size = Sizes[i];
        // The place keeps its zero default, and the picture takes neither room nor spacing.
        if (size.Width == 0 || size.Height == 0) continue;
        // A picture at the start of a shelf is placed whatever its width, since a new shelf would
        // offer no more room. The spacing is already in x, so a picture may end exactly at the
        // shelf's edge.
        if (x != 0 && x + size.Width > ShelfWidth) {
            y += shelf + SheetSpacing;
            x = 0;
            shelf = 0;
        }
        // Places past 32 bits only occur in a sheet the size check refuses.
        out.Places[i] = {uint32_t(x), uint32_t(y), size.Width, size.Height};
        out.Width = std::max(out.Width, x + size.Width);
        out.Height = std::max(out.Height, y + size.Height);
        x += size.Width + SheetSpacing;
        shelf = std::max<uint64_t>(shelf, size.Height);
    }
    return out;
}

// ---- JSON ----

// The hot spot as a fraction of the canvas; 0 on a canvas without that extent.
double Fraction(int32_t Coordinate, uint32_t Extent) { return Extent == 0 ? 0.0 : double(Coordinate) / Extent; }

// The hot spot on a canvas of Extent from its fraction, to the nearest pixel.
int32_t HotSpot(const TJsonAt& Fraction, uint32_t Extent) {
    // The fraction is seldom exact in binary, so rounding is what brings a written hot spot back:
    // 5 on a canvas of 12 is stored as 0.41666... and returns as 5. On an extent of 0 the result
    // is 0, whatever the hot spot was before writing.
    const double at = std::round(Fraction.Number() * Extent);
    // The range is tested before the cast, which is undefined for a double outside it. The negated
    // form also refuses NaN, for which both comparisons are false.
    if (!(at >= std::numeric_limits<int32_t>::min() && at <= std::numeric_limits<int32_t>::max()))
        throw EFormatError(Fraction.Where + " puts the hot spot past 32 bits on a canvas of " + std::to_string(Extent) +
                           " pixels");
    return int32_t(at);
}

std::string RectText(const TSheetRect& Rect) {
    return std::to_string(Rect.Width) + " x " + std::to_string(Rect.Height) + " at " + std::to_string(Rect.X) + ',' +
           std::to_string(Rect.Y);
}

// A frame's rectangle in an atlas of Width x Height.
TSheetRect ReadPlace(const TJsonAt& Frame, uint32_t Width, uint32_t Height) {
    const TJsonAt rect = Frame.Member("frame");
    const TSheetRect place{.X = rect.Member("x").Unsigned(),
                           .Y = rect.Member("y").Unsigned(),
                           .Width = rect.Member("w").Unsigned(),
                           .Height = rect.Member("h").Unsigned()};
    // The sums are widened first: in 32 bits an x of 4294967295 with a width of 2 would wrap to 1
    // and pass. A rectangle that ends exactly on the atlas's edge is accepted.
    if (uint64_t(place.X) + place.Width > Width || uint64_t(place.Y) + place.Height > Height)
        throw EFormatError(rect.Where + " (" + RectText(place) + ") lies outside the " + std::to_string(Width) + " x " +
                           std::to_string(Height) + " atlas");
    return place;
}

// A frame whose rectangle in the atlas is Place, without its picture.
TSheetFrame ReadFrame(const std::string& Name, const TJsonAt& Frame, const TSheetRect& Place) {
    // A missing "rotated" counts as not rotated.
    const std::optional<TJsonAt> rotated = Frame.OptionalMember("rotated");
    if (rotated && rotated->Bool()) throw EFormatError(Frame.Where + " is rotated in the atlas, which is not supported");
    const TJsonAt source = Frame.Member("spriteSourceSize");
    // TSheetFrame has no picture size of its own; it comes from the rectangle in the atlas, so a
    // second, different size could not be kept.
    if (source.Member("w").Unsigned() != Place.Width || source.Member("h").Unsigned() != Place.Height)
        throw EFormatError(source.Where + " differs in size from the frame's rectangle (" + RectText(Place) + ")");
    const TJsonAt canvas = Frame.Member("sourceSize");
    // Left and Top are signed, unlike the sizes, so a picture may start to the left of its canvas
    // or above it.
    TSheetFrame frame{.Name = Name,
                      .Left = source.Member("x").Integer(),
                      .Top = source.Member("y").Integer(),
                      .CanvasWidth = canvas.Member("w").Unsigned(),
                      .CanvasHeight = canvas.Member("h").Unsigned()};
    const TJsonAt pivot = Frame.Member("pivot");
    // The canvas size has to be read before this, as the pivot is only a fraction of it.
    frame.HotX = HotSpot(pivot.Member("x"), frame.CanvasWidth);
    frame.HotY = HotSpot(pivot.Member("y"), frame.CanvasHeight);
    frame.DurationMs = Frame.Member("duration").Unsigned();
    return frame;
}

// The frames of "frames" in order, and the packing of their pictures: one place for
// each rectangle, in order of first use.
void ReadFrames(const TJsonAt& Frames, TSheet& Sheet) {
    // Maps a rectangle (x, y, width, height) to its index in places. Only an exact match is
    // shared; rectangles that merely overlap stay separate pictures. Empty pictures, which
    // PackSheet puts at the origin with no size, come back as a single one.
    std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>, size_t> pictureAt;
    std::vector<TSheetRect>& places = Sheet.Packing.Places;
    for (const auto& [name, at] : Frames.Members()) {
        const TSheetRect place = ReadPlace(at, Sheet.Packing.Width, Sheet.Packing.Height);
        TSheetFrame frame = ReadFrame(name, at, place);
        // The current size of places is the index a new rectangle will get, so the push must
        // follow at once. Rectangles A, B, A give pictures 0, 1, 0 and two places.
        const auto [picture, added] =
            pictureAt.try_emplace({place.X, place.Y, place.Width, place.Height}, places.size());
        if (added) places.push_back(place);
        frame.Picture = picture->second;
        Sheet.Frames.push_back(std::move(frame));
    }
}

// The tags of "animations": each a run of frames in the file's order.
std::vector<TSheetTag> ReadTags(const TJsonAt& Animations, const std::vector<TSheetFrame>& Frames) {
    // Lets each name in an animation be found without a search through the frames. Were a name to
    // occur twice, emplace would keep the first index.
    std::unordered_map<std::string, size_t> indexOf;
    for (size_t i = 0; i < Frames.size(); ++i) indexOf.emplace(Frames[i].Name, i);
    std::vector<TSheetTag> tags;
    for (const auto& [name, list] : Animations.Members()) {
        const std::vector<TJsonAt> names = list.Elements();
        TSheetTag tag{.Name = name, .First = 0, .Count = names.size()};
        for (size_t k = 0; k < names.size(); ++k) {
            const std::string frame = names[k].String();
            const auto found = indexOf.find(frame);
            if (found == indexOf.end())
                throw EFormatError(names[k].Where + " names a frame the sheet lacks: " + JsonQuoted(frame));
            // The first name fixes the start and each later one must be the next frame: in a run
            // starting at frame 4, the name at k = 2 has to be frame 6. Gaps, repeats and reversed
            // runs are refused, because a tag stores only a start and a count.
            if (k == 0) tag.First = found->second;
            else if (found->second != tag.First + k)
                throw EFormatError(list.Where + " is not a run of frames in the order \"frames\" lists them");
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

// Each of "frameTags" runs forward over the frames of the animation of its name.
void CheckFrameTags(const TJsonAt& FrameTags, const std::vector<TSheetTag>& Tags) {
    // The check goes from frame tags to animations and not back, so an animation without a frame
    // tag passes. SheetJson writes animations without frames that way.
    for (const TJsonAt& at : FrameTags.Elements()) {
        const std::string name = at.Member("name").String();
        const uint32_t from = at.Member("from").Unsigned(), to = at.Member("to").Unsigned();
        const TJsonAt direction = at.Member("direction");
        if (direction.String() != "forward")
            throw EFormatError(direction.Where + " is " + JsonQuoted(direction.String()) +
                               "; only \"forward\" is supported");
        const auto tag = std::find_if(Tags.begin(), Tags.end(), [&](const TSheetTag& t) { return t.Name == name; });
        if (tag == Tags.end()) throw EFormatError(at.Where + " names no animation: " + JsonQuoted(name));
        // "to" is inclusive: a tag with First 3 and Count 4 must run from 3 to 6. Count is tested
        // for zero first, since an empty tag has no last frame to compare.
        if (tag->Count == 0 || tag->First != from || tag->First + tag->Count - 1 != to)
            throw EFormatError(at.Where + " (frames " + std::to_string(from) + " to " + std::to_string(to) +
                               ") disagrees with the animation " + JsonQuoted(name));
    }
}

}  // namespace

TSheetPacking PackSheet(const std::vector<TSheetSize>& Sizes) {
    // Indices are sorted instead of the sizes, so that Places can stay in the caller's order.
    std::vector<size_t> order(Sizes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Sizes[a].Height > Sizes[b].Height; });

    uint64_t area = 0, widest = 0;
    for (const TSheetSize size : Sizes) {
        if (size.Width == 0 || size.Height == 0) continue;
        // Each picture is counted with its spacing. Four of 9 x 9 make an area of 400 and a shelf
        // width of 20, which holds two a row and gives an atlas of 19 x 19.
        area += (uint64_t(size.Width) + SheetSpacing) * (uint64_t(size.Height) + SheetSpacing);
        widest = std::max<uint64_t>(widest, size.Width);
    }
    // The shelf is never narrower than the widest picture, so each picture fits on one. When all
    // are empty, both sides of the atlas are 0.
    TShelves shelves = PackShelves(Sizes, order, std::max(widest, uint64_t(std::ceil(std::sqrt(double(area))))));
    // Wider shelves mean fewer of them, so this can rescue an atlas that is too tall. It is not
    // tried when one picture alone is wider than the limit, as no shelf width would help.
    if (shelves.Height > MaxSheetSide && widest <= MaxSheetSide) shelves = PackShelves(Sizes, order, MaxSheetSide);
    // The sides are compared while still 64-bit; narrowed first, a huge atlas could wrap to a size
    // that passes.
    if (shelves.Width > MaxSheetSide || shelves.Height > MaxSheetSide)
        throw EOutOfMemory("A sprite sheet of " + std::to_string(shelves.Width) + " x " +
                           std::to_string(shelves.Height) + " pixels is too large (at most " +
                           std::to_string(MaxSheetSide) + " x " + std::to_string(MaxSheetSide) + ")");
    return {uint32_t(shelves.Width), uint32_t(shelves.Height), std::move(shelves.Places)};
}

std::string SheetJson(const TSheetPacking& Packing, const std::vector<TSheetFrame>& Frames,
                      const std::vector<TSheetTag>& Tags, const TSheetMeta& Meta) {
    TJson frames = TJson::object();
    for (const TSheetFrame& f : Frames) {
        // Frames with the same Picture get the same rectangle, which is how ReadFrames recognises
        // them as shared.
        const TSheetRect& place = Packing.Places[f.Picture];
        // True unless the picture covers its canvas exactly: 10 x 10 at the origin of a 12 x 10
        // canvas is trimmed.
        const bool trimmed = f.Left != 0 || f.Top != 0 || place.Width != f.CanvasWidth || place.Height != f.CanvasHeight;
        const TJson pivot = {{"x", Fraction(f.HotX, f.CanvasWidth)}, {"y", Fraction(f.HotY, f.CanvasHeight)}};
        // Entries are assigned by name, so a repeated name would replace the earlier frame and put
        // the indices in "frameTags" out of step with the list.
        frames[f.Name] = {{"frame", {{"x", place.X}, {"y", place.Y}, {"w", place.Width}, {"h", place.Height}}},
                          {"rotated", false},
                          {"trimmed", trimmed},
                          {"spriteSourceSize", {{"x", f.Left}, {"y", f.Top}, {"w", place.Width}, {"h", place.Height}}},
                          {"sourceSize", {{"w", f.CanvasWidth}, {"h", f.CanvasHeight}}},
                          {"pivot", pivot},
                          {"anchor", pivot},
                          {"duration", f.DurationMs}};
    }
    TJson animations = TJson::object(), frameTags = TJson::array();
    for (const TSheetTag& tag : Tags) {
        TJson names = TJson::array();
        // The run First to First + Count - 1 must lie within Frames; it is indexed directly.
        for (size_t k = 0; k < tag.Count; ++k) names.push_back(Frames[tag.First + k].Name);
        animations[tag.Name] = std::move(names);
        if (tag.Count == 0) continue;  // a frame tag spans at least one frame
        frameTags.push_back(
            {{"name", tag.Name}, {"from", tag.First}, {"to", tag.First + tag.Count - 1}, {"direction", "forward"}});
    }
    const TJson meta = {{"app", Meta.App},
                        {"version", Meta.Version},
                        {"image", Meta.Image},
                        {"format", "RGBA8888"},
                        {"size", {{"w", Packing.Width}, {"h", Packing.Height}}},
                        {"scale", "1"},
                        {"frameTags", std::move(frameTags)}};
    return JsonText({{"frames", std::move(frames)}, {"animations", std::move(animations)}, {"meta", meta}});
}

TSheet ReadSheetJson(std::string_view Text) {
    const TJson document = ParseJson(Text);
    const TJsonAt root(document), meta = root.Member("meta"), size = meta.Member("size");
    TSheet sheet;
    sheet.Meta = {.App = meta.Member("app").String(),
                  .Version = meta.Member("version").String(),
                  .Image = meta.Member("image").String()};
    sheet.Packing.Width = size.Member("w").Unsigned();
    sheet.Packing.Height = size.Member("h").Unsigned();
    // Checked before any frame is read: ReadPlace keeps rectangles inside this size, so the limit
    // then holds for them too.
    if (sheet.Packing.Width > MaxSheetSide || sheet.Packing.Height > MaxSheetSide)
        throw EFormatError(size.Where + " (" + std::to_string(sheet.Packing.Width) + " x " +
                           std::to_string(sheet.Packing.Height) + ") is larger than a sprite sheet may be (at most " +
                           std::to_string(MaxSheetSide) + " x " + std::to_string(MaxSheetSide) + ")");
    ReadFrames(root.Member("frames"), sheet);
    sheet.Tags = ReadTags(root.Member("animations"), sheet.Frames);
    CheckFrameTags(meta.Member("frameTags"), sheet.Tags);
    return sheet;
}
}  // namespace kadrograf
