// The demo folder, made once a test program by the demo generator of the build
// (KADROGRAF_DEMO) in a temporary folder removed at exit.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempDir.h"

namespace kadrograf::testing {

inline const std::filesystem::path& DemoFolder() {
    static const TTempDir folder;
    static const bool made = [] {
        const std::string command = std::string(KADROGRAF_DEMO) + " '" + folder.Path.string() + "' >/dev/null";
        return std::system(command.c_str()) == 0;
    }();
    EXPECT_TRUE(made) << "the demo generator " << KADROGRAF_DEMO << " failed";
    return folder.Path;
}

}  // namespace kadrograf::testing
