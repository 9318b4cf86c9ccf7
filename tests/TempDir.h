// A fresh folder of a test's own under the temporary folder, removed with all it holds
// when it goes, even where the test took away its permissions.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace kadrograf::testing {

class TTempDir {
public:
    TTempDir() : Path(Made()) {}
    ~TTempDir() {
        std::error_code ignored;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(Path, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path Path;

private:
    static std::filesystem::path Made() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kadrograf-test.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), pattern);
        return pattern;
    }
};

}  // namespace kadrograf::testing
