// A route's spline text (".spl"): the start grid, the route type and named lines of points along
// the road ("FAST", "ATTACK", "CENTRE" and others).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assets {

struct GridPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float heading = 0.0f;  // radians about the vertical axis
};

struct SplinePoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float fourth = 1.0f;  // the line's fourth and fifth numbers when both are given
    float fifth = 1.0f;
};

struct RouteSpline {
    std::vector<GridPoint> gridPoints;
    std::map<std::string, std::vector<SplinePoint>> lines;
    std::string routeType;         // the words after "ROUTETYPE"; empty without one
    std::int32_t finishIndex = -1; // the number after "POINT2POINT"; -1 when not given
};

// Never fails: lines it does not understand are passed over, and a word that is no number
// reads as 0.
RouteSpline parseRouteSpline(const std::string& text);

}  // namespace assets
