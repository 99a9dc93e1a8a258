// An allocator for large lookup tables read at random (collision grids): blocks of 2 MiB or
// more are aligned to 2 MiB and offered to the kernel as huge pages, so a query touching a far
// corner of the table misses the translation cache far less often. Smaller blocks use new.
#pragma once

#include <cstddef>
#include <new>

namespace core {

void* allocateLarge(std::size_t bytes);
void freeLarge(void* pointer, std::size_t bytes) noexcept;

template <typename T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace core
