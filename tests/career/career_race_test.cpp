/*
 * Builds races out of a career, a meeting and the chosen settings, then checks the type, route,
 * laps, AI level, bet pressure and entries that come out. The fixture sets up event 0 and three
 * cars once per test; grid() turns that event into a meeting, with the player or only watched.
 * Tests then change the career, meeting or tables in place and build the race again, so each check
 * depends on the changes made above it.
 */
#include "career/career_race.h"

#include "tests/support/career_files.h"

#include <gtest/gtest.h>

namespace {

using game::career::Career;
using game::career::Meeting;

class CareerRaceTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so tables and random must stay above
    // career, whose constructor takes both.
    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha", "beta", "gamma"});
    core::CrtRandom random{5};
    Career career{tables.data, random};
    std::vector<std::string> routes = {"", "First_R1", "Second_R2"};

    void SetUp() override {
        career.resetCrews();
        career.resetMates();
        career.resetPlayer();
        career.addMate(0, "Player");
        career.state.garage = {game::career::newCarRecord(*tables.data, 1)};
        career.poolRecords = {game::career::newCarRecord(*tables.data, 2), game::career::newCarRecord(*tables.data, 3)};
        auto& e = career.state.events[0];
        e.listed = 1;
        e.kind = 4;
        e.raceKind = 4;
        e.hostCrew = 2;
        e.carsPerCrew = 1;
        e.route = 2;
    }

    // The player's row goes in first, so the player is entry 0 and the rivals are 1 and 2; in a
    // watched meeting the rivals move up to 0 and 1. The rivals' third and fourth values match
    // poolRecords: 0 goes with model 2, 1 with model 3.
    std::unique_ptr<Meeting> grid(bool player) {
        auto meeting = std::make_unique<Meeting>(career, 0);
        if (player) {
            meeting->setDrivers({0});
            meeting->entered = true;
            meeting->grid.push_back({0, 0, 0, 1, "Player"});
        } else {
            meeting->watch();
        }
        meeting->grid.push_back({2, 0, 0, 2, "Driver 2"});
        meeting->grid.push_back({5, 0, 1, 3, "Driver 5"});
        return meeting;
    }
};

TEST_F(CareerRaceTest, SettingsBecomeTheRaceDescription) {
    auto meeting = grid(true);
    Meeting::RaceSettings settings{2, 3, 4, 0, 2, -1, 0};
    // The ease is scaled by 100 on its way to the AI level: -0.2 becomes -20.
    career.state.player.ease = -0.2f;
    auto race = game::career::careerRace(career, *meeting, settings, routes);
    EXPECT_EQ(race.spec.type, "Circuit");
    EXPECT_EQ(race.spec.location, "Second_R2");
    EXPECT_EQ(race.spec.laps, 3);
    EXPECT_EQ(race.spec.time, "Morning");
    EXPECT_EQ(race.spec.weather, "Wet");
    EXPECT_TRUE(race.spec.career);
    EXPECT_FLOAT_EQ(race.spec.aiLevel, -20.0f);
    ASSERT_EQ(race.entries.size(), 3u);
    EXPECT_EQ(race.looks.size(), 3u);
    EXPECT_EQ(race.gridSlots, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_TRUE(race.entries[0].player);
    // An entry is named after its car's model, not after the driver name in the grid row.
    EXPECT_EQ(race.entries[0].name, "alpha");
    EXPECT_EQ(race.entries[1].name, "beta");
    EXPECT_EQ(race.spec.cars[0].driver, 0);
    EXPECT_EQ(race.spec.cars[2].driver, 5);

    // Route 0 is the list's empty first name and 3 is one past its end; both must give an empty
    // location.
    for (const std::int32_t route : {0, 3}) {
        career.state.events[0].route = route;
        EXPECT_EQ(game::career::careerRace(career, *meeting, settings, routes).spec.location, "") << route;
    }

    career.state.events[0].kind = 0;
    career.state.events[0].challenge = 1;
    career.state.events[0].challengeIndex = 1;
    // The event now points at challenge 1 of host crew 2. Its kind decides the race type, and 9999
    // laps replace the 3 from the settings.
    tables.data->crews[2].challenges[1].kind = 3;
    race = game::career::careerRace(career, *meeting, settings, routes);
    EXPECT_EQ(race.spec.type, "ShowOff");
    EXPECT_EQ(race.spec.laps, 9999);
}

TEST_F(CareerRaceTest, WatchedIntroductionAndBetPressure) {
    auto watched = grid(false);
    career.state.player.intro = 1;
    const Meeting::RaceSettings settings{1, 2, 4, 4, 1, -1, 0};
    auto race = game::career::careerRace(career, *watched, settings, routes);
    EXPECT_FLOAT_EQ(race.spec.aiLevel, 0.0f);
    for (std::size_t i = 0; i < race.entries.size(); ++i) {
        EXPECT_FALSE(race.entries[i].player);
        // Driver 0 is the player, so a watched race has to use drivers 1 to 8.
        EXPECT_GE(race.spec.cars[i].driver, 1);
        EXPECT_LE(race.spec.cars[i].driver, 8);
    }

    auto entered = grid(true);
    race = game::career::careerRace(career, *entered, settings, routes);
    // The introduction eases the AI only when the player drives: the same settings gave level 0
    // for the watched meeting.
    EXPECT_FLOAT_EQ(race.spec.aiLevel, -20.0f);
    EXPECT_FLOAT_EQ(race.spec.aiLevelWeight, 0.1f);
    EXPECT_TRUE(race.entries[1].challenged == false);  // crew 1 leads the introduction: not on this grid
    EXPECT_EQ(race.spec.time, "Night");

    career.state.player.intro = 0;
    career.state.crews[5].stake = 2000.0f;
    entered->bet.placed = true;
    entered->bet.rivalCrew = 5;
    // With the rival's stake at 2000, both 1500 and 2500 belong to the middle band; one less or
    // one more changes the pressure.
    const std::pair<float, float> pressures[] = {{1499.0f, 0.066f}, {1500.0f, 0.125f}, {2500.0f, 0.125f}, {2501.0f, 0.2f}};
    for (const auto& [stake, pressure] : pressures) {
        entered->bet.stake = stake;
        race = game::career::careerRace(career, *entered, settings, routes);
        EXPECT_FLOAT_EQ(race.entries[2].paceValue, pressure) << stake;
        EXPECT_EQ(race.entries[2].challengeValue, static_cast<std::int32_t>(stake));
        EXPECT_TRUE(race.entries[2].challenged);
        // Only the crew named in the bet, on the last grid row, is put under pressure.
        EXPECT_EQ(race.entries[1].paceValue, 0.0f);
    }
}

TEST_F(CareerRaceTest, TestDriveOfOneGarageCar) {
    // The garage holds one car, so index 1 is past its end and gives a race without entries.
    EXPECT_TRUE(game::career::testDriveRace(career, 1).entries.empty());
    const auto race = game::career::testDriveRace(career, 0);
    EXPECT_EQ(race.spec.type, "TestDrive");
    EXPECT_EQ(race.spec.location, "Speedway_R1");
    EXPECT_EQ(race.spec.laps, 99999);
    ASSERT_EQ(race.entries.size(), 1u);
    EXPECT_TRUE(race.entries[0].player);
    EXPECT_EQ(race.entries[0].name, "alpha");
    EXPECT_EQ(race.gridSlots, (std::vector<std::int32_t>{0}));
}

}  // namespace
