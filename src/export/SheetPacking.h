// The two halves of a sprite sheet that know nothing of BAMs: packing pictures into one
// atlas, and the JSON that describes it. The JSON takes the "frames"/"meta" layout of
// TexturePacker's "JSON (Hash)" with Aseprite's durations and frame tags, which Phaser,
// PixiJS and sprite editors import as it is:
//
//   {"frames": {"NAME": {"frame": {"x","y","w","h"}, "rotated": false, "trimmed": ...,
//                        "spriteSourceSize": {"x","y","w","h"}, "sourceSize": {"w","h"},
//                        "pivot": {"x","y"}, "anchor": {"x","y"}, "duration": MS}, ...},
//    "animations": {"TAG": ["NAME", ...]},
//    "meta": {"app", "version", "image", "format", "size": {"w","h"}, "scale",
//             "frameTags": [{"name", "from", "to", "direction"}]}}
//
// "frame" is the picture's rectangle in the atlas, "spriteSourceSize" where it sits on
// its canvas of "sourceSize", "pivot" (TexturePacker, Phaser) and "anchor" (PixiJS) the
// hot spot as a fraction of the canvas. Cycles are "frameTags" (Aseprite, Phaser) over
// runs of frames in file order, and "animations" (PixiJS) by frame name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadrograf {

struct TSheetSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};

struct TSheetRect {
    uint32_t X = 0;
    uint32_t Y = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

struct TSheetPacking {
    uint32_t Width = 0;  // of the atlas
    uint32_t Height = 0;
    std::vector<TSheetRect> Places;  // one per picture, in the order given
};

// Pixels left empty between neighbouring pictures, so that an engine that filters its
// textures does not bleed one frame's edge into the next.
constexpr uint32_t SheetSpacing = 1;

// Shelf packing: pictures by height, tallest first (ties in the order given), left to
// right along shelves as wide as the widest picture or the square root of the total
// area, whichever is more; a new shelf under the tallest of the one before when the next
// does not fit. When that leaves the atlas taller than MaxSheetSide, the shelves are made
// MaxSheetSide wide. The same sizes always give the same places. A picture of zero width
// or height gets an empty rectangle at the origin. Raises EOutOfMemory naming the size,
// before anything is drawn, for an atlas wider or taller than MaxSheetSide.
TSheetPacking PackSheet(const std::vector<TSheetSize>& Sizes);

// One frame as the JSON lists it.
struct TSheetFrame {
    std::string Name;     // unique in the sheet
    size_t Picture = 0;   // index into the packing's places
    int32_t Left = 0;     // where the picture sits on the canvas
    int32_t Top = 0;
    uint32_t CanvasWidth = 0;
    uint32_t CanvasHeight = 0;
    int32_t HotX = 0;     // the hot spot, on the canvas
    int32_t HotY = 0;
    uint32_t DurationMs = 0;
};

// A run of frames (a cycle), by index into the frame list.
struct TSheetTag {
    std::string Name;
    size_t First = 0;
    size_t Count = 0;  // a tag without frames is listed in "animations" only
};

struct TSheetMeta {
    std::string App = "Kadrograf";
    std::string Version;
    std::string Image;  // the atlas's file name, without a folder
};

// The JSON text, UTF-8, as JsonText lays it out (platform/Json.h: bytes of names that are
// not UTF-8 become U+FFFD).
std::string SheetJson(const TSheetPacking& Packing, const std::vector<TSheetFrame>& Frames,
                      const std::vector<TSheetTag>& Tags, const TSheetMeta& Meta);

// A sheet as its JSON describes it.
struct TSheet {
    TSheetPacking Packing;            // the atlas's size and the pictures' rectangles
    std::vector<TSheetFrame> Frames;  // in the file's order
    std::vector<TSheetTag> Tags;      // in the order of "animations"
    TSheetMeta Meta;
};

// The sheet a JSON in the layout above describes, as SheetJson writes it: each frame's
// picture is its rectangle in the atlas, frames on the same rectangle sharing one (in
// order of first use); the hot spot is the pivot times the canvas, rounded to the
// nearest pixel; tags are the runs "animations" lists (a tag without frames starts at
// 0), which "frameTags" must agree with. Keys the reader does not use ("trimmed",
// "anchor", "format", ...) may be there or not. Raises EFormatError, naming the value
// at fault, for text that is not JSON, a key missing or of the wrong type, an atlas
// wider or taller than MaxSheetSide, a frame whose rectangle lies outside the atlas, or
// that is rotated, or whose "spriteSourceSize" differs in size from its "frame", an
// animation that names a frame the sheet lacks or that is not a run of frames in the
// file's order, and a frame tag that disagrees with its animation or runs other than
// forward.
TSheet ReadSheetJson(std::string_view Text);

}  // namespace kadrograf
