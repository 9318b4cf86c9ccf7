// A full disk for tests of failed writes.
#pragma once

#include <sys/resource.h>

#include <csignal>

// The disk fills up after Bytes bytes of any one file: the process's file size limit
// stands in for it, which root cannot get around.
class TFullDisk {
public:
    explicit TFullDisk(rlim_t Bytes) {
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        FHandler = ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
        rlimit limit = FSaved;
        limit.rlim_cur = Bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        ::signal(SIGXFSZ, FHandler);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

private:
    rlimit FSaved{};
    sighandler_t FHandler;
};
