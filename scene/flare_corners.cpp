/*
 * Spans a square around a point with two axes at right angles to the direction towards the eye.
 */
#include "scene/flare_corners.h"

#include <cmath>

namespace scene {

std::array<core::Vec3, 4> flareReflectionCorners(const core::Vec3& p, const core::Vec3& eye, float h) {
    core::Vec3 f{eye.x - p.x, eye.y - p.y, eye.z - p.z};
    const float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    // An eye exactly at the point gives no direction, so +z is used.
    f = length > 0 ? core::Vec3{f.x / length, f.y / length, f.z / length} : core::Vec3{0, 0, 1};
    core::Vec3 r{f.z, 0, -f.x};
    const float across = std::sqrt(r.x * r.x + r.z * r.z);
    // Skipped when the eye is straight above or below, where the length is zero.
    if (across > 0) r = {r.x / across, 0, r.z / across};
    const core::Vec3 u{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    return {core::Vec3{p.x - r.x * h, p.y - r.y * h, p.z - r.z * h}, core::Vec3{p.x - u.x * h, p.y - u.y * h, p.z - u.z * h},
            core::Vec3{p.x + u.x * h, p.y + u.y * h, p.z + u.z * h}, core::Vec3{p.x + r.x * h, p.y + r.y * h, p.z + r.z * h}};
}

}  // namespace scene
