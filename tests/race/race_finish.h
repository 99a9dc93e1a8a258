// What the race tests that run a whole race share: stepping it to the end and checking that the
// finish is in order.
#pragma once

#include <gtest/gtest.h>

#include "race/race_session.h"

namespace race_testing {

// Steps the race at 1/60 s, for at most four minutes of race time, until `cars` cars have
// finished; then every car holds its place in the race's order with `laps` laps done, the finish
// times rise with the places and the last finisher is the last placed.
inline void runToOrderedFinish(game::RaceSession& race, int cars, int laps) {
    for (int steps = 0; race.finishers < cars && steps < 60 * 240; ++steps)
        race.update(1.0f / 60, {});
    ASSERT_EQ(race.finishers, cars);
    const auto order = race.order();
    for (int place = 1; place <= cars; ++place) {
        const auto& car = race.cars[order[place - 1]];
        EXPECT_EQ(car.place, place);
        EXPECT_EQ(car.lapsDone, laps);
        if (place > 1) {
            EXPECT_GE(car.finishTime, race.cars[order[place - 2]].finishTime);
        }
    }
    EXPECT_EQ(race.lastFinisher(), order[cars - 1]);
}

}  // namespace race_testing
