// Builds route collision files and the generated meshes the race tests drive on: a flat square,
// a closed loop of road with walls along both sides, and a bumpy height field.
#pragma once

#include "gamedata/track_collision.h"

#include <vector>

namespace testing_support {

std::vector<unsigned char> writeTrackCollision(const assets::TrackCollision& collision);

// One square of the given half size at height y, two triangles facing up, one default surface.
assets::TrackCollision makeFlatSquare(float halfSize, float y = 0.0f);

// A ring road around the origin: `segments` quads of road between radius - width / 2 and
// radius + width / 2 at height 0, and a closed run of wall edge points along each side facing
// the road. Surface 0 is the road, surface 1 the walls (with `wallLow` and `wallHigh`).
assets::TrackCollision makeWalledLoop(float radius, float width, int segments, float wallLow = -10000.0f,
                                      float wallHigh = 10000.0f);

// A gently bumpy square grid of at least `triangleCount` triangles, each quad `spacing` units
// wide, with the grid's corner at the origin.
assets::TrackCollision makeHeightField(int triangleCount, float spacing);

}  // namespace testing_support
