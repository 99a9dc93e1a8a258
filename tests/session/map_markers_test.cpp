/*
 * Checks the order and colours of the race map's markers with four cars 100 apart on x, car 1
 * being the player's.
 */
#include "session/map_markers.h"

#include "race/race_session.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/race_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(RaceMapMarkers, OthersInCarOrderThePlayerLastRedWithoutPaint) {
    game::RaceSession race(testing_support::makeRaceSpline(), nullptr, 3, 0);
    for (int i = 0; i < 4; ++i) {
        race.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 1, {}, 1, false, {});
        race.cars[i].vehicle->place({100.0f * static_cast<float>(i), 0, 0}, 0);
        // With both placements equal, a marker taken from either one lands at 100 × its car
        // number.
        race.cars[i].lastPlacement = race.cars[i].vehicle->placement();
    }
    const auto paint = [](int car) -> std::optional<std::array<float, 3>> {
        if (car == 2)
            return std::nullopt;
        return std::array<float, 3>{0, 0, static_cast<float>(car) / 4};
    };
    auto markers = play::raceMapMarkers(race, paint);
    ASSERT_EQ(markers.size(), 4u);
    // Cars 0, 2, 3 and then the player's car 1. Marker 1 is therefore car 2, the one without
    // paint, and marker 3 carries the player's blue of 1 / 4.
    const float xs[] = {0, 200, 300, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(markers[i].position.x, xs[i], 1e-2) << i;
    EXPECT_EQ(markers[1].colour, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(markers[3].colour, (std::array<float, 3>{0, 0, 0.25f}));

    // Spectating: every car in car order.
    race.cars[1].player = false;
    markers = play::raceMapMarkers(race, paint);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(markers[i].position.x, 100.0f * static_cast<float>(i), 1e-2);
}

}  // namespace
