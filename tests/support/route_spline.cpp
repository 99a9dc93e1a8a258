#include "tests/support/route_spline.h"

#include <sstream>

namespace testing_support {

std::string writeRouteSpline(const assets::RouteSpline& spline) {
    std::ostringstream out;
    out.precision(9);  // enough for every float to read back exactly
    out << "; route spline\n";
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

}  // namespace testing_support
