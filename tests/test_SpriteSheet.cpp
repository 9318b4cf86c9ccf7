// Sprite sheets: the packing, and the atlas with its JSON read back by independent
// readers (QImage for the atlas, QJsonDocument for the JSON): every rectangle inside the
// atlas and apart from the others, cutting out exactly its frame, and the frames, hot
// spots, durations and cycles as the BAM has them.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "KadrografVersion.h"
#include "PngTesting.h"
#include "export/PngExports.h"
#include "export/SheetPacking.h"
#include "export/SpriteSheet.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/Json.h"

namespace kadrograf {
namespace {

using namespace pngtest;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TTempDir;

// ---- packing ----

// Rectangles of the sizes given, inside the atlas, the atlas no larger than they need,
// and at least SheetSpacing apart; the same sizes give the same places.
void ExpectPacked(const std::vector<TSheetSize>& Sizes, const TSheetPacking& P) {
    ASSERT_EQ(P.Places.size(), Sizes.size());
    uint32_t right = 0, bottom = 0;
    for (size_t i = 0; i < Sizes.size(); ++i) {
        const TSheetRect& r = P.Places[i];
        if (Sizes[i].Width == 0 || Sizes[i].Height == 0) {
            EXPECT_EQ(std::vector<uint32_t>({r.X, r.Y, r.Width, r.Height}), std::vector<uint32_t>(4, 0)) << i;
            continue;
        }
        EXPECT_EQ(r.Width, Sizes[i].Width) << i;
        EXPECT_EQ(r.Height, Sizes[i].Height) << i;
        EXPECT_LE(r.X + r.Width, P.Width) << i;
        EXPECT_LE(r.Y + r.Height, P.Height) << i;
        right = std::max(right, r.X + r.Width);
        bottom = std::max(bottom, r.Y + r.Height);
        for (size_t j = 0; j < i; ++j) {
            const TSheetRect& s = P.Places[j];
            if (s.Width == 0) continue;
            const bool apart = r.X >= s.X + s.Width + SheetSpacing || s.X >= r.X + r.Width + SheetSpacing ||
                               r.Y >= s.Y + s.Height + SheetSpacing || s.Y >= r.Y + r.Height + SheetSpacing;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    EXPECT_EQ(P.Width, right);
    EXPECT_EQ(P.Height, bottom);
    EXPECT_LE(P.Width, MaxSheetSide);
    EXPECT_LE(P.Height, MaxSheetSide);
}

TEST(SheetPacking, RectanglesLieInsideTheAtlasApartFromEachOther) {
    std::mt19937 random(15);
    std::vector<TSheetSize> assorted;
    for (int i = 0; i < 60; ++i) assorted.push_back({uint32_t(random() % 90), uint32_t(random() % 70)});
    const std::vector<TSheetSize> cases[] = {
        {},
        {{5, 3}},
        {{0, 4}, {4, 0}, {3, 3}},
        {{1, 200}, {300, 1}, {17, 17}, {17, 17}, {2, 2}},
        assorted,
        // Too tall on shelves as wide as the square root of the area; side by side at
        // the widest an atlas may be, they fit.
        {{8000, 9000}, {8000, 9000}},
    };
    for (const auto& sizes : cases) {
        SCOPED_TRACE(sizes.size());
        const TSheetPacking packing = PackSheet(sizes);
        ExpectPacked(sizes, packing);
        const TSheetPacking again = PackSheet(sizes);
        EXPECT_EQ(again.Width, packing.Width);
        EXPECT_EQ(again.Height, packing.Height);
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_EQ(std::vector<uint32_t>({again.Places[i].X, again.Places[i].Y}),
                      std::vector<uint32_t>({packing.Places[i].X, packing.Places[i].Y}));
    }
}

TEST(SheetPacking, AtlasPastTheLimitFailsNamingItsSize) {
    EXPECT_RAISES(EOutOfMemory, "A sprite sheet of 16385 x 1 pixels is too large (at most 16384 x 16384)",
                  PackSheet({{16385, 1}}));
    EXPECT_RAISES(EOutOfMemory, "A sprite sheet of 9000 x 18001 pixels is too large (at most 16384 x 16384)",
                  PackSheet({{9000, 9000}, {9000, 9000}}));
}

// ---- the sheet of a BAM ----

QJsonObject ReadJson(const fs::path& File) {
    const std::string text = ReadAll(File);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    return document.object();
}

int Int(const QJsonValue& Object, const char* Key) { return Object.toObject()[Key].toInt(-99999); }

// The sheet of the sample, of every cycle or of one: every position of the chosen cycles
// listed in order, cut exactly out of the atlas, placed on its canvas with the hot spot
// where the renderer puts it; the cycles as tags and animations; the atlas palettised
// with the BAM's palette and the background transparent.
TEST(SpriteSheet, FramesCutFromTheAtlasAreTheBamsFrames) {
    TTempDir dir;
    const rw::Bam bam = SampleBam();
    TOpenBam open(bam);
    TExportSettings settings = BuiltInDefaults();
    settings.FramesPerSecond = 8;
    for (const std::optional<int> cycle : {std::optional<int>(), std::optional<int>(4)}) {
        SCOPED_TRACE(cycle ? "cycle 4" : "every cycle");
        const fs::path file = dir.Path / "hero.png";
        ExportSpriteSheet(open.Source(), cycle, settings, file.string());
        const QImage atlas = ReadPng(file);
        const QJsonObject json = ReadJson(dir.Path / "hero.json");
        const QJsonObject meta = json["meta"].toObject();
        EXPECT_EQ(meta["image"].toString(), "hero.png");
        EXPECT_EQ(meta["app"].toString(), "Kadrograf");
        EXPECT_EQ(meta["version"].toString(), ProgramVersion);
        EXPECT_EQ(QSize(meta["size"].toObject()["w"].toInt(), meta["size"].toObject()["h"].toInt()), atlas.size());
        ASSERT_EQ(atlas.format(), QImage::Format_Indexed8);
        const std::vector<TColor> colours = ColoursOf(bam.Pal, BackColor);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(ColorOf(atlas.color(i)), colours[size_t(i)]);
            EXPECT_EQ(qAlpha(atlas.color(i)), i == Back ? 0 : 255);
        }

        const QJsonObject frames = json["frames"].toObject();
        const QStringList names = frames.keys();  // sorted; the file's own order is checked below
        const std::string text = ReadAll(dir.Path / "hero.json");
        size_t lastAt = 0;
        const QJsonArray tags = meta["frameTags"].toArray();
        const QJsonObject animations = json["animations"].toObject();
        std::vector<int> cycles;
        if (cycle)
            cycles = {*cycle};
        else
            for (int c = 0; c < int(bam.Cycles.size()); ++c) cycles.push_back(c);
        size_t listed = 0, tagged = 0;
        int from = 0;
        for (const int c : cycles) {
            SCOPED_TRACE("cycle " + std::to_string(c));
            const std::vector<uint16_t>& list = bam.Cycles[size_t(c)].Frames;
            const TIndexCanvases canvas = CanvasesOf(bam, c);
            const QString tag = QString::asprintf("cycle%02d", c + 1);
            const QJsonArray animation = animations[tag].toArray();
            ASSERT_EQ(size_t(animation.size()), list.size());
            if (!list.empty()) {
                const QJsonObject t = tags[qsizetype(tagged++)].toObject();
                EXPECT_EQ(t["name"].toString(), tag);
                EXPECT_EQ(t["from"].toInt(), from);
                EXPECT_EQ(t["to"].toInt(), from + int(list.size()) - 1);
                EXPECT_EQ(t["direction"].toString(), "forward");
            }
            for (size_t p = 0; p < list.size(); ++p) {
                SCOPED_TRACE("position " + std::to_string(p));
                const rw::BamFrame& bamFrame = bam.Frames[list[p]];
                const QString name = QString::asprintf("hero-cycle%02d-%03zu", c + 1, p + 1);
                EXPECT_EQ(animation[qsizetype(p)].toString(), name);
                const QJsonObject f = frames[name].toObject();
                ASSERT_FALSE(f.isEmpty());
                // Tags count frames in the file's order: the frames of the cycles in turn.
                const size_t at = text.find(QString("\"%1\":").arg(name).toStdString());
                EXPECT_TRUE(at != std::string::npos && at >= lastAt);
                lastAt = at;
                const QJsonObject rect = f["frame"].toObject();
                const int x = rect["x"].toInt(), y = rect["y"].toInt(), w = rect["w"].toInt(), h = rect["h"].toInt();
                EXPECT_EQ(w, bamFrame.Width);
                EXPECT_EQ(h, bamFrame.Height);
                EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= atlas.width() && y + h <= atlas.height());
                for (int yy = 0; yy < h; ++yy)
                    for (int xx = 0; xx < w; ++xx)
                        EXPECT_EQ(atlas.pixelIndex(x + xx, y + yy), bamFrame.Pixels[size_t(yy * w + xx)]) << xx << "," << yy;
                // Its place on the canvas: drawn there, the frame gives the canvas the
                // renderer gives.
                const int left = Int(f["spriteSourceSize"], "x"), top = Int(f["spriteSourceSize"], "y");
                EXPECT_EQ(Int(f["spriteSourceSize"], "w"), w);
                EXPECT_EQ(Int(f["spriteSourceSize"], "h"), h);
                EXPECT_EQ(Int(f["sourceSize"], "w"), canvas.Width);
                EXPECT_EQ(Int(f["sourceSize"], "h"), canvas.Height);
                std::vector<uint8_t> drawn(size_t(canvas.Width * canvas.Height), Back);
                for (int yy = 0; yy < h; ++yy)
                    for (int xx = 0; xx < w; ++xx)
                        drawn[size_t((top + yy) * canvas.Width + left + xx)] = uint8_t(atlas.pixelIndex(x + xx, y + yy));
                EXPECT_EQ(drawn, canvas.Frames[p]);
                EXPECT_EQ(f["trimmed"].toBool(), w != canvas.Width || h != canvas.Height);
                EXPECT_FALSE(f["rotated"].toBool(true));
                for (const char* key : {"pivot", "anchor"}) {
                    EXPECT_DOUBLE_EQ(f[key].toObject()["x"].toDouble() * canvas.Width, canvas.HotX) << key;
                    EXPECT_DOUBLE_EQ(f[key].toObject()["y"].toDouble() * canvas.Height, canvas.HotY) << key;
                }
                EXPECT_EQ(f["duration"].toInt(), 125);
                ++listed;
            }
            from += int(list.size());
        }
        EXPECT_EQ(size_t(names.size()), listed);
        EXPECT_EQ(size_t(tags.size()), tagged);
        const TSheet read = ReadSheetJson(text);
        EXPECT_EQ(read.Frames.size(), listed);
        EXPECT_EQ(read.Tags.size(), cycles.size());
    }
}

// Names that JSON must escape, and bytes that are not UTF-8, still give valid JSON: each
// malformed sequence (a stray byte, a sequence cut short) becomes one U+FFFD.
TEST(SpriteSheet, AnyFileNameGivesValidJson) {
    TTempDir dir;
    TOpenBam open(SampleBam());
    const std::string stem = "a \"b\\c\x01\xff\xe2\x82\xc3\xa9";  // ends in a well-formed "é"
    ExportSpriteSheet(open.Source(), 1, BuiltInDefaults(), (dir.Path / (stem + ".png")).string());
    const QJsonObject json = ReadJson(dir.Path / (stem + ".json"));
    const QString readable = QString::fromUtf8("a \"b\\c\x01\xef\xbf\xbd\xef\xbf\xbd\xc3\xa9");
    EXPECT_EQ(json["meta"].toObject()["image"].toString(), readable + ".png");
    EXPECT_TRUE(json["frames"].toObject().contains(readable + "-cycle02-001"));
}

// What cannot be made fails before either file is touched.
TEST(SpriteSheet, SheetThatCannotBeMadeLeavesBothFiles) {
    TTempDir dir;
    TOpenBam open(SampleBam());
    rw::Bam wide;  // one frame wider than an atlas may be
    wide.Frames.push_back({.Width = 16385, .Height = 1, .Pixels = rw::Bytes(16385, 1)});
    wide.Frames.push_back({.Width = 0, .Height = 0});
    wide.Cycles = {{.Frames = {0}}, {.Frames = {1, 1}}};
    TOpenBam tooWide(wide);
    const fs::path png = dir.Path / "keep.png", json = dir.Path / "keep.json";
    std::ofstream(png) << "old";
    std::ofstream(json) << "old json";
    auto sheet = [&](TOpenBam& Open, std::optional<int> Cycle, const fs::path& File = {}) {
        ExportSpriteSheet(Open.Source(), Cycle, BuiltInDefaults(), (File.empty() ? png : File).string());
    };
    EXPECT_RAISES(EOutOfMemory, "A sprite sheet of 16385 x 1 pixels is too large (at most 16384 x 16384)",
                  sheet(tooWide, std::nullopt));
    EXPECT_RAISES(EInvalidGraphicOperation, sNoPicture, sheet(tooWide, 1));
    EXPECT_RAISES(EInvalidGraphicOperation, sNoCycleFrames, sheet(open, 2));
    EXPECT_RAISES(EListError, "List index out of bounds (5)", sheet(open, 5));
    EXPECT_RAISES(EInvalidGraphicOperation, "The sprite sheet and its JSON would both be written to " + json.string(),
                  sheet(open, 0, json));
    EXPECT_EQ(ReadAll(png), "old");
    EXPECT_EQ(ReadAll(json), "old json");
    EXPECT_EQ(EntriesIn(dir.Path), 2u);
}

// The atlas and its JSON are put in place as one set: when either cannot be (its name is
// a folder), the other stays as it was, and no temporary file is left.
TEST(SpriteSheet, AtlasAndJsonAreReplacedTogetherOrNotAtAll) {
    TOpenBam open(SampleBam());
    for (const char* folder : {"sheet.png", "sheet.json"}) {
        SCOPED_TRACE(folder);
        TTempDir dir;
        const fs::path png = dir.Path / "sheet.png", json = dir.Path / "sheet.json";
        fs::create_directory(dir.Path / folder);
        for (const fs::path& file : {png, json})
            if (!fs::exists(file)) std::ofstream(file) << "old";
        EXPECT_RAISES(EFCreateError, HasSubstr((dir.Path / folder).string()),
                      ExportSpriteSheet(open.Source(), std::nullopt, BuiltInDefaults(), png.string()));
        const fs::path kept = fs::is_directory(png) ? json : png;
        EXPECT_EQ(ReadAll(kept), "old");
        EXPECT_EQ(EntriesIn(dir.Path), 2u);
    }
}

// ---- the JSON read back ----

// Frames on a 7 x 3 atlas: a picture shown twice, an empty one, a hot spot off its
// canvas, a canvas of no size, names JSON must escape or that are not ASCII, and a tag
// without frames.
struct TSheetFixture {
    TSheetPacking Packing{.Width = 7, .Height = 3, .Places = {{0, 0, 2, 3}, {0, 0, 0, 0}, {3, 1, 4, 1}}};
    std::vector<TSheetFrame> Frames = {
        {.Name = "a-1", .Picture = 0, .Left = 1, .Top = 0, .CanvasWidth = 5, .CanvasHeight = 4, .HotX = 3, .HotY = 2,
         .DurationMs = 100},
        {.Name = "a-2", .Picture = 2, .Left = 0, .Top = 2, .CanvasWidth = 3, .CanvasHeight = 7, .HotX = -2, .HotY = 9,
         .DurationMs = 0},
        {.Name = "b \"\x01\xc3\xa9", .Picture = 0, .Left = -4, .Top = 0, .CanvasWidth = 0, .CanvasHeight = 0,
         .DurationMs = 4294967295},
        {.Name = "empty", .Picture = 1, .CanvasWidth = 1, .CanvasHeight = 1, .HotX = 1, .HotY = 1, .DurationMs = 40}};
    std::vector<TSheetTag> Tags = {{"walk", 0, 2}, {"none", 0, 0}, {"rest", 2, 2}};
    TSheetMeta Meta{.Version = "1.2.3", .Image = "a b.png"};

