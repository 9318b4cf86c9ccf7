// A file made immutable for a test: no rename may replace it and no link may be made to
// it, as a file that cannot be written over.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace kadrograf::testing {

// Makes File immutable while it lives, as only root may, on a file system that keeps the
// flag; Made tells whether it could. Declared after the folder that holds File, so that
// the flag is cleared before the folder is removed.
class TImmutableFile {
public:
    explicit TImmutableFile(std::filesystem::path File) : FFile(std::move(File)), FMade(SetFlag(true)) {}
    ~TImmutableFile() {
        if (FMade) SetFlag(false);
    }
    TImmutableFile(const TImmutableFile&) = delete;
    TImmutableFile& operator=(const TImmutableFile&) = delete;

    bool Made() const { return FMade; }

private:
    // Sets or clears the flag; whether the system did.
    bool SetFlag(bool On) const {
        const int fd = ::open(FFile.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = On ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        return done;
    }

    std::filesystem::path FFile;
    bool FMade;
};

}  // namespace kadrograf::testing
