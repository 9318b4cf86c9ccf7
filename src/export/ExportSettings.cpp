/*
 * Keeps the export options in memory and on disk, and turns stored values into ones an export can
 * use. StartDir must be set before LoadSettings or SaveSettings runs, since both build the file
 * path from it. Loading and saving copy the record without checking it; the Effective functions
 * and FrameDurationMs bring values into range only when asked.
 */
#include "export/ExportSettings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Streams.h"

namespace kadrograf {

TExportSettings CurrentSettings;
TExportSettings EditedSettings;
TExportSettings DefaultSettings;
std::string StartDir;

namespace {

const char* const SettingsName = "settings.dat";

void WriteSettingsFile(const TExportSettings& Settings) {
    WriteFileAtomic(SettingsFileName(),
                    [&Settings](TStream& Stream) { Stream.WriteBuffer(&Settings, sizeof Settings); });
}

}  // namespace

TExportSettings BuiltInDefaults() {
    TExportSettings s;
    s.Transparent = 1;
    s.BackgroundColor = clFuchsia;
    s.Loop = 1;
    s.FramesPerSecond = 15;
    s.CustomBackground = 0;
    s.BitmapPixelFormat = pf8bit;
    return s;
}

TExportSettings ReadSettingsFile(const std::string& FileName) {
    // Starts zeroed, and the count Read returns is not looked at, so a short file simply leaves
    // the tail at zero.
    TExportSettings read;
    TFileStream file(FileName, TFileMode::fmOpenRead);
    file.Read(&read, sizeof read);
    return read;
}

std::string SettingsFileName() {
    // An empty StartDir gives the bare relative name, and "/" gives "/settings.dat" without a
    // doubled slash.
    if (StartDir.empty() || StartDir.back() == '/') return StartDir + SettingsName;
    return StartDir + '/' + SettingsName;
}

void LoadSettings() {
    // Comes first because both the missing-file branch and the catch below copy from
    // DefaultSettings.
    DefaultSettings = BuiltInDefaults();
    try {
        std::error_code ignored;
        if (std::filesystem::exists(SettingsFileName(), ignored)) {
            CurrentSettings = ReadSettingsFile(SettingsFileName());
        } else {
            WriteSettingsFile(DefaultSettings);
            CurrentSettings = DefaultSettings;
        }
    } catch (...) {
        // An all-zero record is no usable set of options: run on the defaults.
        CurrentSettings = DefaultSettings;
        throw;
    }
}

void SaveSettings() {
    WriteSettingsFile(CurrentSettings);
}

int32_t EffectiveFramesPerSecond(const TExportSettings& Settings) {
    return std::clamp(Settings.FramesPerSecond, MinFramesPerSecond, MaxFramesPerSecond);
}

// Whole division drops the remainder: 15 frames per second give 66 ms, 1 gives 1000. The clamp
// keeps the divisor from being zero.
uint32_t FrameDurationMs(const TExportSettings& Settings) { return uint32_t(1000 / EffectiveFramesPerSecond(Settings)); }

TPixelFormat EffectivePixelFormat(const TExportSettings& Settings) {
    switch (Settings.BitmapPixelFormat) {
        case pf4bit:
        case pf8bit:
        case pf16bit:
        case pf24bit:
        case pf32bit:
            return TPixelFormat(Settings.BitmapPixelFormat);
        default:
            return pf8bit;
    }
}

}  // namespace kadrograf
