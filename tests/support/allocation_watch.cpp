#include "tests/support/allocation_watch.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TARNVALE_ALLOCATIONS_VISIBLE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNVALE_ALLOCATIONS_VISIBLE 1
#endif
#endif

#ifdef TARNVALE_ALLOCATIONS_VISIBLE
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace testing_support {
namespace {

std::atomic<bool> watching{false};
std::atomic<std::size_t> largest{0};
std::atomic<std::size_t> count{0};

[[maybe_unused]] void noteAllocation(const volatile void*, std::size_t size) {
    if (!watching.load(std::memory_order_relaxed))
        return;
    count.fetch_add(1, std::memory_order_relaxed);
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

[[maybe_unused]] void noteFree(const volatile void*) {}

struct Watch {
    Watch() {
#ifdef TARNVALE_ALLOCATIONS_VISIBLE
        // The sanitizer keeps a handful of hook slots and never frees one: install ours once.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree) != 0;
        (void)installed;
#endif
        largest.store(0);
        count.store(0);
        watching.store(true);
    }
    ~Watch() { watching.store(false); }
};

}  // namespace

bool allocationsVisible() {
#ifdef TARNVALE_ALLOCATIONS_VISIBLE
    return true;
#else
    return false;
#endif
}

std::size_t largestAllocationDuring(const std::function<void()>& run) {
    {
        const Watch watch;
        run();
    }
    return allocationsVisible() ? largest.load() : 0;
}

std::size_t allocationsDuring(const std::function<void()>& run) {
    {
        const Watch watch;
        run();
    }
    return count.load();
}

}  // namespace testing_support

#ifndef TARNVALE_ALLOCATIONS_VISIBLE
// Without the sanitizer's hooks the blocks are counted where the C++ code asks for them. The
// library's other forms of operator new (arrays, nothrow) come here too; every form of operator
// delete gives the block back with free, as this one takes it with malloc.
void* operator new(std::size_t size) {
    testing_support::noteAllocation(nullptr, size);
    if (size == 0)
        size = 1;
    while (true) {
        if (void* block = std::malloc(size))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}
#endif
