#include "platform/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kadrograf {

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void ParallelFor(size_t Count, const std::function<void(size_t)>& Work) {
    std::atomic<size_t> next = 0;
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&] {
        for (size_t i; (i = next++) < Count;) {
            try {
                Work(i);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure) failure = std::current_exception();
                next = Count;  // nothing further is begun
            }
        }
    };
    const size_t workers = std::min<size_t>(UsableCores(), Count);
    {
        std::vector<std::jthread> threads;
        for (size_t t = 1; t < workers; ++t) threads.emplace_back(work);
        work();
    }  // joins
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kadrograf
