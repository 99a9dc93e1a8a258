/*
 * Blends two placements element by element, then repairs the rotation by Gram-Schmidt, since
 * blended axes are in general neither unit length nor perpendicular. The z column keeps its
 * blended direction, y gives up its part along z, and x gives up its parts along both.
 */
#include "core/blend_placement.h"

#include <cmath>

namespace core {
namespace {

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Normalises v unless it has no length, which leaves it unchanged.
void normalise(float* v) {
    const float l = std::sqrt(dot3(v, v));
    if (l > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

}  // namespace

Mat4 blendPlacement(const Mat4& from, const Mat4& to, float t) {
    Mat4 out = from;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            out.at(row, column) = from.at(row, column) + (to.at(row, column) - from.at(row, column)) * t;
    float x[3], y[3], z[3];
    for (int row = 0; row < 3; ++row) {
        x[row] = out.at(row, 0);
        y[row] = out.at(row, 1);
        z[row] = out.at(row, 2);
    }
    normalise(z);
    // Needs z at unit length already, or the subtraction would not remove exactly y's part along
    // z.
    const float yz = dot3(y, z);
    for (int i = 0; i < 3; ++i)
        y[i] -= yz * z[i];
    normalise(y);
    // Both products can be taken before x changes because y and z are perpendicular by now.
    const float xz = dot3(x, z), xy = dot3(x, y);
    for (int i = 0; i < 3; ++i)
        x[i] -= xz * z[i] + xy * y[i];
    normalise(x);
    for (int row = 0; row < 3; ++row) {
        out.at(row, 0) = x[row];
        out.at(row, 1) = y[row];
        out.at(row, 2) = z[row];
    }
    return out;
}

}  // namespace core
