#include "export/SheetPacking.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <string>
#include <type_traits>

#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

// ---- packing ----

struct TShelves {
    uint64_t Width = 0;
    uint64_t Height = 0;
    std::vector<TSheetRect> Places;
};

// Pictures in Order along shelves ShelfWidth wide. Sums are 64-bit: many tall frames
// can pass 32 bits before the size check catches them.
TShelves PackShelves(const std::vector<TSheetSize>& Sizes, const std::vector<size_t>& Order, uint64_t ShelfWidth) {
    TShelves out;
    out.Places.resize(Sizes.size());
    uint64_t x = 0, y = 0, shelf = 0;
    for (const size_t i : Order) {
        const TSheetSize size = Sizes[i];
        if (size.Width == 0 || size.Height == 0) continue;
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

// Name as a JSON string: quotes, backslashes and control characters escaped, and any
// byte that does not belong to a well-formed UTF-8 sequence replaced by U+FFFD.
void PutString(std::string& Out, const std::string& Name) {
    Out += '"';
    const auto* s = reinterpret_cast<const unsigned char*>(Name.data());
    const size_t n = Name.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                Out += '\\';
                Out += char(c);
            } else if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                Out += "\\u00";
                Out += hex[c >> 4];
                Out += hex[c & 15];
            } else {
                Out += char(c);
            }
            ++i;
            continue;
        }
        // The length of the sequence c starts, and the range its second byte must lie in
        // (which rules out overlong forms, surrogates and values past U+10FFFF).
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) length = 3, low = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) length = 3;
        else if (c == 0xED) length = 3, high = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) length = 3;
        else if (c == 0xF0) length = 4, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) length = 4, high = 0x8F;
        bool valid = length != 0 && i + length <= n && s[i + 1] >= low && s[i + 1] <= high;
        for (size_t k = 2; valid && k < length; ++k) valid = s[i + k] >= 0x80 && s[i + k] <= 0xBF;
        if (valid) {
            Out.append(Name, i, length);
            i += length;
        } else {
            Out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    Out += '"';
}

void PutNumber(std::string& Out, double Value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, Value).ptr;
    Out.append(text, end);
}

void PutKey(std::string& Out, const char* Key) {
    Out += '"';
    Out += Key;
    Out += "\": ";
}

template <typename... TValues>
void PutObject(std::string& Out, std::initializer_list<const char*> Keys, TValues... Values) {
    Out += '{';
    auto key = Keys.begin();
    bool first = true;
    auto put = [&](auto Value) {
        if (!first) Out += ", ";
        first = false;
        PutKey(Out, *key++);
        if constexpr (std::is_floating_point_v<decltype(Value)>)
            PutNumber(Out, Value);
        else
            Out += std::to_string(Value);
    };
    (put(Values), ...);
    Out += '}';
}

// The hot spot as a fraction of the canvas; 0 on a canvas without that extent.
double Fraction(int32_t Coordinate, uint32_t Extent) { return Extent == 0 ? 0.0 : double(Coordinate) / Extent; }

}  // namespace

TSheetPacking PackSheet(const std::vector<TSheetSize>& Sizes) {
    std::vector<size_t> order(Sizes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Sizes[a].Height > Sizes[b].Height; });

    uint64_t area = 0, widest = 0;
    for (const TSheetSize size : Sizes) {
        if (size.Width == 0 || size.Height == 0) continue;
        area += (uint64_t(size.Width) + SheetSpacing) * (uint64_t(size.Height) + SheetSpacing);
        widest = std::max<uint64_t>(widest, size.Width);
    }
    TShelves shelves = PackShelves(Sizes, order, std::max(widest, uint64_t(std::ceil(std::sqrt(double(area))))));
    if (shelves.Height > MaxSheetSide && widest <= MaxSheetSide) shelves = PackShelves(Sizes, order, MaxSheetSide);
    if (shelves.Width > MaxSheetSide || shelves.Height > MaxSheetSide)
        throw EOutOfMemory("A sprite sheet of " + std::to_string(shelves.Width) + " x " +
                           std::to_string(shelves.Height) + " pixels is too large (at most " +
                           std::to_string(MaxSheetSide) + " x " + std::to_string(MaxSheetSide) + ")");
    return {uint32_t(shelves.Width), uint32_t(shelves.Height), std::move(shelves.Places)};
}

std::string SheetJson(const TSheetPacking& Packing, const std::vector<TSheetFrame>& Frames,
                      const std::vector<TSheetTag>& Tags, const TSheetMeta& Meta) {
    std::string out = "{\"frames\": {";
    for (size_t i = 0; i < Frames.size(); ++i) {
        const TSheetFrame& f = Frames[i];
        const TSheetRect& place = Packing.Places[f.Picture];
        const bool trimmed = f.Left != 0 || f.Top != 0 || place.Width != f.CanvasWidth || place.Height != f.CanvasHeight;
        out += i == 0 ? "\n  " : ",\n  ";
        PutString(out, f.Name);
        out += ": {";
        PutKey(out, "frame");
        PutObject(out, {"x", "y", "w", "h"}, place.X, place.Y, place.Width, place.Height);
        out += ", \"rotated\": false, ";
        PutKey(out, "trimmed");
        out += trimmed ? "true, " : "false, ";
        PutKey(out, "spriteSourceSize");
        PutObject(out, {"x", "y", "w", "h"}, f.Left, f.Top, place.Width, place.Height);
        out += ", ";
        PutKey(out, "sourceSize");
        PutObject(out, {"w", "h"}, f.CanvasWidth, f.CanvasHeight);
        for (const char* key : {"pivot", "anchor"}) {
            out += ", ";
            PutKey(out, key);
            PutObject(out, {"x", "y"}, Fraction(f.HotX, f.CanvasWidth), Fraction(f.HotY, f.CanvasHeight));
        }
        out += ", ";
        PutKey(out, "duration");
        out += std::to_string(f.DurationMs);
        out += '}';
    }
    out += "\n},\n\"animations\": {";
    for (size_t t = 0; t < Tags.size(); ++t) {
        out += t == 0 ? "\n  " : ",\n  ";
        PutString(out, Tags[t].Name);
        out += ": [";
        for (size_t k = 0; k < Tags[t].Count; ++k) {
            if (k != 0) out += ", ";
            PutString(out, Frames[Tags[t].First + k].Name);
        }
        out += ']';
    }
    out += "\n},\n\"meta\": {";
    PutKey(out, "app");
    PutString(out, Meta.App);
    out += ", ";
    PutKey(out, "version");
    PutString(out, Meta.Version);
    out += ", ";
    PutKey(out, "image");
    PutString(out, Meta.Image);
    out += ", \"format\": \"RGBA8888\", ";
    PutKey(out, "size");
    PutObject(out, {"w", "h"}, Packing.Width, Packing.Height);
    out += ", \"scale\": \"1\",\n  \"frameTags\": [";
    bool first = true;
    for (const TSheetTag& tag : Tags) {
        if (tag.Count == 0) continue;  // a tag spans at least one frame
        out += first ? "\n    {" : ",\n    {";
        first = false;
        PutKey(out, "name");
        PutString(out, tag.Name);
        out += ", \"from\": " + std::to_string(tag.First) + ", \"to\": " + std::to_string(tag.First + tag.Count - 1) +
               ", \"direction\": \"forward\"}";
    }
    out += "\n  ]}\n}\n";
    return out;
}

}  // namespace kadrograf
