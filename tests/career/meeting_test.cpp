/*
 * Follows a meeting from listing to leaving: the player watches or enters, drivers and cars are
 * chosen, the grid is built, odds are set, the race starts and the meeting is left. All of it
 * works on one event in the career state, so choices made through the meeting show up in the
 * event's attendance and counts. Rival cars come from the career's pool and the player's from the
 * garage, and an entry's car number is an index into one or the other.
 */
#include "career/meeting.h"

#include "tests/support/career_files.h"
#include "tests/support/player_career.h"

#include <gtest/gtest.h>

namespace {

using game::career::Career;
using game::career::CrewCar;
using game::career::Meeting;

class MeetingTest : public testing_support::PlayerCareerTest {
protected:
    MeetingTest() : PlayerCareerTest(17, {"alpha", "beta", "gamma", "delta"}) {}


    // Writes a meeting into event slot 4, the slot the tests then open. The returned reference
    // points into the career state, so later changes through it reach a meeting already made.
    // Listing again wipes the slot first, and nothing from an earlier listing remains.
    game::career::Event& listMeeting(std::int32_t kind, std::int32_t laps) {
        auto& e = career.state.events[4];
        e = {};
        e.listed = 1;
        e.kind = kind;
        e.raceKind = kind;
        e.hostCrew = 2;
        e.district = 2;
        e.carsPerCrew = 1;
        e.maxCrews = 6;
        e.laps = static_cast<std::uint8_t>(laps);
        e.fee = 300;
        e.fillCount = 1;
        career.state.crews[2].rights = {1, 1, 0, 0};
        return e;
    }

