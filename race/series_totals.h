// The totals of a sprint series and the one rule that ranks its cars, shared by the results page,
// the player's series place and the career's judging of the series.
#pragma once

#include <cstddef>
#include <vector>

namespace game {

// Every car's points and race time over a sprint series, one per car in the race's order.
struct SeriesTotals {
    std::vector<int> points;
    std::vector<float> times;

    // Whether car a stands ahead of car b in the series: on more points, then on less time, then
    // (a full tie) as the car that comes first in the race's order. A car missing from either
    // list counts 0 there.
    bool ahead(std::size_t a, std::size_t b) const;
    // Every car, first in the series first.
    std::vector<int> order() const;
};

}  // namespace game
