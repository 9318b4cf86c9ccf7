// Work shared over the CPUs the process may use: each piece done once, the first
// failure raised, and as many threads as the affinity set allows.
#include <sched.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Parallel.h"

namespace kadrograf {
namespace {

// The calling thread held to its first CPU while it lives, as `taskset -c N` holds a process.
class TOneCpu {
public:
    TOneCpu() {
        CPU_ZERO(&FBefore);
        sched_getaffinity(0, sizeof FBefore, &FBefore);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &FBefore)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~TOneCpu() { sched_setaffinity(0, sizeof FBefore, &FBefore); }

private:
    cpu_set_t FBefore;
};

TEST(Parallel, ThreadsFollowTheCpusTheProcessMayUse) {
    EXPECT_GE(UsableCores(), 1u);
    EXPECT_LE(UsableCores(), std::max(std::thread::hardware_concurrency(), 1u));
    const TOneCpu held;
    EXPECT_EQ(UsableCores(), 1u);
    std::mutex lock;
    std::set<std::thread::id> threads;
    ParallelFor(64, [&](size_t) {
        const std::lock_guard guard(lock);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(threads.size(), 1u);  // the caller's own: no thread started for a CPU not there
}

TEST(Parallel, EachPieceOnceAndTheFirstFailureRaised) {
    std::vector<std::atomic<int>> done(1000);
    ParallelFor(done.size(), [&](size_t i) { ++done[i]; });
    for (const std::atomic<int>& d : done) EXPECT_EQ(d.load(), 1);
    EXPECT_THROW(ParallelFor(100, [](size_t i) {
                     if (i == 7) throw std::runtime_error("piece 7");
                 }),
                 std::runtime_error);
}

}  // namespace
}  // namespace kadrograf
