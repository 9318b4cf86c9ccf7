// A store reused from one use to the next on a thread, so that a batch's job allocates
// its room once, not for every frame.
#pragma once

#include <utility>

namespace kadrograf {

// A store (a std::vector) taken from a thread's spare one for one use, emptied with its
// room kept, and handed back when the use ends, exceptions included:
//
//     thread_local TBytes spare;
//     TReusedStore<TBytes> bytes(spare);
//
// A use nested in another on the same thread finds the spare taken and grows its own.
template <typename TStore>
class TReusedStore {
public:
    explicit TReusedStore(TStore& Spare) : FSpare(Spare), FStore(std::move(Spare)) { FStore.clear(); }
    ~TReusedStore() { FSpare = std::move(FStore); }
    TReusedStore(const TReusedStore&) = delete;
    TReusedStore& operator=(const TReusedStore&) = delete;

    TStore& operator*() { return FStore; }
    TStore* operator->() { return &FStore; }

private:
    TStore& FSpare;
    TStore FStore;
};

}  // namespace kadrograf
