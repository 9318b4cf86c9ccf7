// Independent pieces of one job (the pages of a file, the tiles of a picture) done on
// every core.
#pragma once

#include <cstddef>
#include <functional>

namespace kadrograf {

// Calls Work(i) for every i below Count, on as many threads as there are cores (the
// caller's among them), each i once. The first exception Work raises stops any i not yet
// begun and is raised here once every thread is done.
void ParallelFor(size_t Count, const std::function<void(size_t)>& Work);

}  // namespace kadrograf
