/*
 * Tests the arcade rules: how races are grouped into series, which wins open what, and which cars
 * and routes that makes available. arcadeRaces builds numbered races, ArcadeProgress is made from
 * them and changes as won is called, and ArcadeUnlocks takes its sets from the progress and, when
 * given, a save. Both write themselves to an ArcadeSave with store. Series and positions count
 * from 0 in the calls while race numbers start at 1, so race 6 is series 1, position 0.
 */
#include "menus/arcade_progress.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace {

using game::ArcadeProgress;
using game::ArcadeUnlocks;

// Races numbered from 1, each on its own route ("route<n>") with the player in "car<n>".
assets::ArcadeRaces arcadeRaces(int count, const std::vector<int>& extreme = {}, const std::vector<int>& dev = {}) {
    assets::ArcadeRaces races;
    for (int n = 1; n <= count; ++n) {
        assets::ArcadeRace race;
        race.number = n;
        race.type = "Circuit";
        race.location = "Route" + std::to_string(n);
        // The player's entry is the one numbered 0, here second, so taking the first car would
        // yield the rival.
        race.cars = {{3, "rival", 0}, {0, "car" + std::to_string(n), 0}};
        race.extremeNitro = std::find(extreme.begin(), extreme.end(), n) != extreme.end();
        race.isDevChallenge = std::find(dev.begin(), dev.end(), n) != dev.end();
        races.races.push_back(race);
    }
    return races;
}

// Asks for five positions whatever the series holds, so a short series also reports on positions
// without a race.
std::vector<bool> lockedRaces(const ArcadeProgress& progress, int series) {
    std::vector<bool> locked;
    for (int r = 0; r < 5; ++r)
        locked.push_back(progress.locked(series, r));
    return locked;
}

