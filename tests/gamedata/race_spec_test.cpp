/*
 * Parses arcade race text with assets::parseArcadeRaces and checks the game::RaceSpec that
 * game::raceSpec makes from one parsed race. One test fills most fields and the other uses an
 * empty race to show the defaults.
 */
#include "gamedata/race_spec.h"

#include <gtest/gtest.h>

namespace {

TEST(RaceSpec, CopiesAnArcadeRace) {
    const auto races = assets::parseArcadeRaces(
        "[Race] 21\nType Sprint\nLocation Hills_R2\nNumLaps 2\nCar 4 skyline 3\nCar Player civic 2\n"
        "Time Evening\nWeather Dry\nChallenge 60\nDevChallenge 55\nAILevel -5\nExtremeNitro\n"
        "CarColour 0 255 0 0 0 0 1 0 0 0 2\nCarDecal 3 0 0 255\nCarWheel 7 255 255 255\nCarNeon 255 0 0\n[EndRace]\n",
        "arcaderaces.txt");
    const game::RaceSpec spec = game::raceSpec(races.races.at(0));
    EXPECT_EQ(spec.number, 21);
    EXPECT_EQ(spec.type, "Sprint");
    EXPECT_EQ(spec.location, "Hills_R2");
    EXPECT_EQ(spec.laps, 2);
    ASSERT_EQ(spec.cars.size(), 2u);
    EXPECT_EQ(spec.cars[0].driver, 4);
    EXPECT_EQ(spec.cars[0].car, "skyline");
    EXPECT_EQ(spec.cars[0].partsLevel, 3);
    // The arcade text gives a car only a driver, a name and a parts level. The other fields keep
    // their unset values, and the paint belongs to the race as a whole.
    EXPECT_EQ(spec.cars[0].randomPartsLevel, -1);
    EXPECT_EQ(spec.cars[0].paintIndex, -1);
    EXPECT_FALSE(spec.cars[0].hasPaint);
    // The player's car is found although it is not the first.
    ASSERT_NE(spec.player(), nullptr);
    EXPECT_EQ(spec.player()->car, "civic");
    EXPECT_EQ(spec.time, "Evening");
    EXPECT_EQ(spec.weather, "Dry");
    EXPECT_FLOAT_EQ(spec.challenge, 60.0f);
    EXPECT_FLOAT_EQ(spec.aiLevel, -5.0f);
    // This weight has no line in the text; it is the value an arcade race gets without one.
    EXPECT_FLOAT_EQ(spec.aiLevelWeight, 0.25f);
    EXPECT_TRUE(spec.extremeNitro);
    EXPECT_TRUE(spec.hasPaint);
    EXPECT_EQ(spec.paint.name, "arcade race 21");
    // Colour bytes are divided by 255, so 0 255 0 becomes 0 1 0. The last number of the CarColour
    // line, 2, is taken as it is for pearlPower.
    EXPECT_EQ(spec.paint.base, (std::array<float, 3>{0, 1, 0}));
    EXPECT_FLOAT_EQ(spec.paint.pearlPower, 2.0f);
    EXPECT_EQ(spec.decal, 3);
    EXPECT_EQ(spec.decalColour, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(spec.wheel, 7);
    EXPECT_EQ(spec.wheelColour, (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(spec.neonColour, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(spec.seed, 0);
    EXPECT_FALSE(spec.custom || spec.career);
}

TEST(RaceSpec, RaceWithoutCarsHasNoPlayer) {
    const auto races = assets::parseArcadeRaces("[Race] 3\n[EndRace]\n", "a");
    const game::RaceSpec spec = game::raceSpec(races.races.at(0));
    EXPECT_TRUE(spec.cars.empty());
    EXPECT_EQ(spec.player(), nullptr);
    EXPECT_FALSE(spec.hasPaint);
    // A race without a NumLaps line runs one lap, not zero.
    EXPECT_EQ(spec.laps, 1);
}

}  // namespace
