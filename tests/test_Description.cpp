// The description JSON of a BAM to build: what it reads, what it leaves to defaults,
// what it writes back, and the descriptions it refuses.
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Raises.h"
#include "builder/Description.h"
#include "platform/Exceptions.h"
#include "platform/Json.h"

namespace kadrograf {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Every key a description knows: all the options, a frame with a rectangle, a cycle
// without frames, hot spots on and off the frame, and a key of its own that is let be.
constexpr const char* FullText = R"({
  "options": {"colors": 128, "dither": true, "shadow": false, "alphaThreshold": 0,
              "palette": "pal/game.pal", "compress": true, "v2": true, "firstPage": 9999,
              "game": "/games/bg2/chitin.key", "dxt": "dxt5", "quality": "fast", "force": true},
  "comment": "written by hand",
  "cycles": [{"frames": [{"image": "walk/1.png", "center": {"x": 20, "y": 70}},
                         {"image": "atlas.png", "rect": {"x": 3, "y": 0, "w": 32, "h": 48},
                          "center": {"x": -16, "y": 2147483647}}]},
             {"frames": []},
             {"frames": [{"image": "a/../b c é.png", "center": {"x": -2147483648, "y": 0}}]}]
})";

TDescription FullDescription() {
    TDescription d;
    using enum TOption;
    d.Options = {{Colors, 128u},   {Dither, true},  {Shadow, false},
                 {AlphaThreshold, 0u},  {Palette, std::string("pal/game.pal")},
                 {Compress, true}, {SecondGeneration, true}, {FirstPage, 9999u},
                 {Game, std::string("/games/bg2/chitin.key")}, {Dxt, std::string("dxt5")},
                 {Quality, std::string("fast")}, {Force, true}};
    d.Cycles = {{{.Image = "walk/1.png", .CenterX = 20, .CenterY = 70},
                 {.Image = "atlas.png", .Rect = TDescribedRect{3, 0, 32, 48}, .CenterX = -16, .CenterY = 2147483647}},
                {},
                {{.Image = "a/../b c \xc3\xa9.png", .CenterX = -2147483648, .CenterY = 0}}};
    return d;
}

TEST(Description, ReadsEveryKey) {
    EXPECT_TRUE(IsDescription(FullText));
    EXPECT_EQ(ParseDescription(FullText), FullDescription());
}

TEST(Description, LeftOutKeysAreDefaults) {
    const TDescription expected{.Cycles = {{{.Image = "a.png"}}}};
    EXPECT_EQ(ParseDescription(R"({"cycles": [{"frames": [{"image": "a.png"}]}]})"), expected);
    EXPECT_EQ(ParseDescription(R"({"options": {}, "cycles": [{"frames": [{"image": "a.png"}]}]})"), expected);

    const TDescription some = ParseDescription(R"({"options": {"shadow": true}, "cycles": []})");
    EXPECT_EQ(some.Options, (TOptionValues{{TOption::Shadow, true}}));
    EXPECT_TRUE(some.Cycles.empty());
}

// Only an object with "cycles" is a description; a sheet's JSON, other JSON and text
// that is not JSON are not.
TEST(Description, IsToldFromOtherText) {
    EXPECT_TRUE(IsDescription(R"({"cycles": 3})"));
    for (const char* text : {R"({"frames": {}, "meta": {}})", R"([{"cycles": []}])", R"({"options": {}})", "",
                             R"({"cycles": [})", "\"cycles\""})
        EXPECT_FALSE(IsDescription(text)) << text;
}

TEST(Description, WritesWhatItReadsBack) {
    const std::vector<TDescription> descriptions = {
        FullDescription(),
        {.Options = {{TOption::AlphaThreshold, 255u}},
         .Cycles = {{{.Image = "x\"\n.png", .Rect = TDescribedRect{4294967295u, 0, 1, 4294967295u}}}}},
        {},
    };
    for (const TDescription& d : descriptions) {
        const std::string text = DescriptionJson(d);
        SCOPED_TRACE(text);
        EXPECT_TRUE(IsDescription(text));
        EXPECT_EQ(ParseDescription(text), d);
    }
    // Options left out are not written, and no "options" at all when none is set.
    const TJson some = ParseJson(DescriptionJson(descriptions[1]));
    EXPECT_EQ(some["options"], TJson({{"alphaThreshold", 255}}));
    EXPECT_FALSE(ParseJson(DescriptionJson(descriptions[2])).contains("options"));
    EXPECT_EQ(ParseJson(DescriptionJson(descriptions[2]))["cycles"], TJson::array());
}