TEST(ArcadeProgress, RacesFormSeriesOfFiveWithTheFirstFourOpen) {
    const auto races = arcadeRaces(12);
    const ArcadeProgress progress(races);
    ASSERT_EQ(progress.series.size(), 3u);
    EXPECT_EQ(progress.series[2].races.size(), 2u);
    EXPECT_EQ(lockedRaces(progress, 0), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(lockedRaces(progress, 1), std::vector<bool>(5, true));
    EXPECT_EQ(lockedRaces(progress, 2), std::vector<bool>(5, true));
    // Positions outside the list answer as locked, not completed or null rather than failing.
    EXPECT_TRUE(progress.locked(7, 0));
    EXPECT_FALSE(progress.completed(-1, 0));
    EXPECT_EQ(progress.race(0, 5), nullptr);

    // Race 1 is extreme in series 0, race 6 a challenge in series 1, and race 11 is both in series
    // 2.
    const auto special = arcadeRaces(15, {1, 11}, {6, 11});
    const ArcadeProgress kinds(special);
    EXPECT_EQ(kinds.kind(0), 2);  // an extreme first race makes the series extreme
    EXPECT_EQ(kinds.kind(1), 1);
    EXPECT_EQ(kinds.kind(2), 2);  // extreme wins over a challenge
    EXPECT_FALSE(kinds.shown(1));
}

TEST(ArcadeProgress, WinsOpenTheFinalTheNextSeriesAndTheChallengesOnce) {
    // Series 2 holds races 11 to 14 and is a challenge series because of race 11.
    const auto races = arcadeRaces(14, {}, {11});
    ArcadeProgress progress(races);
    struct Step {
        int series;
        int race;
        ArcadeProgress::News news;
    };
    // Wins are counted by distinct races, in any order: position 0 is the third one in series 0
    // and opens series 1, position 2 is the fourth and opens the final. In series 1 the third win
    // opens nothing, as a challenge series follows, and winning its final opens the challenges
    // instead. Series 9 does not exist and yields no news.
    const Step steps[] = {
        {0, 3, {}},
        {0, 1, {}},
        {0, 1, {}},  // again: nothing new
        {0, 0, {.nextOpened = true}},
        {0, 2, {.finalOpened = true}},
        {0, 4, {.finalWon = true}},
        {0, 4, {}},
        {1, 0, {}}, {1, 1, {}}, {1, 2, {}}, {1, 3, {.finalOpened = true}},
        {1, 4, {.finalWon = true, .challengesOpened = true}},
        {2, 0, {}},  // the challenge series, opened with them
        {9, 0, {}},
    };
    for (const Step& step : steps) {
        const auto news = progress.won(step.series, step.race);
        EXPECT_EQ(news.finalWon, step.news.finalWon) << step.series << "/" << step.race;
        EXPECT_EQ(news.finalOpened, step.news.finalOpened) << step.series << "/" << step.race;
        EXPECT_EQ(news.nextOpened, step.news.nextOpened) << step.series << "/" << step.race;
        EXPECT_EQ(news.challengesOpened, step.news.challengesOpened) << step.series << "/" << step.race;
    }
    EXPECT_TRUE(progress.challengeOpen);
    EXPECT_TRUE(progress.shown(2));
    EXPECT_EQ(progress.completedCount(0), 5);
    EXPECT_EQ(progress.firstToPlay(2), 1);
}

TEST(ArcadeProgress, NothingOpensPastAChallengeSeriesOrInAShortOne) {
    // Race 6 makes the following series a challenge, so three wins in series 0 do not open it.
    const auto races = arcadeRaces(9, {}, {6});
    ArcadeProgress progress(races);
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(progress.won(0, r).nextOpened);
    EXPECT_TRUE(progress.locked(1, 0));

    const auto four = arcadeRaces(4);
    ArcadeProgress short_(four);
    for (int r = 0; r < 4; ++r)
        EXPECT_FALSE(short_.won(0, r).finalOpened);
}

TEST(ArcadeProgress, ResultsArePassedByTheRacesType) {
    struct Case {
        const char* type;
        float challenge;
        ArcadeProgress::Result result;
        bool passed;
    };
    // A show-off score must pass the target by a whole point: 5000.9 counts as 5000, which only
    // equals it. A sprint goes by the series place alone, even unfinished, while a p2p race
    // without a finish fails despite first place. A type such as cruise, which has no rule, is not
    // passed even by a win.
    const Case cases[] = {
        {"showoff", 5000.0f, {.score = 5000.9f}, false},
        {"ShowOff", 5000.0f, {.score = 5001.0f}, true},
        {"sprint", 0.0f, {.finished = false, .seriesPlace = 1}, true},
        {"sprint", 0.0f, {.finished = true, .place = 1, .seriesPlace = 2}, false},
        {"Circuit", 0.0f, {.finished = true, .place = 1}, true},
        {"p2p", 0.0f, {.finished = false, .place = 1}, false},
        {"TimedLap", 0.0f, {.finished = true, .challengeFailed = true}, false},
        {"speed", 0.0f, {.finished = true}, true},
        {"cruise", 0.0f, {.finished = true, .place = 1}, false},
    };
    for (const Case& c : cases) {
        assets::ArcadeRace race;
        race.type = c.type;
        race.challenge = c.challenge;
        EXPECT_EQ(ArcadeProgress::passed(race, c.result), c.passed) << c.type;
    }
}

TEST(ArcadeProgress, StoreAndLoadGiveBackTheSameProgress) {
    const auto races = arcadeRaces(12);
    ArcadeProgress progress(races);
    progress.won(0, 0);
    progress.openExtreme();
    assets::ArcadeSave save;
    // Five rows go in and store leaves three, one for each series of the progress.
    save.series.resize(5);
    progress.store(save);
    ASSERT_EQ(save.series.size(), 3u);
    EXPECT_TRUE(save.series[2][4].locked);  // a slot without a race

    ArcadeProgress again(races);
    // The save passes through its written bytes too, so the file form has to keep what is compared
    // below.
    ASSERT_TRUE(again.load(assets::parseArcadeSave(assets::writeArcadeSave(save))));
    EXPECT_TRUE(again.completed(0, 0));
    EXPECT_TRUE(again.extremeOpen);
    EXPECT_EQ(lockedRaces(again, 0), lockedRaces(progress, 0));

    const auto more = arcadeRaces(16);
    ArcadeProgress other(more);
    // Sixteen races make four series, and a save with three is refused without touching the
    // progress.
    EXPECT_FALSE(other.load(save));
    EXPECT_FALSE(other.completed(0, 0));
}

TEST(ArcadeUnlocks, ProgressAndTheSaveOpenCarsAndRoutes) {
    auto races = arcadeRaces(10);
    races.unlocks = {{1, {"Extra One"}, {"Bonus One"}}, {2, {"Extra Two"}, {}}};
    ArcadeProgress progress(races);
    const ArcadeUnlocks fresh(progress, races);
    // Names are kept in lower case. The first series is open from the start and brings its first
    // route list; its second, with Bonus One, is not there yet and appears after the five wins
    // below.
    EXPECT_EQ(fresh.routes, (std::set<std::string>{"route1", "route2", "route3", "route4", "extra one"}));
    EXPECT_EQ(fresh.cars, (std::set<std::string>{"car1", "car2", "car3", "car4"}));
    EXPECT_TRUE(fresh.carUnlocked("CAR1"));

    for (int r = 0; r < 5; ++r)
        progress.won(0, r);
    const ArcadeUnlocks later(progress, races);
    EXPECT_TRUE(later.routeUnlocked("Route5"));
    EXPECT_TRUE(later.routeUnlocked("bonus one"));
    EXPECT_TRUE(later.carUnlocked("car5"));
    EXPECT_TRUE(later.routeUnlocked("extra two"));

    // The index in these lists is the number used in the save, and an empty name marks a number
    // without a car or route.
    const std::vector<std::string> carTable = {"", "CAR1", "", "Old Car"};
    const std::vector<std::string> routeList = {"", "Route1", "Route9"};
    assets::ArcadeSave save;
    save.lockedCars = std::vector<bool>(60, true);
    save.lockedCars[3] = false;  // open in the save already
    save.lockedRoutes = std::vector<bool>(20, false);
    const ArcadeUnlocks withSave(ArcadeProgress(races), races, save, carTable, routeList);
    EXPECT_TRUE(withSave.carUnlocked("old car"));
    EXPECT_TRUE(withSave.routeUnlocked("route9"));

    withSave.store(save, carTable, routeList);
    // store brings both lists to fixed lengths: 60 car flags shrink to 53 and 20 route flags grow
    // to 109.
    ASSERT_EQ(save.lockedCars.size(), 53u);
    ASSERT_EQ(save.lockedRoutes.size(), 109u);
    EXPECT_FALSE(save.lockedCars[1]);
    // Number 2 has no name, so its flag stays as it was.
    EXPECT_TRUE(save.lockedCars[2]);
    EXPECT_FALSE(save.lockedRoutes[19]);  // open stays open
    EXPECT_TRUE(save.lockedRoutes[20]);   // grown flags are locked
}

// The save keeps unlocks by number: each open car or route the lists do not number is logged by
// its list's file when the unlocks are stored, and the numbered ones are not.
TEST(ArcadeUnlocks, AnUnlockTheListsDoNotNumberIsLoggedByItsFile) {
    const auto races = arcadeRaces(10);
    const ArcadeUnlocks fresh(ArcadeProgress(races), races);
    assets::ArcadeSave save;
    testing_support::LogCapture log;
    // car2 stands at index 0, which does not count as a number, so it is logged along with car3
    // and car4, which are not in the list at all.
    fresh.store(save, {"car2", "CAR1"}, {"", "Route1", "route2"});
    for (const std::string line : {"config/car-table.toml: no number for the car \"car2\"",
                                    "config/car-table.toml: no number for the car \"car3\"",
                                    "config/car-table.toml: no number for the car \"car4\"",
                                    "config/record-routes.toml: no number for the route \"route3\"",
                                    "config/record-routes.toml: no number for the route \"route4\""})
        EXPECT_EQ(log.count(line + ": its arcade unlock is not saved", 3), 1) << line;
    // Three cars and two routes; car1, route1 and route2 are numbered, matched without regard to
    // case.
    EXPECT_EQ(log.count("no number for", 3), 5);
    ASSERT_EQ(save.lockedCars.size(), 53u);
    EXPECT_FALSE(save.lockedCars[1]);
}

}  // namespace
