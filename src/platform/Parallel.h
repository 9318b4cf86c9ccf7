// Independent pieces of one job (the pages of a file, the tiles of a picture) done on
// every core.
#pragma once

#include <cstddef>
#include <functional>

namespace kadrograf {

// The CPUs this process may run on (its affinity set), at least 1: a machine's cores
// count for nothing that the process may not use.
unsigned UsableCores();

// Calls Work(i) for every i below Count, on as many threads as UsableCores (the caller's
// among them), each i once. The first exception Work raises stops any i not yet
// begun and is raised here once every thread is done.
void ParallelFor(size_t Count, const std::function<void(size_t)>& Work);

}  // namespace kadrograf
