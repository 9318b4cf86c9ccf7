/*
 * Loads and saves the export options through a real settings.dat in a temporary folder and
 * compares file and record byte by byte, 24 bytes in all. The functions under test take no
 * arguments for this: they work on the globals StartDir, CurrentSettings, EditedSettings and
 * DefaultSettings, which the fixture sets anew before each of its tests. LoadSettings fills the
 * records from the file, or creates the file with defaults when there is none, and SaveSettings
 * writes CurrentSettings back. The last two tests need no file and check the path and the limits
 * put on stored values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "export/ExportSettings.h"
#include "platform/Exceptions.h"
#include "Raises.h"
#include "SettingsFiles.h"
#include "TempDir.h"

using namespace kadrograf;
namespace fs = std::filesystem;

namespace {

using namespace settingstest;

// Each test runs in a fresh start directory with the records as at program start.
class ExportSettingsTest : public ::testing::Test {
protected:
    // Temp must stay declared above Dir, since members are initialised in that order and Dir is
    // read from Temp.
    const kadrograf::testing::TTempDir Temp;
    const fs::path Dir = Temp.Path;

    void SetUp() override {
        StartDir = Dir.string();
        CurrentSettings = EditedSettings = DefaultSettings = {};
    }

    fs::path File() const { return Dir / "settings.dat"; }

    void WriteFile(const Bytes& b) const {
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before a test loads it. Opening it also discards the old content.
        std::ofstream(File(), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    Bytes ReadFile() const {
        std::ifstream in(File(), std::ios::binary);
        // A file that cannot be opened gives no bytes, the same as an empty one.
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(ExportSettingsTest, FirstRunWritesTheDefaultBytes) {
    LoadSettings();
    EXPECT_EQ(ReadFile(), DefaultFile);
    EXPECT_EQ(RecordBytes(DefaultSettings), DefaultFile);
    EXPECT_EQ(CurrentSettings, DefaultSettings);
}

TEST_F(ExportSettingsTest, GapBytesSurviveLoadAndSaveUntilDefaultsAreCopiedIn) {
    WriteFile(ForeignFile);
    LoadSettings();
    EXPECT_EQ(RecordBytes(CurrentSettings), ForeignFile);

    // The dialog's round trip: working copy out and back, then save.
    EditedSettings = CurrentSettings;
    // Assigning the record has to carry its gap bytes along with the options, or the file saved
    // next would differ from the one loaded.
    CurrentSettings = EditedSettings;
    SaveSettings();
    EXPECT_EQ(ReadFile(), ForeignFile);

    // "Все по умолчанию" then Ok.
    EditedSettings = DefaultSettings;
    CurrentSettings = EditedSettings;
    SaveSettings();
    EXPECT_EQ(ReadFile(), DefaultFile);
}

TEST_F(ExportSettingsTest, ShortAndLongFiles) {
    struct Case {
        size_t Size;
        Bytes Expected;  // CurrentSettings after loading
    };
    Bytes tenBytes(ForeignFile.begin(), ForeignFile.begin() + 10);
    // A file cut off at 10 bytes is filled up with 14 zeros, not with the defaults.
    tenBytes.resize(24, 0);
    Bytes longFile = ForeignFile;
    longFile.insert(longFile.end(), {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    // An empty file still exists, so it is not a first run: the record becomes all zeros. Of the
    // 30-byte file, the last 6 are ignored.
    const Case cases[] = {{10, tenBytes}, {30, ForeignFile}, {0, Bytes(24, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        // Clears what the case before has loaded, so that it cannot pass for this file's content.
        CurrentSettings = DefaultSettings = {};
        const Bytes file(longFile.begin(), longFile.begin() + std::ptrdiff_t(c.Size));
        WriteFile(file);
        LoadSettings();
        EXPECT_EQ(RecordBytes(CurrentSettings), c.Expected);
        EXPECT_EQ(ReadFile(), file) << "loading leaves the file alone";
        SaveSettings();
        EXPECT_EQ(ReadFile(), c.Expected) << "saving writes exactly 24 bytes";
    }
}

TEST_F(ExportSettingsTest, SaveWritesTheOptionsInForceNotTheWorkingCopy) {
    LoadSettings();
    EditedSettings.FramesPerSecond = 5;
    EditedSettings.Gap2[1] = 0x77;
    SaveSettings();
    EXPECT_EQ(ReadFile(), DefaultFile);
}

TEST_F(ExportSettingsTest, FileStaysInStartDirWhenTheCurrentDirectoryMoves) {
    const fs::path before = fs::current_path();
    fs::current_path(Dir);
    // The folder is recorded as an absolute path, which is what keeps it valid after the next
    // move.
    StartDir = fs::current_path().string();
    LoadSettings();
    fs::create_directory(Dir / "elsewhere");
    fs::current_path(Dir / "elsewhere");
    CurrentSettings.FramesPerSecond = 9;
    SaveSettings();
    // The current directory belongs to the whole process, so it is put back before anything is
    // checked and before the temporary folder goes.
    fs::current_path(before);

    // FramesPerSecond starts at byte 12 with its low byte first, so a rate of 9 shows in that byte
    // alone.
    EXPECT_EQ(ReadFile()[12], 9);
    EXPECT_FALSE(fs::exists(Dir / "elsewhere" / "settings.dat"));
}

TEST_F(ExportSettingsTest, UnwritableStartDirRaisesCannotCreateWithThePath) {
    // The folder is never created, so creating a file in it fails with ENOENT.
    StartDir = (Dir / "gone").string();
    const std::string expected =
        "Cannot create file \"" + StartDir + "/settings.dat\". " + SystemErrorText(ENOENT);

    // At start-up the defaults are in force all the same.
    EXPECT_RAISES(EFCreateError, expected, LoadSettings());
    EXPECT_EQ(CurrentSettings, DefaultSettings);
    EXPECT_EQ(CurrentSettings.FramesPerSecond, 15);

    EXPECT_RAISES(EFCreateError, expected, SaveSettings());
}

TEST_F(ExportSettingsTest, UnreadableFileRaisesCannotOpenAndTheDefaultsAreInForce) {
    fs::create_directory(File());  // exists, but no file can be read from it
    // The name exists, so loading tries to read it and does not take the first-run path; the error
    // is therefore about opening, not creating.
    EXPECT_RAISES(EFOpenError, "Cannot open file \"" + File().string() + "\". " + SystemErrorText(EISDIR),
                  LoadSettings());
    EXPECT_EQ(CurrentSettings, DefaultSettings);
}

TEST(ExportSettings, FileNameJoinsStartDir) {
    // A slash is added only where the folder does not end in one, so the root does not give
    // "//settings.dat".
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/settings.dat"},
        {"/home/user", "/home/user/settings.dat"},
        {"/home/user/", "/home/user/settings.dat"},
    };
    for (const auto& [dir, path] : cases) {
        StartDir = dir;
        EXPECT_EQ(SettingsFileName(), path);
    }
}

TEST(ExportSettings, ValuesInForceAreBroughtIntoRange) {
    // The rate is held between 1 and 15 when used, while the record keeps what was stored.
    const std::pair<int32_t, int32_t> rates[] = {{INT_MIN, 1}, {-5, 1}, {0, 1},   {1, 1},
                                                 {7, 7},       {15, 15}, {16, 15}, {INT_MAX, 15}};
    for (const auto& [stored, used] : rates) {
        TExportSettings s;
        s.FramesPerSecond = stored;
        EXPECT_EQ(EffectiveFramesPerSecond(s), used) << stored;
    }
    // Only 2, 5, 6 and 7 choose another depth; every other value tried, 4 and 255 among them,
    // means 8 bits.
    const std::pair<uint8_t, TPixelFormat> depths[] = {{0, pf8bit},  {1, pf8bit},  {2, pf4bit},  {3, pf8bit},
                                                       {4, pf8bit},  {5, pf16bit}, {6, pf24bit}, {7, pf32bit},
                                                       {8, pf8bit},  {255, pf8bit}};
    for (const auto& [stored, used] : depths) {
        TExportSettings s;
        s.BitmapPixelFormat = stored;
        EXPECT_EQ(EffectivePixelFormat(s), used) << int(stored);
    }
}

}  // namespace