    std::string Text() const { return SheetJson(Packing, Frames, Tags, Meta); }
};

auto FrameFields(const TSheetFrame& f) {
    return std::tuple(f.Name, f.Left, f.Top, f.CanvasWidth, f.CanvasHeight, f.HotX, f.HotY, f.DurationMs);
}

auto RectFields(const TSheetRect& r) { return std::tuple(r.X, r.Y, r.Width, r.Height); }

// What SheetJson writes, ReadSheetJson reads back: every frame, its rectangle and the
// pictures it shares, the tags and the atlas; the keys in the order they are written.
TEST(SheetJson, ReadsBackWhatItWrites) {
    const TSheetFixture fixture;
    const std::string text = fixture.Text();
    const TSheet sheet = ReadSheetJson(text);

    EXPECT_EQ(sheet.Packing.Width, 7u);
    EXPECT_EQ(sheet.Packing.Height, 3u);
    ASSERT_EQ(sheet.Frames.size(), fixture.Frames.size());
    for (size_t i = 0; i < sheet.Frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FrameFields(sheet.Frames[i]), FrameFields(fixture.Frames[i]));
        EXPECT_EQ(RectFields(sheet.Packing.Places.at(sheet.Frames[i].Picture)),
                  RectFields(fixture.Packing.Places[fixture.Frames[i].Picture]));
    }
    EXPECT_EQ(sheet.Packing.Places.size(), 3u);
    EXPECT_EQ(sheet.Frames[0].Picture, sheet.Frames[2].Picture);
    ASSERT_EQ(sheet.Tags.size(), fixture.Tags.size());
    for (size_t t = 0; t < sheet.Tags.size(); ++t)
        EXPECT_EQ(std::tuple(sheet.Tags[t].Name, sheet.Tags[t].First, sheet.Tags[t].Count),
                  std::tuple(fixture.Tags[t].Name, fixture.Tags[t].First, fixture.Tags[t].Count));
    EXPECT_EQ(std::tuple(sheet.Meta.App, sheet.Meta.Version, sheet.Meta.Image),
              std::tuple(std::string("Kadrograf"), std::string("1.2.3"), std::string("a b.png")));

