// An allocator for byte and pixel stores that grow without being zeroed first: growing
// a std::vector with it leaves the new elements for the caller to write.
#pragma once

#include <memory>
#include <new>
#include <utility>

namespace kadrograf {

template <typename T>
struct TUninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TUninitializedAllocator<U>;
    };
    TUninitializedAllocator() = default;
    template <typename U>
    TUninitializedAllocator(const TUninitializedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* Place) noexcept {
        ::new (static_cast<void*>(Place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* Place, Args&&... Values) {
        ::new (static_cast<void*>(Place)) U(std::forward<Args>(Values)...);
    }
};

}  // namespace kadrograf
