// A fresh folder of a test's own under the temporary folder, removed with all it holds
// when it goes, even where the test took away its permissions; and what a folder holds.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Streams.h"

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

// Every file of Folder by name, with its bytes: to see that a failed write left it as it was.
inline std::map<std::string, std::string> FolderContent(const std::filesystem::path& Folder) {
    std::map<std::string, std::string> content;
    for (const auto& e : std::filesystem::directory_iterator(Folder)) {
        const std::vector<uint8_t> bytes = ReadFileBytes(e.path().string(), 1 << 26, "a file");
        content[e.path().filename().string()] = std::string(bytes.begin(), bytes.end());
    }
    return content;
}

}  // namespace kadrograf::testing
