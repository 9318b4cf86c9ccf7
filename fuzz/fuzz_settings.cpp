// LoadSettings from arbitrary bytes: the record is the file's first 24 bytes (zeros for
// what a short file lacks), the values an export uses are always in range, and saving
// writes the record back whole. An empty input also runs the first start, without a file.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "FuzzSupport.h"
#include "Targets.h"
#include "export/ExportSettings.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

namespace {

TExportSettings RecordOf(const uint8_t* Data, size_t Size) {
    TExportSettings record;
    if (Size != 0) std::memcpy(&record, Data, std::min(Size, sizeof record));
    return record;
}

TExportSettings FileRecord() {
    TExportSettings record;
    TFileStream file(SettingsFileName(), TFileMode::fmOpenRead);
    Check(file.Size() == sizeof record, "settings.dat is not 24 bytes");
    file.ReadBuffer(&record, sizeof record);
    return record;
}

void CheckInForce() {
    const int32_t fps = EffectiveFramesPerSecond(CurrentSettings);
    Check(fps >= MinFramesPerSecond && fps <= MaxFramesPerSecond, "frame rate out of range");
    const TPixelFormat depth = EffectivePixelFormat(CurrentSettings);
    Check(depth == pf4bit || depth == pf8bit || depth == pf16bit || depth == pf24bit || depth == pf32bit,
          "depth the options do not offer");
}

}  // namespace

void kadrograf::fuzz::FuzzSettings(const uint8_t* Data, size_t Size) {
    StartDir = ScratchDir();
    if (Size == 0) {
        std::filesystem::remove(SettingsFileName());
        LoadSettings();
        Check(CurrentSettings == DefaultSettings && FileRecord() == DefaultSettings, "first start");
    }
    ScratchFile("settings.dat", Data, Size);
    LoadSettings();
    Check(CurrentSettings == RecordOf(Data, Size), "record differs from the file's bytes");
    CheckInForce();
    SaveSettings();
    Check(FileRecord() == CurrentSettings, "saved file differs from the record");
}
