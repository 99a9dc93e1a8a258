// A placement between two placements, for drawing between two fixed simulation steps.
#pragma once

#include "core/math.h"

namespace core {

// Rotation rows and translation interpolated linearly, then the rotation made orthonormal again
// with its columns as the axes (x side, y up, z forward); the last row is taken from `from`.
Mat4 blendPlacement(const Mat4& from, const Mat4& to, float t);

}  // namespace core
