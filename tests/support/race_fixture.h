// A small race track: a closed loop of road with walls along both sides, its spline lines
// ("FAST" and "CENTRE" along the middle, "ATTACK" a little further out) and four grid points just
// behind the start.
#pragma once

#include "gamedata/route_spline.h"
#include "gamedata/track_collision.h"

namespace testing_support {

constexpr float kRaceLoopRadius = 8000.0f;
constexpr float kRaceLoopWidth = 1600.0f;

assets::RouteSpline makeRaceSpline();
assets::TrackCollision makeRaceTrack();

}  // namespace testing_support
