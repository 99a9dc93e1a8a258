// Writes a route's ".spl" spline text from its record.
#pragma once

#include "gamedata/route_spline.h"

#include <string>
#include <vector>

namespace testing_support {

// The route type line first, then the grid points, then each line as a BEGINSPLINE ...
// ENDSPLINE block with five numbers per point.
std::string writeRouteSpline(const assets::RouteSpline& spline);

// The points of a closed line around the origin at height 0, the first at (radius, 0, 0), going
// round from +x towards +z.
std::vector<assets::SplinePoint> makeCircleLine(int points, float radius);

// Points along +z from the origin, `spacing` apart.
std::vector<assets::SplinePoint> makeStraightLine(int points, float spacing);

}  // namespace testing_support
