// The corners of a light's reflection quad on the ground, facing the eye with one axis kept
// horizontal; shared by the sun's glint and the effects' flare reflections.
#pragma once

#include <array>

#include "core/math.h"

namespace scene {

// p - r h, p - u h, p + u h, p + r h, with r the horizontal unit vector across the direction
// from p to the eye and u that direction crossed with r.
std::array<core::Vec3, 4> flareReflectionCorners(const core::Vec3& position, const core::Vec3& eye, float halfSize);

}  // namespace scene
