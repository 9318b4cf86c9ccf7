// Tests of readers that must refuse a FIFO rather than wait on it: a reader that waits
// fails its test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace kadrograf::testing {

// Makes the FIFO Path; false when the system makes none.
inline bool MadeFifo(const std::filesystem::path& Path) { return ::mkfifo(Path.c_str(), 0600) == 0; }

// What Reading returns or raises. A refusal takes milliseconds; a reader still busy after
// 5 s waits on the FIFO Fifo, and a writer opening and closing it ends each such wait, so
// that the reader goes on to read nothing, and its test fails on what it then says.
template <typename TReading>
auto Unblocked(const std::filesystem::path& Fifo, TReading Reading) {
    auto result = std::async(std::launch::async, Reading);
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (const int writer = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) ::close(writer);
    return result.get();
}

}  // namespace kadrograf::testing
