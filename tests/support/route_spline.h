// Writes a route's ".spl" spline text from its record.
#pragma once

#include "gamedata/route_spline.h"

#include <string>

namespace testing_support {

// The route type line first, then the grid points, then each line as a BEGINSPLINE ...
// ENDSPLINE block with five numbers per point.
std::string writeRouteSpline(const assets::RouteSpline& spline);

}  // namespace testing_support
