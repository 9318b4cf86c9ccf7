// The real windows, created as the program block creates them, in a temporary folder
// that is the current directory (and so the start directory of settings.dat); the
// viewer's own settings file lies in a second temporary folder. Error
// boxes are recorded instead of shown; modal windows are worked from single-shot timers.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../TempDir.h"
#include "ResourceWriter.h"

namespace kadrograf {
class TListBox;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the folder and returns its path.
    std::string Save(const std::string& Name, const rw::Bytes& Data) const;
    // Second-generation samples in the folder: page MOS0003.PVRZ (16 x 16, its top half
    // opaque red, its bottom half clear), glow.bam (a 16 x 16 frame with its hot spot at
    // 4,2 and a 4 x 4 one, in one cycle) and sky.bam (a 16 x 12 MOS V2 of the page).
    void SaveSecondGeneration() const;

    // Runs Trigger, which opens a modal window, and Inside within that window's loop.
    // Inside must close it.
    static void WithModal(const std::function<void()>& Trigger, const std::function<void()>& Inside);

    // "..." on the archive page, answering the open dialog with Path.
    static void OpenArchive(const std::string& Path);
    // A mouse click on line Row of a list box.
    static void ClickLine(kadrograf::TListBox* List, int Row);
    // Lists the folder again and clicks the file Name on the loose-file page.
    static void ClickFile(const QString& Name);

    const kadrograf::testing::TTempDir Temp;
    const std::filesystem::path Dir = Temp.Path;
    std::filesystem::path Before;
    const kadrograf::testing::TTempDir Config;  // where QSettings keeps the viewer's own settings
    std::vector<QString> Errors;  // the error boxes shown, in order
};

// A BAM with four cycles, on a green background (index 0): cycle 1 plays frames 0, 1, 2,
// cycle 2 frame 2 alone, cycle 3 has no frames, cycle 4 plays frame 1 then frame 0.
// Frame 0 is 3 x 2 with its centre at 0,0 and run-length coded; frame 1 is 5 x 4 with
// its centre at -3,-7 and stored raw; frame 2 is 2 x 2.
rw::Bam SampleBam();
constexpr uint32_t SampleGreen = 0x00C800;  // the background as a colour value (red low)

// A 5 x 3 MOS of 4-pixel tiles.
rw::Mos SampleMos();