TEST(Description, PathsStayingInTheFolderAreRead) {
    for (const char* path : {"a/../b.png", "./a.png", "a//b.png", "..a.png", "a/..b/c.png", "a/b/../../c.png",
                             "ab:c.png", "1:/b.png", "\xc3\xa9/b.png"}) {
        SCOPED_TRACE(path);
        const TJson text = {{"cycles", {{{"frames", {{{"image", path}}}}}}}};
        EXPECT_EQ(ParseDescription(text.dump()).Cycles.at(0).at(0).Image, path);
    }
}

// A name is shown cut after MaxShownName characters, a UTF-8 sequence never split, in
// every message that quotes one: a path of megabytes was echoed whole.
TEST(Description, LongNamesAreCutInMessages) {
    const std::string e = "\xc3\xa9", shown = std::string(MaxShownName - 1, 'a') + e;
    const struct {
        std::string Name;
        std::string Shown;
    } cases[] = {
        {std::string(MaxShownName, 'a'), std::string(MaxShownName, 'a')},
        {std::string(MaxShownName + 1, 'a'), std::string(MaxShownName, 'a') + "…"},
        {shown, shown},
        {shown + e, shown + "…"},
        {std::string(MaxShownName - 1, 'a') + e + "b", shown + "…"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortName(c.Name), c.Shown) << c.Name.size();

    const std::string huge(1 << 20, 'x');
    const auto framed = [](const std::string& Image) { return TJson{{"cycles", {{{"frames", {{{"image", Image}}}}}}}}; };
    const struct {
        TJson Text;
        std::string Name;  // as the message quotes it before it is cut
    } described[] = {
        {framed("/" + huge), "/" + huge},
        {framed("../" + huge), "../" + huge},
        {framed(huge + "\\"), huge + "\\"},
        {framed(huge + std::string(1, '\0')), huge + std::string(1, '\0')},
        {{{"options", {{"game", huge + std::string(1, '\0')}}}, {"cycles", TJson::array()}}, huge + std::string(1, '\0')},
        {{{"options", {{"dxt", huge}}}, {"cycles", TJson::array()}}, huge},
    };
    for (const auto& d : described) {
        SCOPED_TRACE(d.Name.substr(0, 3));
        EXPECT_RAISES(EFormatError, AllOf(HasSubstr(JsonQuoted(ShortName(d.Name))), Not(HasSubstr(std::string(MaxShownName + 1, 'x')))),
                      ParseDescription(d.Text.dump()));
    }
}

// A description that cannot be built from fails naming the value at fault.
TEST(Description, BrokenDescriptionsFailNamingWhatIsWrong) {
    const TJson good = ParseJson(FullText);
    const std::string image = "cycles[0].frames[0].image";
    const std::string rect = "cycles[0].frames[1].rect";
    const struct {
        std::function<void(TJson&)> Break;
        ::testing::Matcher<std::string> Message;
    } cases[] = {
        // Keys missing or of the wrong kind.
        {[](TJson& j) { j.erase("cycles"); }, "cycles is missing"},
        {[](TJson& j) { j["cycles"] = TJson::object(); }, "cycles must be an array, not an object"},
        {[](TJson& j) { j["cycles"][1] = TJson::array(); }, "cycles[1] must be an object, not an array"},
        {[](TJson& j) { j["cycles"][1].erase("frames"); }, "cycles[1].frames is missing"},
        {[](TJson& j) { j["cycles"][0]["frames"][0].erase("image"); }, image + " is missing"},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = 3; }, image + " must be a string, not 3"},
        {[](TJson& j) { j["options"] = TJson::array(); }, "options must be an object, not an array"},
        {[](TJson& j) { j["options"]["dither"] = "yes"; }, "options.dither must be true or false, not a string"},
        {[](TJson& j) { j["options"]["compress"] = 1; }, "options.compress must be true or false, not 1"},
        {[](TJson& j) { j["options"]["palette"] = nullptr; }, "options.palette must be a string, not a null"},
        {[](TJson& j) { j["cycles"][0]["frames"][1]["rect"].erase("h"); }, rect + ".h is missing"},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["center"] = {1, 2}; },
         "cycles[0].frames[0].center must be an object, not an array"},
        // Numbers out of range.
        {[](TJson& j) { j["options"]["colors"] = 1; }, "options.colors is 1; it must be from 2 to 256"},
        {[](TJson& j) { j["options"]["colors"] = 257; }, "options.colors is 257; it must be from 2 to 256"},
        {[](TJson& j) { j["options"]["colors"] = -2; },
         "options.colors must be a whole number from 0 to 4294967295, not -2"},
        {[](TJson& j) { j["options"]["alphaThreshold"] = 256; },
         "options.alphaThreshold is 256; it must be from 0 to 255"},
        {[](TJson& j) { j["options"]["alphaThreshold"] = 12.5; },
         "options.alphaThreshold must be a whole number from 0 to 4294967295, not 12.5"},
        {[](TJson& j) { j["options"]["firstPage"] = 10000; }, "options.firstPage is 10000; it must be from 0 to 9999"},
        {[](TJson& j) { j["options"]["v2"] = 1; }, "options.v2 must be true or false, not 1"},
        {[](TJson& j) { j["options"]["dxt"] = "dxt3"; }, "options.dxt is \"dxt3\"; it must be one of dxt1, dxt5"},
        {[](TJson& j) { j["options"]["quality"] = 1; }, "options.quality must be a string, not 1"},
        {[](TJson& j) { j["cycles"][0]["frames"][1]["rect"]["w"] = 0; }, rect + " is 0 x 48; it must be at least 1 x 1"},
        {[](TJson& j) { j["cycles"][0]["frames"][1]["rect"]["h"] = 0; }, rect + " is 32 x 0; it must be at least 1 x 1"},
        {[](TJson& j) { j["cycles"][0]["frames"][1]["rect"]["x"] = -1; },
         rect + ".x must be a whole number from 0 to 4294967295, not -1"},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["center"]["x"] = 2147483648u; },
         "cycles[0].frames[0].center.x must be a whole number from -2147483648 to 2147483647, not 2147483648"},
        // Paths.
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = ""; }, image + " is empty; it must name a file"},
        {[](TJson& j) { j["options"]["palette"] = ""; }, "options.palette is empty; it must name a file"},
        {[](TJson& j) { j["options"]["game"] = ""; }, "options.game is empty; it must name a file"},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = "/etc/a.png"; },
         image + " is absolute: \"/etc/a.png\"; give it relative to the description's folder"},
        {[](TJson& j) { j["options"]["palette"] = "C:/game.pal"; },
         "options.palette is absolute: \"C:/game.pal\"; give it relative to the description's folder"},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = "d:a.png"; }, HasSubstr(" is absolute: ")},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = "\\\\host\\a.png"; }, HasSubstr(" is absolute: ")},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = "walk\\1.png"; },
         image + " holds a backslash: \"walk\\\\1.png\"; write paths with /"},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = std::string("a\0.png", 6); },
         image + " holds a NUL character: \"a\\u0000.png\""},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = "../a.png"; },
         image + " climbs out of the description's folder: \"../a.png\""},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = "a/../../b.png"; }, HasSubstr(" climbs out ")},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = "a/./b/../../../c/d.png"; }, HasSubstr(" climbs out ")},
        {[](TJson& j) { j["cycles"][0]["frames"][0]["image"] = "a/b/../../.."; }, HasSubstr(" climbs out ")},
        {[](TJson& j) { j["options"]["palette"] = "../game.pal"; },
         "options.palette climbs out of the description's folder: \"../game.pal\""},
    };
    for (const auto& c : cases) {
        TJson broken = good;
        c.Break(broken);
        SCOPED_TRACE(broken.dump());
        EXPECT_RAISES(EFormatError, c.Message, ParseDescription(broken.dump()));
    }
    EXPECT_RAISES(EFormatError, StartsWith("not valid JSON: "), ParseDescription(""));
    EXPECT_RAISES(EFormatError, StartsWith("not valid JSON: "), ParseDescription(good.dump() + "]"));
    EXPECT_RAISES(EFormatError, "the document must be an object, not an array", ParseDescription("[]"));
}

