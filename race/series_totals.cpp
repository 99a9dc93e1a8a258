/*
 * Ranks the cars of a sprint series: order() numbers them and sorts the numbers with ahead().
 */
#include "race/series_totals.h"

#include <algorithm>
#include <numeric>

namespace game {

bool SeriesTotals::ahead(std::size_t a, std::size_t b) const {
    const auto pointsOf = [this](std::size_t car) { return car < points.size() ? points[car] : 0; };
    const auto timeOf = [this](std::size_t car) { return car < times.size() ? times[car] : 0.0f; };
    if (pointsOf(a) != pointsOf(b))
        return pointsOf(a) > pointsOf(b);
    if (timeOf(a) != timeOf(b))
        return timeOf(a) < timeOf(b);
    // Settling ties by index leaves no two cars equal, so the unstable std::sort still gives one
    // fixed order.
    return a < b;
}

std::vector<int> SeriesTotals::order() const {
    std::vector<int> cars(std::max(points.size(), times.size()));
    std::iota(cars.begin(), cars.end(), 0);
    std::sort(cars.begin(), cars.end(),
              [this](int a, int b) { return ahead(static_cast<std::size_t>(a), static_cast<std::size_t>(b)); });
    return cars;
}

}  // namespace game