    // Gives one car for each power, of models 1, 2 and so on, since row 0 of the table is skipped.
    // The garage is edited directly here, so garageChanged has to follow.
    void giveCars(std::initializer_list<float> powers) {
        career.state.garage.clear();
        std::int32_t model = 1;
        for (float power : powers) {
            game::career::CarRecord car;
            car.setId(tables.data->cars[static_cast<std::size_t>(model++)].name);
            car.power = power;
            career.state.garage.push_back(car);
        }
        career.garageChanged();
    }
};

TEST_F(MeetingTest, OddsOnlyForAWatchedGridOfTwoOrMore) {
    listMeeting(4, 8);
    Meeting meeting(career, 4);
    meeting.watch();
    meeting.grid = {{3, 0, 0, 1, "a"}};
    meeting.computeOdds();
    // 0/1 stands for no odds. It is also what a crew without a car in the grid gets.
    EXPECT_EQ(meeting.odds[3], (std::pair<std::int32_t, std::int32_t>{0, 1}));

    // Eight laps: base 20, so the lead crew starts at 10/1 and the next at 12/1; balancing then
    // shortens them in turn, the second crew first, until the book reaches 1.05.
    meeting.grid = {{5, 0, 0, 1, "a"}, {3, 0, 0, 1, "b"}, {3, 1, 0, 1, "c"}};
    meeting.computeOdds();
    // Odds of 4/5 take 5/9 of the book and 1/1 takes 1/2, together about 1.056, which is just past
    // 1.05. Crew 3 has two cars but counts once.
    EXPECT_EQ(meeting.odds[5], (std::pair<std::int32_t, std::int32_t>{4, 5}));
    EXPECT_EQ(meeting.odds[3], (std::pair<std::int32_t, std::int32_t>{1, 1}));
    EXPECT_EQ(meeting.odds[0], (std::pair<std::int32_t, std::int32_t>{0, 1}));

    meeting.grid = {{5, 0, 0, 1, "a"}, {5, 1, 0, 1, "b"}};
    meeting.computeOdds();  // one crew can never fill the book: it stops at the shortest odds
    // 8/13 takes 13/21, about 0.62 of the book. Without a stop at the shortest odds the balancing
    // would never end.
    EXPECT_EQ(meeting.odds[5], (std::pair<std::int32_t, std::int32_t>{8, 13}));

    // Set directly, so that no fee is paid. The odds of 8/13 from the call before must be cleared,
    // not kept.
    meeting.entered = true;
    meeting.grid = {{5, 0, 0, 1, "a"}, {3, 0, 0, 1, "b"}};
    meeting.computeOdds();
    EXPECT_EQ(meeting.odds[5], (std::pair<std::int32_t, std::int32_t>{0, 1}));
}

TEST_F(MeetingTest, EnteringPaysTheFeeAndAsksForDriversOnlyForCrewRaces) {
    giveCars({300.0f});
    auto& e = listMeeting(2, 127);
    career.state.player.money = 200;
    career.addMate(1, "");
    Meeting showOff(career, 4);
    EXPECT_FALSE(showOff.enter());  // a show-off never asks for drivers
    // The fee is 300 and the player has 200: the money stops at 0 and does not go to -100.
    EXPECT_EQ(career.state.player.money, 0);
    EXPECT_TRUE(showOff.playerDrives);
    EXPECT_EQ(showOff.drivers, (std::vector<std::int32_t>{0}));

    // Crews 2 and 3 attend. When the player's crew joins, crew 2 gives up its place, so the count
    // stays at 2.
    e.attending = {0, 0, 1, 1, 0, 0, 0, 0, 0};
    e.crewCount = 2;
    EXPECT_FALSE(showOff.chooseCars({0, 0}));  // wrong count: nothing changes
    EXPECT_TRUE(showOff.chooseCars({0}));
    EXPECT_EQ(e.attending, (std::array<std::uint8_t, 9>{1, 0, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e.crewCount, 2);
    EXPECT_TRUE(showOff.chooseCars({0}));  // a second choice changes no attendance
    EXPECT_EQ(e.attending, (std::array<std::uint8_t, 9>{1, 0, 0, 1, 0, 0, 0, 0, 0}));

    // This is the same slot as above, so the earlier reference now shows the circuit too.
    auto& circuit = listMeeting(4, 3);
    circuit.carsPerCrew = 2;
    circuit.crewCount = 2;
    circuit.carCount = 4;
    Meeting crewRace(career, 4);
    EXPECT_TRUE(crewRace.enter());
    EXPECT_TRUE(crewRace.chooseCars({0, 0}));
    // Here no crew gives way: 2 crews and 4 cars become 3 crews and 6 cars, at two cars for each
    // crew.
    EXPECT_EQ(circuit.crewCount, 3);
    EXPECT_EQ(circuit.carCount, 6);
}

TEST_F(MeetingTest, RivalCarsFollowThePlayersCarsAndSprintsNeverTakeModelForty) {
    tables.data->cars[2].cornering = 2;
    tables.data->cars[4].cornering = 2;
    giveCars({300.0f, 280.0f});
    listMeeting(5, 1).carClass = 8;
    Meeting meeting(career, 4);
    meeting.setDrivers({0, 1});
    meeting.cars = {0, 1};
    // Floor 230 and the second car's cornering class.
    career.pool = {CrewCar{3, 4, 0, 400.0f, 1}, CrewCar{4, 4, 0, 229.0f, 1}, CrewCar{4, 4, 0, 231.0f, 1}};
    EXPECT_EQ(meeting.pickRivalCar(3), 2);
    EXPECT_EQ(meeting.pickedCars[3][0], 2);

    meeting.setDrivers({});
    career.pool = {CrewCar{40, 4, 0, 400.0f, 1}, CrewCar{40, 4, 0, 500.0f, 1}};
    EXPECT_EQ(meeting.pickRivalCar(4), 0);
    // The returned 0 is also a valid pool index, so only the -1 here tells that no car was found.
    EXPECT_EQ(meeting.pickedCars[4][0], -1);  // nothing was taken
    career.pool.push_back(CrewCar{7, 4, 0, 450.0f, 1});
    // Being picked before does not rule a car out: the only allowed one comes up five times
    // running.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(meeting.pickRivalCar(4), 2);
    career.pool.clear();
    EXPECT_EQ(meeting.pickRivalCar(4), 0);
}

TEST_F(MeetingTest, GridListsHigherCrewsFirstWithTheirMembersAndCars) {
    career.buildPool();
    giveCars({300.0f});
    auto& e = listMeeting(4, 3);
    e.carsPerCrew = 2;
    e.attending = {0, 0, 1, 0, 0, 1, 0, 0, 0};
    e.crewCount = 2;
    // Three members for two cars: the first must drive and one of the others fills the second
    // place.
    tables.data->crews[5].file.members = {{"Five A", "A", 50.0f, 40.0f}, {"Five B", "B", 1, 1}, {"Five C", "C", 1, 1}};
    career.addMate(1, "");
    Meeting meeting(career, 4);
    ASSERT_TRUE(meeting.enter());
    meeting.setDrivers({0, 1});
    ASSERT_TRUE(meeting.chooseCars({0, 0}));
    meeting.buildGrid();
    // Crews 5, 2 and 0 bring two cars each, in that order, so the player's crew holds the last two
    // places.
    ASSERT_EQ(meeting.grid.size(), 6u);
    EXPECT_EQ(meeting.grid[0].crew, 5);
    EXPECT_EQ(meeting.grid[4].crew, 0);
    EXPECT_EQ(meeting.grid[5].crew, 0);
    // The mate was added with an empty name, and the order of the crew's two entries is left open.
    EXPECT_EQ(meeting.grid[4].name.empty() ? meeting.grid[5].name : meeting.grid[4].name, "Player");
    std::array<int, 4> fiveSlots = {};
    for (const auto& entry : meeting.grid)
        if (entry.crew == 5) {
            ++fiveSlots[static_cast<std::size_t>(entry.slot)];
            EXPECT_EQ(entry.model, career.pool[static_cast<std::size_t>(entry.car)].model);
        }
    EXPECT_EQ(fiveSlots[0], 1);
    // No member may drive two cars in the same race.
    EXPECT_EQ(*std::max_element(fiveSlots.begin(), fiveSlots.end()), 1);
    // The crew weighs more than the car's value, which orders cars within a crew. The loop stays
    // among the rivals, whose car numbers index the pool.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_GE(meeting.grid[i].crew * 1000 + career.pool[static_cast<std::size_t>(meeting.grid[i].car)].value,
                  meeting.grid[i + 1].crew * 1000 + career.pool[static_cast<std::size_t>(meeting.grid[i + 1].car)].value);
}

TEST_F(MeetingTest, AWatchedGridHasNoCarOfThePlayersCrewThoughAnEarlierEntryLeftItAttending) {
    career.buildPool();
    giveCars({});
    auto& e = listMeeting(4, 3);
    // Crew 0 is still marked and counted, so the grid must leave it out itself: two crews with one
    // car each remain.
    e.attending = {1, 0, 1, 0, 0, 1, 0, 0, 0};
    e.crewCount = 3;
    Meeting meeting(career, 4);
    meeting.watch();
    meeting.buildGrid();
    ASSERT_EQ(meeting.grid.size(), 2u);
    for (const auto& entry : meeting.grid)
        EXPECT_NE(entry.crew, 0);
}

TEST_F(MeetingTest, RaceSettingsAndLeaving) {
    auto& e = listMeeting(4, 3);
    e.route = 12;
    e.carCount = 5;
    e.timeOfDay = 4;
    e.weather = 2;
    e.leaderRace = 1;
    career.state.crews[2].respect = 990;
    career.state.crews[4].liveRespect = 7.0f;
    career.state.player.money = 10000;
    Meeting meeting(career, 4);
    meeting.stakes[3] = 400;
    meeting.bet.placed = true;
    meeting.bet.stake = 600.9f;
    const Meeting::RaceSettings settings = meeting.startRace();
    EXPECT_EQ(settings.route, 12);
    EXPECT_EQ(settings.laps, 3);
    EXPECT_EQ(settings.challengeKind, -1);
    // The event's time 4 is not raced as such: it becomes one of 1 to 3, and the event then keeps
    // the time chosen.
    EXPECT_GE(settings.timeOfDay, 1);
    EXPECT_LE(settings.timeOfDay, 3);
    EXPECT_EQ(settings.weather, 1);
    EXPECT_EQ(e.timeOfDay, settings.timeOfDay);
    EXPECT_EQ(career.state.crews[4].liveRespect, 0.0f);
    // The stake of 400 and the bet make 1000 out of 10000, which is 10 percent. The bet counts as
    // 600, without its fraction; 600.9 would give 10.009.
    EXPECT_FLOAT_EQ(meeting.stakePercent, 10.0f);
    meeting.leave();
    // Leaving after the start of a leader race takes 10 from the host crew's respect.
    EXPECT_EQ(career.state.crews[2].respect, 980);
    EXPECT_EQ(e.finished, 1);
}

}  // namespace
