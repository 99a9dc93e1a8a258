// The cell 0 to 255 of a car's 16 x 16 dent map that a point on the body (in the car's frame)
// falls in: the same cells the race's damage records and the career's damage maps use.
#pragma once

#include <algorithm>
#include <cmath>

namespace game {

inline int dentCell(float x, float y, float z) {
    constexpr double pi = 3.14159265358979323846;
    const auto a = static_cast<int>(std::lround((std::atan2(x, z) + pi) * 8.0 / pi));
    int b = static_cast<int>(std::lround((std::atan2(x, y) + pi) * 16.0 / pi));
    int row = 0;
    if (a >= 0) {
        row = std::min(a, 15);
        if (a >= 8)
            b -= 16;
    }
    const int column = std::clamp(b, 0, 15);
    return column + 16 * row;
}

}  // namespace game
