#include "core/huge_page_allocator.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace core {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes < kHugePage)
        return ::operator new(bytes);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p)
        throw std::bad_alloc();
    // Advice only: where huge pages are off, the block works as ordinary memory.
#if defined(__linux__)
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

void freeLarge(void* pointer, std::size_t bytes) noexcept {
    if (bytes < kHugePage)
        ::operator delete(pointer);
    else
        std::free(pointer);
}

}  // namespace core
