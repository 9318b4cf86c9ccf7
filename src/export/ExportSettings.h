// The save options of the exports: one 24-byte record, its three instances, and the
// file settings.dat in the start directory that keeps the options between runs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Colors.h"

namespace kadrograf {

// Stored byte for byte as settings.dat. The gap bytes are named so that a copy carries
// them: a record is always read, written and copied whole.
struct TExportSettings {
    uint8_t Transparent = 0;
    uint8_t Gap1[3] = {};
    TColor BackgroundColor = 0;
    uint8_t Loop = 0;
    uint8_t Gap2[3] = {};
    int32_t FramesPerSecond = 0;
    uint8_t CustomBackground = 0;
    uint8_t Gap3[3] = {};
    uint8_t BitmapPixelFormat = 0;
    uint8_t Gap4[3] = {};

    friend bool operator==(const TExportSettings&, const TExportSettings&) = default;
};

static_assert(sizeof(TExportSettings) == 24);
static_assert(offsetof(TExportSettings, Transparent) == 0);
static_assert(offsetof(TExportSettings, Gap1) == 1);
static_assert(offsetof(TExportSettings, BackgroundColor) == 4);
static_assert(offsetof(TExportSettings, Loop) == 8);
static_assert(offsetof(TExportSettings, Gap2) == 9);
static_assert(offsetof(TExportSettings, FramesPerSecond) == 12);
static_assert(offsetof(TExportSettings, CustomBackground) == 16);
static_assert(offsetof(TExportSettings, Gap3) == 17);
static_assert(offsetof(TExportSettings, BitmapPixelFormat) == 20);
static_assert(offsetof(TExportSettings, Gap4) == 21);
// The file is little-endian and is read straight into the record.
static_assert(std::endian::native == std::endian::little);

// The options in force, the options dialog's working copy, and the built-in defaults.
// All zero until LoadSettings runs.
extern TExportSettings CurrentSettings;
extern TExportSettings EditedSettings;
extern TExportSettings DefaultSettings;

// The current directory when the main window was created: the folder of settings.dat
// for the whole run, wherever the current directory moves afterwards.
extern std::string StartDir;

// The built-in defaults: transparent, magenta custom background (off), looping,
// 15 frames per second, 8-bit BMPs. Gap bytes zero.
TExportSettings BuiltInDefaults();

// The full path of settings.dat in StartDir.
std::string SettingsFileName();

// Fills DefaultSettings, then reads the first 24 bytes of settings.dat into
// CurrentSettings (a shorter file leaves the rest zero), or creates the file from the
// defaults when there is none. Raises EFOpenError / EFCreateError / EWriteError; the
// defaults are in force when it does.
void LoadSettings();

// Up to 24 leading bytes of the named file as a record; whatever the file lacks stays
// zero, and the values are taken as they are. Raises EFOpenError.
TExportSettings ReadSettingsFile(const std::string& FileName);

// Writes CurrentSettings as the whole of settings.dat, atomically. Raises
// EFCreateError or EWriteError.
void SaveSettings();

// The values an export uses. A foreign or damaged file can hold anything; the record
// keeps it as read and these bring it into what the exports can handle.
constexpr int32_t MinFramesPerSecond = 1;
constexpr int32_t MaxFramesPerSecond = 15;
// FramesPerSecond clamped to 1..15.
int32_t EffectiveFramesPerSecond(const TExportSettings& Settings);
// How long a frame of an animation shows, in whole milliseconds: 1000 div the rate in
// force.
uint32_t FrameDurationMs(const TExportSettings& Settings);
// BitmapPixelFormat when it is one the options offer (4, 8, 16, 24, 32 bits), else 8 bits.
TPixelFormat EffectivePixelFormat(const TExportSettings& Settings);

}  // namespace kadrograf
