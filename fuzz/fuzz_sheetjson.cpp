// ReadSheetJson over any text: a sheet read has every picture inside its atlas and every
// tag inside its frames, and SheetJson writes it back as text that reads as the same sheet.
#include <string_view>
#include <tuple>

#include "FuzzSupport.h"
#include "Targets.h"
#include "export/SheetPacking.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

namespace {

void CheckInside(const TSheet& Sheet) {
    for (const TSheetRect& r : Sheet.Packing.Places)
        Check(uint64_t(r.X) + r.Width <= Sheet.Packing.Width && uint64_t(r.Y) + r.Height <= Sheet.Packing.Height,
              "a picture outside the atlas");
    for (const TSheetFrame& f : Sheet.Frames) Check(f.Picture < Sheet.Packing.Places.size(), "a frame without its picture");
    for (const TSheetTag& t : Sheet.Tags) Check(t.First + t.Count <= Sheet.Frames.size(), "a tag past the frames");
}

auto Fields(const TSheetFrame& f, const TSheetPacking& Packing) {
    const TSheetRect& r = Packing.Places[f.Picture];
    return std::tuple(f.Name, f.Left, f.Top, f.CanvasWidth, f.CanvasHeight, f.HotX, f.HotY, f.DurationMs, r.X, r.Y,
                      r.Width, r.Height);
}

void CheckSame(const TSheet& A, const TSheet& B) {
    Check(A.Frames.size() == B.Frames.size() && A.Tags.size() == B.Tags.size(), "frames or tags lost");
    for (size_t i = 0; i < A.Frames.size(); ++i)
        Check(Fields(A.Frames[i], A.Packing) == Fields(B.Frames[i], B.Packing), "a frame changed");
    for (size_t t = 0; t < A.Tags.size(); ++t)
        Check(std::tie(A.Tags[t].Name, A.Tags[t].First, A.Tags[t].Count) ==
                  std::tie(B.Tags[t].Name, B.Tags[t].First, B.Tags[t].Count),
              "a tag changed");
}

}  // namespace

void kadrograf::fuzz::FuzzSheetjson(const uint8_t* Data, size_t Size) {
    TSheet sheet;
    if (!Guarded([&] { sheet = ReadSheetJson(std::string_view(reinterpret_cast<const char*>(Data), Size)); })) return;
    CheckInside(sheet);
    CheckSame(sheet, ReadSheetJson(SheetJson(sheet.Packing, sheet.Frames, sheet.Tags, sheet.Meta)));
}