// A BAM holds 255 cycles and 65535 frames listed in all its cycles.
TEST(Description, CyclesAndFramesUpToWhatABamHolds) {
    TJson cycles = TJson::array();
    for (int i = 0; i < 255; ++i) cycles.push_back({{"frames", TJson::array()}});
    EXPECT_EQ(ParseDescription(TJson{{"cycles", cycles}}.dump()).Cycles.size(), 255u);
    cycles.push_back({{"frames", TJson::array()}});
    EXPECT_RAISES(EFormatError, "cycles lists 256 cycles; a BAM holds at most 255",
                  ParseDescription(TJson{{"cycles", cycles}}.dump()));

    const TJson frame = {{"image", "a.png"}};
    TJson first = TJson::array(), second = TJson::array();
    for (int i = 0; i < 65000; ++i) first.push_back(frame);
    for (int i = 0; i < 535; ++i) second.push_back(frame);
    TJson document = {{"cycles", {{{"frames", first}}, {{"frames", second}}}}};
    const TDescription most = ParseDescription(document.dump());
    EXPECT_EQ(most.Cycles.at(0).size() + most.Cycles.at(1).size(), 65535u);
    document["cycles"][1]["frames"].push_back(frame);
    EXPECT_RAISES(EFormatError, "cycles[1].frames brings the frames listed to 65536; a BAM holds at most 65535 in all",
                  ParseDescription(document.dump()));
}

}  // namespace
}  // namespace kadrograf
