// Builds a car engine bank's ".rev" and ".vol" tables.
#pragma once

#include <array>
#include <vector>

namespace testing_support {

using EngineRevRow = std::array<float, 3>;
// y0..y3 then x0..x3, as the file stores a curve.
using EngineCurveRow = std::array<float, 8>;

// Rows are written as given; a well-formed table has three blocks of the same row count.
std::vector<unsigned char> writeEngineRev(const std::vector<EngineRevRow>& rows);
std::vector<unsigned char> writeEngineVol(const std::vector<EngineCurveRow>& rows);

}  // namespace testing_support
