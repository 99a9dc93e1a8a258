/*
 * Writes a route record out as spline text, and makes two simple point lists, a circle and a
 * straight row.
 */
#include "tests/support/route_spline.h"

#include <cmath>
#include <sstream>

namespace testing_support {

std::string writeRouteSpline(const assets::RouteSpline& spline) {
    std::ostringstream out;
    out.precision(9);  // enough for every float to read back exactly
    out << "; route spline\n";
    // An empty route type drops the whole line, so the keyword never stands without a value.
    if (!spline.routeType.empty())
        out << "ROUTETYPE " << spline.routeType << "\n";
    for (const auto& grid : spline.gridPoints)
        out << "GRIDPOINT " << grid.x << ' ' << grid.y << ' ' << grid.z << ' ' << grid.heading << "\n";
    for (const auto& [name, points] : spline.lines) {
        out << "BEGINSPLINE " << name << "\n";
        for (const auto& p : points)
            out << "\tPOINT " << p.x << ' ' << p.y << ' ' << p.z << ' ' << p.fourth << ' ' << p.fifth << "\n";
        out << "ENDSPLINE\n";
    }
    return out.str();
}

std::vector<assets::SplinePoint> makeCircleLine(int points, float radius) {
    std::vector<assets::SplinePoint> out;
    for (int i = 0; i < points; ++i) {
        // Dividing by the point count leaves the last point one step short of the first, so the
        // closed line has no doubled point: four points lie at 0, 90, 180 and 270 degrees.
        const double angle = 2 * 3.14159265358979 * i / points;
        out.push_back({static_cast<float>(radius * std::cos(angle)), 0.0f, static_cast<float>(radius * std::sin(angle))});
    }
    return out;
}

std::vector<assets::SplinePoint> makeStraightLine(int points, float spacing) {
    std::vector<assets::SplinePoint> out;
    for (int i = 0; i < points; ++i)
        out.push_back({0.0f, 0.0f, spacing * static_cast<float>(i)});
    return out;
}

}  // namespace testing_support
