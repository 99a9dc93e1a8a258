// The heap blocks asked for while a piece of code runs: the largest single block, so that tests
// can show a damaged file takes no more memory than its size warrants, and how many blocks, so
// that tests and benchmarks can show a hot loop stays within its allocation budget. Builds with
// AddressSanitizer see every allocation through the sanitizer's hooks; other builds (the
// benchmarks) count the blocks taken with operator new and cannot see the largest block.
#pragma once

#include <cstddef>
#include <functional>

namespace testing_support {

// True when this build can see the size of allocations (it runs under AddressSanitizer).
bool allocationsVisible();
// Runs `run` and returns the size of the largest block allocated meanwhile, by any thread; 0
// when allocations are not visible.
std::size_t largestAllocationDuring(const std::function<void()>& run);
// Runs `run` and returns how many blocks were allocated meanwhile, by any thread.
std::size_t allocationsDuring(const std::function<void()>& run);

}  // namespace testing_support
