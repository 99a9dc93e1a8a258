/*
 * Checks how a finished career race is scored: crew places, race counters, show-off marks, side
 * bets, pink slips, prize money and respect. meeting() prepares an event with its grid, and
 * finishedIn() turns a list of times into an outcome in grid order. Constructing a RaceResult
 * already places the crews and updates career records; payOut() and payChallenge() then add money,
 * and close() marks the event finished and settles the respect. The tests share one event slot
 * between their meetings, so a new meeting() replaces the event of the one before.
 */
#include "career/race_result.h"
#include "career/respect_rules.h"

#include "tests/support/career_files.h"
#include "tests/support/player_career.h"

#include <gtest/gtest.h>

namespace {

using game::career::Career;
using game::career::DriverFinish;
using game::career::Meeting;
using game::career::RaceOutcome;
using game::career::RaceResult;

class RaceResultTest : public testing_support::PlayerCareerTest {
protected:
    RaceResultTest() : PlayerCareerTest(23) {}

    void SetUp() override {
        // Runs first so that nothing the base class prepares can overwrite the garage and the
        // factors set below.
        PlayerCareerTest::SetUp();
        game::career::CarRecord car;
        car.setId("alpha");
        car.power = 300.0f;
        // Two entries, as many as the largest number of cars the player has on a grid in these
        // tests.
        career.state.garage = {car, car};
        career.garageChanged();
        for (auto& crew : tables.data->crews)
            crew.file.respectFactors.fill(1.0f);
    }

    // A circuit of `cars` cars per crew with the grid given as crews in grid order.
    std::unique_ptr<Meeting> meeting(std::int32_t kind, std::int32_t cars, const std::vector<std::int32_t>& crews) {
        // The slot is wiped on each call, so challenge and pink slip flags must be set on the
        // event after meeting() returns.
        auto& e = career.state.events[2];
        e = {};
        e.listed = 1;
        e.kind = kind;
        e.raceKind = kind;
        e.hostCrew = 3;
        e.district = 3;
        e.carsPerCrew = static_cast<std::uint8_t>(cars);
        e.laps = 3;
        e.prizes = {1000, 500, 250};
        // Crew numbers must lie in 0 to 8. One flag per crew counts a crew with several cars once,
        // so the grid {0, 0, 1, 1} gives a crewCount of 2.
        std::array<bool, 9> seen = {};
        for (std::int32_t crew : crews)
            seen[static_cast<std::size_t>(crew)] = true;
        e.crewCount = static_cast<std::uint8_t>(std::count(seen.begin(), seen.end(), true));
        auto made = std::make_unique<Meeting>(career, 2);
        made->playerDrives = true;
        made->entered = true;
        std::int32_t own = 0;
        // Values in braces are evaluated left to right, so the second field reads own before the
        // third raises it. For {0, 0, 1, 1} the player's cars get 0, 0 and 1, 1, and the rivals'
        // cars get 0, 0.
        for (std::int32_t crew : crews)
            made->grid.push_back({crew, crew == 0 ? own : 0, crew == 0 ? own++ : 0, 1, "x"});
        return made;
    }

