// The largest single heap block asked for while a piece of code runs, seen through the
// AddressSanitizer's allocation hooks, so that tests can show a damaged file takes no more
// memory than its size warrants. Builds without AddressSanitizer cannot see allocations.
#pragma once

#include <cstddef>
#include <functional>

namespace testing_support {

// True when this build can see allocations (it runs under AddressSanitizer).
bool allocationsVisible();
// Runs `run` and returns the size of the largest block allocated meanwhile, by any thread; 0
// when allocations are not visible.
std::size_t largestAllocationDuring(const std::function<void()>& run);

}  // namespace testing_support
