#include "tests/support/allocation_watch.h"

#include <atomic>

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

[[maybe_unused]] void noteAllocation(const volatile void*, std::size_t size) {
    if (!watching.load(std::memory_order_relaxed))
        return;
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

[[maybe_unused]] void noteFree(const volatile void*) {}

}  // namespace

bool allocationsVisible() {
#ifdef TARNVALE_ALLOCATIONS_VISIBLE
    return true;
#else
    return false;
#endif
}

std::size_t largestAllocationDuring(const std::function<void()>& run) {
#ifdef TARNVALE_ALLOCATIONS_VISIBLE
    // The sanitizer keeps a handful of hook slots and never frees one: install ours once.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree) != 0;
    (void)installed;
#endif
    struct Watch {
        Watch() {
            largest.store(0);
            watching.store(true);
        }
        ~Watch() { watching.store(false); }
    };
    {
        const Watch watch;
        run();
    }
    return largest.load();
}

}  // namespace testing_support