    static RaceOutcome finishedIn(const std::vector<float>& times) {
        RaceOutcome outcome;
        for (float time : times) {
            DriverFinish finish;
            // A time of 0 stands for a car that did not finish. The times must follow the order of
            // the grid, because the finishes carry no crew of their own here.
            finish.status = time > 0.0f ? 1 : 0;
            finish.time = time;
            outcome.finishes.push_back(finish);
        }
        return outcome;
    }
};

TEST_F(RaceResultTest, CarsThatDidNotFinishGetTimesFromThreeMinutesRivalsFirst) {
    auto race = meeting(4, 1, {0, 4, 6});
    const RaceResult result(career, *race, finishedIn({0, 0, 0}));
    ASSERT_EQ(result.places.size(), 3u);
    EXPECT_NE(result.places[0].crew, 0);
    EXPECT_NE(result.places[1].crew, 0);
    EXPECT_EQ(result.places[2].crew, 0);
    // Three cars leave at most two steps of 3.2 s after the first, plus less than 2 s on top, so
    // the estimates lie from 180 s to below 188.4 s.
    for (const DriverFinish& finish : result.finishes) {
        EXPECT_GE(finish.time, 180.0f);
        EXPECT_LT(finish.time, 180.0f + 3.2f * 2 + 2.0f);
    }
    EXPECT_FALSE(result.playerUnplaced);
    // The counters have moved although neither payOut() nor close() was called; constructing the
    // result is enough, so building a second one would count the race again.
    EXPECT_EQ(career.state.player.raceCount(), 1);
    EXPECT_EQ(career.state.player.counters[27], 1);  // not won
}

TEST_F(RaceResultTest, ACrewIsPlacedWhenItsLastCarIsCounted) {
    auto race = meeting(4, 2, {0, 0, 1, 1});
    // The player's cars finish at 10 and 13 s, crew 1's at 11 and 12 s. A crew's later car counts,
    // so crew 1 wins with 12 against 13, although the first car home is the player's at grid index
    // 0.
    const RaceResult result(career, *race, finishedIn({10.0f, 13.0f, 11.0f, 12.0f}));
    ASSERT_EQ(result.places.size(), 2u);
    EXPECT_EQ(result.places[0].crew, 1);
    EXPECT_FLOAT_EQ(result.places[0].time, 12.0f);
    EXPECT_EQ(result.places[1].crew, 0);
    EXPECT_EQ(result.firstFinisher, 0);
    EXPECT_EQ(result.playerPlace(), 1);
    EXPECT_EQ(career.state.garage[0].statistics[7], 1);
    EXPECT_EQ(career.state.garage[0].statistics[2], 1);
    EXPECT_EQ(career.state.garage[0].statistics[6], 0);
}

TEST_F(RaceResultTest, ShowOffMarksDoubleAndTheUnlockTestUsesTheDoubledMark) {
    tables.data->unlocks = {{0, 1, 2}, {0, 2, 2}};
    // Crew 3 hosts the meeting, so its mark is the one that moves. Points equal to the mark are
    // enough to double it, from 1000 to 2000, while crew 4's mark stays.
    career.state.crews[3].showOffMark = 1000.0f;
    career.state.crews[4].showOffMark = 200000.0f;
    auto race = meeting(2, 1, {0});
    RaceOutcome outcome = finishedIn({50.0f});
    outcome.showOffPoints = 1000.0f;
    const RaceResult result(career, *race, outcome);
    EXPECT_EQ(career.state.crews[3].showOffMark, 2000.0f);
    EXPECT_EQ(career.state.crews[4].showOffMark, 200000.0f);
    EXPECT_TRUE(career.awards.empty());  // 1000 is not above the doubled mark
    EXPECT_EQ(career.state.garage[0].statistics[4], 1);

    // Doubling stops at 250000; without that limit 200000 would become 400000.
    career.state.crews[3].showOffMark = 200000.0f;
    outcome.showOffPoints = 200000.0f;
    auto again = meeting(2, 1, {0});
    const RaceResult doubled(career, *again, outcome);
    EXPECT_EQ(career.state.crews[3].showOffMark, 250000.0f);
}

TEST_F(RaceResultTest, SideBetsStakesAndChallengePay) {
    // A show-off estimates no times: the player's car that did not finish stays unplaced.
    auto race = meeting(2, 1, {0, 4});
    // Neither the player nor the rival gets a place in this race, and the bet then counts as lost.
    race->bet.placed = true;
    race->bet.rivalCrew = 5;  // not in the race either
    race->bet.stake = 1000.0f;
    career.state.crews[5].stake = 3000.0f;
    RaceOutcome outcome = finishedIn({0, 20.0f});
    const RaceResult lost(career, *race, outcome);
    EXPECT_FALSE(lost.sideBetWon);
    EXPECT_EQ(career.state.crews[5].betLost, 1);
    // Winning the bet raises the crew's stake by a fifth, from 3000 to 3600.
    EXPECT_FLOAT_EQ(career.state.crews[5].stake, 3600.0f);

    // A watched meeting: 8/13 on a stake of 1300 pays exactly 2100.
    auto watched = meeting(4, 1, {4, 6});
    watched->playerDrives = false;
    watched->entered = false;
    watched->watching = true;
    // The odds give the profit on the stake: 1300 x 8 / 13 = 800. The stake of 1300 comes back
    // with it, 2100 in all.
    watched->odds[4] = {8, 13};
    watched->stakes[4] = 1300;
    // Starting from zero makes the final balance show this payment alone.
    career.state.player.money = 0;
    RaceResult paid(career, *watched, finishedIn({10.0f, 20.0f}));
    EXPECT_EQ(paid.payOut(), 2100);
    EXPECT_EQ(career.state.player.money, 2100);
    EXPECT_EQ(career.meetingStakeWon, 2100);
    EXPECT_EQ(career.state.player.betWinnings, 0);  // watched without driving

    auto challenge = meeting(0, 1, {0});
    auto& e = career.state.events[2];
    e.challenge = 1;
    e.challengeIndex = 1;
    tables.data->crews[3].challenges[1].reward = 700;
    RaceOutcome passed = finishedIn({30.0f});
    passed.challengePassed = true;
    RaceResult challenged(career, *challenge, passed);
    EXPECT_EQ(challenged.payChallenge(), 700);
    // The reward is paid once. A second call returns 0, and the car's winnings below stay at 700.
    EXPECT_EQ(challenged.payChallenge(), 0);
    EXPECT_EQ(career.state.crews[3].challengesWon[1], 1);
    EXPECT_EQ(career.state.garage[0].won, 700.0f);
}

TEST_F(RaceResultTest, AChallengeNotPassedPaysNothingAndIsNoWin) {
    tables.data->crews[3].challenges[0] = {0, 90, "", 700, 0};  // a timed lap of 90 s
    tables.data->unlocks.assign(40, {0, 1, 1});  // a ladder of part steps for every model
    struct Case {
        const char* what;
        std::uint8_t status;  // of the player's lone car
        bool notFailed;       // the race did not end through the challenge's failure
        bool passed;
    };
    for (const Case& c : {Case{"finished in time", 1, true, true}, Case{"quit", 0, true, false},
                          Case{"finished, failed", 1, false, false}}) {
        SCOPED_TRACE(c.what);
        // The cases share one career, so the records that would carry the first case's pass into
        // the next are cleared. The other records are compared with values taken before the result
        // is built.
        career.state.crews[3].challengesWon = {};
        career.state.player.unlockSteps = {};
        career.state.player.partLevels = {};
        auto challenge = meeting(0, 1, {0});
        auto& e = career.state.events[2];
        e.challenge = 1;
        e.challengeIndex = 0;
        // This has to be a copy: the constructor changes the career's player state, and a
        // reference would show the new values on both sides of the checks.
        const game::career::PlayerState before = career.state.player;
        const std::uint16_t carWins = career.state.garage[0].statistics[game::career::kWins];
        const std::int32_t mateWins = career.state.mates[0].wins;
        const std::int32_t meetingWins = career.meetingWins;
        const std::int32_t hostWins = career.state.crews[3].hostWins;
        RaceOutcome outcome = finishedIn({30.0f});
        // A pass needs a car that finished and a challenge that was not failed. The quit case has
        // status 0 with the flag still true, the failed case status 1 with the flag false; both
        // must come out as not passed.
        outcome.finishes[0].status = c.status;
        outcome.challengePassed = c.notFailed;
        RaceResult result(career, *challenge, outcome);
        EXPECT_EQ(result.challengePassed, c.passed);
        EXPECT_EQ(result.playerPlace(), 0) << "alone on the grid, placed first either way";
        EXPECT_EQ(result.payChallenge(), c.passed ? 700 : 0);
        EXPECT_EQ(career.state.crews[3].challengesWon[0], c.passed ? 1 : 0);
        const game::career::PlayerState& after = career.state.player;
        EXPECT_EQ(after.counters[0], before.counters[0] + 1) << "raced either way";
        // Wins by kind start at index 1 and wins by district at index 8. A timed lap is kind 0 and
        // counts at 1, and district 3 counts at 11.
        EXPECT_EQ(after.counters[1], before.counters[1] + (c.passed ? 1 : 0)) << "timed laps won";
        EXPECT_EQ(after.counters[8 + 3], before.counters[8 + 3] + (c.passed ? 1 : 0)) << "won in the district";
        EXPECT_EQ(after.counters[27], before.counters[27] + (c.passed ? 0 : 1)) << "races not won";
        // A win raises ease by 0.04 but never above 0; without a pass it stays where it was.
        EXPECT_FLOAT_EQ(after.ease, c.passed ? std::min(before.ease + 0.04f, 0.0f) : before.ease);
        EXPECT_EQ(career.state.garage[0].statistics[game::career::kWins], carWins + (c.passed ? 1 : 0));
        EXPECT_EQ(career.state.mates[0].wins, mateWins + (c.passed ? 1 : 0));
        EXPECT_EQ(career.meetingWins, meetingWins + (c.passed ? 1 : 0));
        EXPECT_EQ(career.state.crews[3].hostWins, hostWins + (c.passed ? 1 : 0));
        EXPECT_EQ(after.unlockSteps[1] > before.unlockSteps[1], c.passed) << "unlock steps for the car's model";
    }
}

// Series points decide first, then the lower series time, then the earlier place on the grid; the
// last heat's own times do not. In the first case the player has the best heat time, 60 s, but his
// 8 points put him behind 14 and 10.
TEST_F(RaceResultTest, ASprintIsPlacedByItsSeries) {
    struct Car {
        float heatTime;  // 0: still on the road when the last heat was left
        std::int32_t points;
        float seriesTime;
    };
    struct Case {
        const char* what;
        bool pinkSlip;
        std::vector<Car> cars;  // the player's car, then crew 4's, then crew 6's
        std::vector<std::int32_t> order;
    };
    const Case cases[] = {
        {"the last heat won on time, the series trailed on points", false,
         {{60.0f, 8, 185.0f}, {61.0f, 14, 180.0f}, {62.0f, 10, 190.0f}},
         {4, 6, 0}},
        {"second in the last heat of a pink slip, first in the series", true,
         {{61.0f, 16, 181.0f}, {60.0f, 12, 180.0f}, {62.0f, 8, 190.0f}},
         {0, 4, 6}},
        {"a tie on points placed by the series time", false,
         {{62.0f, 12, 181.0f}, {60.0f, 12, 182.0f}, {61.0f, 12, 180.0f}},
         {6, 0, 4}},
        // Crew 4 won the first two heats and was second on the road when the player, who won
        // the last, left its results at once: its points for the place it held there lead.
        {"the last heat won and left at once, the series leader still on the road", false,
         {{60.0f, 10, 190.0f}, {0.0f, 16, 185.0f}, {0.0f, 10, 200.0f}},
         {4, 0, 6}},
        {"the same in a pink slip: the series and the car are lost", true,
         {{60.0f, 10, 190.0f}, {0.0f, 16, 185.0f}, {0.0f, 10, 200.0f}},
         {4, 0, 6}},
        {"the series leader leaves the last heat at once and wins", true,
         {{60.0f, 18, 180.0f}, {0.0f, 12, 185.0f}, {0.0f, 8, 190.0f}},
         {0, 4, 6}},
        // Equal points and equal time: the car first on the grid leads, as on the results page,
        // whatever the last heat's order.
        {"a full tie placed as the results page shows it", false,
         {{61.0f, 12, 181.0f}, {60.0f, 12, 181.0f}, {62.0f, 10, 190.0f}},
         {0, 4, 6}},
        // A tie on points over the series with the last heat won by the player: the same series
        // totals whether its results were left at once (the rivals on the road carry the finish
        // their pace predicts) or waited for.
        {"a tie on points, the last heat left at once with both rivals on the road", true,
         {{60.0f, 12, 186.0f}, {0.0f, 12, 200.0f}, {0.0f, 12, 204.0f}},
         {0, 4, 6}},
        {"the same heat waited for", true,
         {{60.0f, 12, 186.0f}, {75.0f, 12, 200.0f}, {80.0f, 12, 204.0f}},
         {0, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto race = meeting(5, 1, {0, 4, 6});
        race->bet.placed = c.pinkSlip;
        race->bet.pinkSlip = c.pinkSlip;
        race->bet.rivalCrew = 4;
        // The pink slip is marked both on the bet and on the event, and the two are kept in step
        // here.
        career.state.events[2].pinkSlip = c.pinkSlip ? 1 : 0;
        RaceOutcome outcome;
        for (const Car& car : c.cars) {
            DriverFinish finish;
            // A car still on the road gets status 0 but keeps its series points and time, and
            // these are what place it.
            finish.status = car.heatTime > 0.0f ? 1 : 0;
            finish.time = car.heatTime;
            finish.seriesPoints = car.points;
            finish.seriesTime = car.seriesTime;
            outcome.finishes.push_back(finish);
        }
        RaceResult result(career, *race, outcome);
        ASSERT_EQ(result.places.size(), c.order.size());
        for (std::size_t k = 0; k < c.order.size(); ++k) {
            EXPECT_EQ(result.places[k].crew, c.order[k]) << "place " << k + 1;
            // Maps a crew back to its row in cars, which follows the grid order 0, 4, 6.
            const std::size_t car = c.order[k] == 0 ? 0 : c.order[k] == 4 ? 1 : 2;
            // Cars without a finish are held to their given series time too, so no estimated time
            // from three minutes up may replace it.
            EXPECT_FLOAT_EQ(result.places[k].time, c.cars[car].seriesTime) << "placed on the series time";
        }
        const bool first = c.order.front() == 0;
        // The prizes are those set by meeting(): 1000, 500 and 250 for the first three crews. A
        // pink slip leaves these sums unchanged.
        EXPECT_EQ(result.payOut(), first ? 1000 : c.order[1] == 0 ? 500 : 250);
        if (c.pinkSlip) {
            // The bet compares the player with crew 4, not with the whole field. A prize of 1 is
            // the grid index of crew 4's car, and -1 means no car is won.
            const bool beaten = std::find(c.order.begin(), c.order.end(), 0) < std::find(c.order.begin(), c.order.end(), 4);
            EXPECT_EQ(result.sideBetWon, beaten) << "the series winner keeps his car and wins the rival's";
            EXPECT_EQ(result.pinkSlipPrize, beaten ? 1 : -1);
        }
    }
}

TEST_F(RaceResultTest, AWonPinkSlipNamesTheRivalLeadsCarAsThePrize) {
    struct Case {
        bool pinkSlip;
        std::vector<float> times;  // the player's car, then the rival crew's two cars
        std::int32_t prize;
    };
    // The prize is -1 both when the race is lost and when it is won without a pink slip.
    for (const Case& c : {Case{true, {10.0f, 20.0f, 30.0f}, 2}, Case{true, {30.0f, 10.0f, 20.0f}, -1},
                          Case{false, {10.0f, 20.0f, 30.0f}, -1}}) {
        auto race = meeting(4, 1, {0, 6, 6});
        // meeting() gives both rival cars slot 0, so raising the first to 1 leaves the car at grid
        // index 2 as the lead. The expected prize is therefore 2, although the car at index 1
        // finished sooner, at 20 s against 30.
        race->grid[1].slot = 1;  // the rival's lead driver starts behind its second
        race->bet.placed = true;
        race->bet.rivalCrew = 6;
        race->bet.pinkSlip = c.pinkSlip;
        const RaceResult result(career, *race, finishedIn(c.times));
        EXPECT_EQ(result.pinkSlipPrize, c.prize) << "pink slip " << c.pinkSlip << ", first time " << c.times[0];
    }
}

TEST_F(RaceResultTest, TheIntroductionClosesWithoutRespectOrAwards) {
    career.state.player.intro = 1;
    career.state.crews[3].respect = 100;
    auto race = meeting(4, 1, {0, 3});
    RaceResult result(career, *race, finishedIn({10.0f, 20.0f}));
    // The introduction still pays its prize money; what it leaves out is respect and awards.
    EXPECT_EQ(result.payOut(), 1000);
    result.close();
    EXPECT_EQ(career.state.events[2].finished, 1);
    EXPECT_TRUE(career.awards.empty());
    EXPECT_TRUE(career.notes.empty());
    EXPECT_EQ(career.pendingRespect[3], 0);  // nothing applied
    EXPECT_EQ(career.state.crews[3].respect, 100);

    career.state.player.intro = 0;
    auto raced = meeting(4, 1, {0, 3});
    RaceResult won(career, *raced, finishedIn({10.0f, 20.0f}));
    won.close();
    // The same grid and times outside the introduction do book respect, so the zero above comes
    // from the intro flag and not from the race.
    EXPECT_GT(career.pendingRespect[3], 100);
    EXPECT_EQ(career.state.player.counters[1 + 4], 2);  // circuits won, the introduction's too
    EXPECT_FLOAT_EQ(career.state.player.ease, -0.32f);
}

// The introduction's circuit and side-bet respect is dropped at its close, not booked at the
// next race as that race's.
TEST_F(RaceResultTest, TheIntroductionLeavesNoRespectForTheNextRace) {
    career.state.player.intro = 1;
    auto intro = meeting(4, 1, {0, 3});
    intro->bet.placed = true;
    intro->bet.rivalCrew = 3;
    // A percentage staked against a beaten rival gives the result side-bet respect of its own,
    // beside the circuit's.
    intro->stakePercent = 10.0f;
    RaceResult won(career, *intro, finishedIn({10.0f, 20.0f}));
    ASSERT_TRUE(won.sideBetWon);
    // Paid out before meetingStakeWon is set by hand, so that the pay-out cannot disturb the value
    // that close() is to find.
    won.payOut();
    // Stake winnings above the stake losses: the close gathers side-bet respect for every crew,
    // which the introduction's close must drop.
    career.meetingStakeWon = 2000;
    won.close();
    // Pending respect is kept per crew and category, so the whole table is checked; anything left
    // in it could be booked at the next close().
    for (std::size_t c = 0; c < career.state.crews.size(); ++c)
        for (std::size_t k = 0; k < career.state.crews[c].pending.size(); ++k)
            EXPECT_EQ(career.state.crews[c].pending[k], 0.0f) << "crew " << c << ", category " << k;

    // The next race, a crew challenge quit at once, earns nothing: no respect page follows it.
    // (The player's cars were counted before, so their best car and collection earn nothing new.)
    career.state.player.intro = 0;
    // Cleared so that the 2000 set for the introduction does not earn side-bet respect at this
    // close.
    career.meetingStakeWon = 0;
    career.state.crews[5].bestCarMark = game::career::respect::bestCar(career).weighted;
    career.state.crews[6].collectionMark = static_cast<float>(game::career::respect::collection(career).value);
    tables.data->crews[3].challenges[0] = {0, 90, "", 700, 0};
    auto challenge = meeting(0, 1, {0});
    career.state.events[2].challenge = 1;
    career.state.events[2].challengeIndex = 0;
    RaceOutcome quit = finishedIn({0.0f});
    // The race did not end through a failed challenge, so the flag is true; the status of 0 from
    // the zero time is what keeps it from counting as passed.
    quit.challengePassed = true;
    RaceResult result(career, *challenge, quit);
    result.close();
    // Kinds 0 and 1 are respect gained and lost. Notes of kind 2 and up may still appear and are
    // let through.
    for (const game::career::RespectNote& note : career.notes)
        EXPECT_GE(note.kind, 2) << "respect " << (note.kind == 0 ? "gained" : "lost") << " by crew " << note.crew
                                << " in category " << note.which << ": " << note.amount;
}

}  // namespace
