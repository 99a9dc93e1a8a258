/*
 * Builds the test track's spline and its walled collision from the same radius, so that the racing
 * lines follow the middle of the road.
 */
#include "tests/support/race_fixture.h"

#include "tests/support/route_spline.h"
#include "tests/support/track_collision.h"

#include <cmath>

namespace testing_support {

assets::RouteSpline makeRaceSpline() {
    assets::RouteSpline spline;
    spline.lines["FAST"] = makeCircleLine(48, kRaceLoopRadius);
    spline.lines["CENTRE"] = makeCircleLine(48, kRaceLoopRadius);
    spline.lines["ATTACK"] = makeCircleLine(48, kRaceLoopRadius + 300);
    // Two by two behind the start (angle 0), facing along the loop (+z there).
    for (int i = 0; i < 4; ++i) {
        // Integer i / 2 picks the row and i % 2 the side: i = 3 gives angle -0.12 and r = 8250.
        const float angle = -0.06f - 0.06f * static_cast<float>(i / 2);
        const float r = kRaceLoopRadius + (i % 2 == 0 ? -250.0f : 250.0f);
        spline.gridPoints.push_back({r * std::cos(angle), 0.0f, r * std::sin(angle), -angle});
    }
    return spline;
}

assets::TrackCollision makeRaceTrack() { return makeWalledLoop(kRaceLoopRadius, kRaceLoopWidth, 64); }

}  // namespace testing_support