    auto keys = [](const TJson& Object) {
        std::vector<std::string> names;
        for (const auto& [key, value] : Object.items()) names.push_back(key);
        return names;
    };
    const TJson json = ParseJson(text);
    EXPECT_EQ(keys(json), (std::vector<std::string>{"frames", "animations", "meta"}));
    EXPECT_EQ(keys(json["frames"]), (std::vector<std::string>{"a-1", "a-2", "b \"\x01\xc3\xa9", "empty"}));
    EXPECT_EQ(keys(json["frames"]["a-1"]), (std::vector<std::string>{"frame", "rotated", "trimmed", "spriteSourceSize",
                                                                      "sourceSize", "pivot", "anchor", "duration"}));
    EXPECT_EQ(keys(json["animations"]), (std::vector<std::string>{"walk", "none", "rest"}));
    EXPECT_EQ(keys(json["meta"]),
              (std::vector<std::string>{"app", "version", "image", "format", "size", "scale", "frameTags"}));
    EXPECT_EQ(json["meta"]["frameTags"].size(), 2u);
}

// A sheet that is not what SheetJson writes fails naming the value at fault.
TEST(SheetJson, BrokenSheetsFailNamingWhatIsWrong) {
    const TJson good = ParseJson(TSheetFixture().Text());
    const struct {
        std::function<void(TJson&)> Break;
        std::string Message;
    } cases[] = {
        {[](TJson& j) { j["frames"]["a-1"].erase("duration"); }, "frames[\"a-1\"].duration is missing"},
        {[](TJson& j) { j.erase("animations"); }, "animations is missing"},
        {[](TJson& j) { j["meta"]["size"]["w"] = "7"; },
         "meta.size.w must be a whole number from 0 to 4294967295, not a string"},
        {[](TJson& j) { j["frames"]["a-1"]["frame"]["x"] = -1; },
         "frames[\"a-1\"].frame.x must be a whole number from 0 to 4294967295, not -1"},
        {[](TJson& j) { j["frames"]["a-1"]["duration"] = 100.5; },
         "frames[\"a-1\"].duration must be a whole number from 0 to 4294967295, not 100.5"},
        {[](TJson& j) { j["frames"]["a-1"]["spriteSourceSize"]["x"] = 2147483648u; },
         "frames[\"a-1\"].spriteSourceSize.x must be a whole number from -2147483648 to 2147483647, not 2147483648"},
        {[](TJson& j) { j["frames"]["a-1"]["pivot"]["x"] = nullptr; },
         "frames[\"a-1\"].pivot.x must be a number, not a null"},
        {[](TJson& j) { j["frames"]["a-1"]["rotated"] = "no"; }, "frames[\"a-1\"].rotated must be true or false, not a string"},
        {[](TJson& j) { j["frames"] = TJson::array(); }, "frames must be an object, not an array"},
        {[](TJson& j) { j["animations"]["walk"] = "a-1"; }, "animations.walk must be an array, not a string"},
        {[](TJson& j) { j["meta"]["image"] = 3; }, "meta.image must be a string, not 3"},
        // The atlas and the rectangles in it.
        {[](TJson& j) { j["meta"]["size"]["w"] = 16385; },
         "meta.size (16385 x 3) is larger than a sprite sheet may be (at most 16384 x 16384)"},
        {[](TJson& j) { j["frames"]["a-2"]["frame"]["x"] = 4; },
         "frames[\"a-2\"].frame (4 x 1 at 4,1) lies outside the 7 x 3 atlas"},
        {[](TJson& j) { j["frames"]["a-1"]["frame"]["y"] = 4294967295u; },
         "frames[\"a-1\"].frame (2 x 3 at 0,4294967295) lies outside the 7 x 3 atlas"},
        {[](TJson& j) { j["frames"]["a-1"]["rotated"] = true; },
         "frames[\"a-1\"] is rotated in the atlas, which is not supported"},
        {[](TJson& j) { j["frames"]["a-1"]["spriteSourceSize"]["h"] = 2; },
         "frames[\"a-1\"].spriteSourceSize differs in size from the frame's rectangle (2 x 3 at 0,0)"},
        {[](TJson& j) { j["frames"]["a-1"]["pivot"]["y"] = 1e300; },
         "frames[\"a-1\"].pivot.y puts the hot spot past 32 bits on a canvas of 4 pixels"},
        // Tags.
        {[](TJson& j) { j["animations"]["walk"][1] = "zz"; }, "animations.walk[1] names a frame the sheet lacks: \"zz\""},
        {[](TJson& j) { j["animations"]["rest"] = {"a-2", "a-1"}; },
         "animations.rest is not a run of frames in the order \"frames\" lists them"},
        {[](TJson& j) { j["animations"]["rest"] = {"empty", "b \"\x01\xc3\xa9"}; },
         "animations.rest is not a run of frames in the order \"frames\" lists them"},
        {[](TJson& j) { j["meta"]["frameTags"][1]["to"] = 2; },
         "meta.frameTags[1] (frames 2 to 2) disagrees with the animation \"rest\""},
        {[](TJson& j) { j["meta"]["frameTags"][0]["name"] = "none"; },
         "meta.frameTags[0] (frames 0 to 1) disagrees with the animation \"none\""},
        {[](TJson& j) { j["meta"]["frameTags"][0]["name"] = "run\n"; },
         "meta.frameTags[0] names no animation: \"run\\n\""},
        {[](TJson& j) { j["meta"]["frameTags"][0]["direction"] = "pingpong"; },
         "meta.frameTags[0].direction is \"pingpong\"; only \"forward\" is supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        TJson broken = good;
        c.Break(broken);
        EXPECT_RAISES(EFormatError, c.Message, ReadSheetJson(broken.dump()));
    }
    // Text that is not JSON, or not a JSON object.
    EXPECT_RAISES(EFormatError, StartsWith("not valid JSON: "), ReadSheetJson(""));
    EXPECT_RAISES(EFormatError, StartsWith("not valid JSON: "), ReadSheetJson(good.dump() + "}"));
    EXPECT_RAISES(EFormatError, StartsWith("not valid JSON: "), ReadSheetJson("{\"frames\": {\"\xff\": 1}}"));
    EXPECT_RAISES(EFormatError, StartsWith("not valid JSON: "), ReadSheetJson("{\"frames\": 1e400}"));
    EXPECT_RAISES(EFormatError, "the document must be an object, not an array", ReadSheetJson("[]"));
}

}  // namespace
}  // namespace kadrograf
