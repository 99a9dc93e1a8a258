// Builds collision shape files: the bytes of a shape record, and a box hull with a one-node
// sphere tree.
#pragma once

#include "gamedata/collision_shape.h"

#include <vector>

namespace testing_support {

// The shape's bytes. Without withTree the file ends after the triangles (no indices, no nodes).
std::vector<unsigned char> writeCollisionShape(const assets::CollisionShape& shape, bool withTree = true);

// A box of the given half sizes around the origin: 8 corners, 12 outward triangles, one root node
// holding them all.
assets::CollisionShape makeBoxCollisionShape(float halfX, float halfY, float halfZ);

}  // namespace testing_support
