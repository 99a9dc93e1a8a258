// Builds the game's UTF-16LE text files (game text lines, extra text) for tests.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The lines (UTF-8, Basic Multilingual Plane) as UTF-16LE with a byte-order mark and CR LF
// line ends, as the game writes its text files.
std::vector<unsigned char> gameTextFile(const std::vector<std::string>& lines);

}  // namespace testing_support
