// Runs a reader over damaged copies of a good fixture (every truncation, then copies with random
// bytes changed) and records a test failure for anything but success or core::ParseError.
// Crashes and memory faults show up through the sanitizers the tests are built with.
#pragma once

#include <functional>
#include <vector>

namespace testing_support {

void expectCorruptCopiesParseOrThrow(const std::vector<unsigned char>& good,
                                     const std::function<void(const std::vector<unsigned char>&)>& parse,
                                     int flippedCopies = 300);

}  // namespace testing_support
