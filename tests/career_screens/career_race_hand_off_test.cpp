// The race a meeting builds run for real: a track session over the race game's small track on
// the recording device, every car under autopilot to the player's finish, and its outcome
// (finishes, contacts, race time, challenge flag, show-off score) and standings handed back to
// the career screens as the shell hands them after a race.
#include <gtest/gtest.h>

#include <optional>

#include "career/career_state.h"
#include "career/respect_rules.h"
#include "career_screens/career_race_hand_off.h"
#include "gamedata/languages.h"
#include "session/arcade_race_config.h"
#include "session/track_session.h"
#include "tests/career_screens/race_day_fixture.h"
#include "tests/support/recording_device.h"
#include "tests/support/session_game.h"
#include "tests/support/test_window.h"

namespace {

// The career's model 1 is the race game's car, and the event's route 1 its loop. The race game
// lives in a folder of its own beside the career's: the career screens read nothing of it, the
// session nothing of the career's windows.
class CareerRaceHandOffTest : public career_testing::RaceDayTest {
protected:
    void SetUp() override {
        RaceDayTest::SetUp();
        assets::setLanguage(assets::englishLanguage());
        tables.data->cars[1].name = testing_support::kRaceGameCar;
        dir.write("program/config/record-routes.toml", std::string("1 = 'loop2'\n"));
        event().route = 1;
        event().laps = 1;
        event().crewCount = 2;
        event().prizes = {3000, 1000, 500};
        layout("careermeeting", testing_support::meetingLayout().elements);
        settings.gameFolder = game.write(dir).string();
        raceFolder = testing_support::writeSessionGame(raceDir);
    }

    // The session's set-up of a built race as the shell makes it, every car under autopilot.
    bool configure(const game::career::CareerRace& race, const tarnvale::CareerEventScreens& screens,
                   play::TrackSession::Config& config) {
        if (!play::arcadeRaceConfig(raceFolder, race.spec, 0, config))
            return false;
        tarnvale::careerRaceConfig(race, &screens, config);
        config.autopilot = true;
        config.playOpening = false;
        config.withSound = false;
        config.settingsFolder = (raceDir.path() / "user").string();
        config.screenSettings.gameFolder = raceFolder;
        config.screenSettings.width = 320;
        config.screenSettings.height = 180;
        return true;
    }

    // Enters the meeting as its one driver in garage car 0, with the host crew's leader in its
    // pool car beside the player when asked, and builds its race.
    void enterAndBuild(tarnvale::CareerEventScreens& screens, bool withLeader) {
        screens.begin(*career, kEventSlot);
        screens.enter();
        ASSERT_TRUE(screens.meeting->chooseCars({0}));
        screens.meeting->buildGrid();
        if (withLeader)
            screens.meeting->grid.push_back({2, 0, 1, 1, "Driver 2"});
        screens.buildRace();
        ASSERT_TRUE(screens.race);
    }

    void frame(play::TrackSession& session) {
        platform::InputState input;
        window.pollEvents(input);
        session.update(1.0f / 60);
    }

    testing_support::TempDir raceDir;
    std::string raceFolder;
    testing_support::RecordingDevice gpu;
    testing_support::TestWindow window;
};

TEST_F(CareerRaceHandOffTest, BuiltRaceRunsUnderAutopilotAndItsResultIsJudgedAndPaid) {
    tarnvale::CareerEventScreens screens(gpu, settings.gameFolder, lines, false);
    screens.begin(*career, kEventSlot);
    const int money = career->state.player.money;
    screens.enter();  // one driver: no driver page, the player drives
    ASSERT_TRUE(screens.meeting->chooseCars({0}));
    screens.meeting->buildGrid();
    ASSERT_EQ(screens.meeting->grid.size(), 1u);
    // The host crew's leader in its pool car beside the player.
    screens.meeting->grid.push_back({2, 0, 1, 1, "Driver 2"});
    screens.buildRace();
    ASSERT_TRUE(screens.race);
    const game::career::CareerRace& race = *screens.race;
    ASSERT_EQ(race.entries.size(), 2u);
    EXPECT_EQ(race.spec.location, "loop2");

    play::TrackSession::Config config;
    ASSERT_TRUE(configure(race, screens, config));
    EXPECT_TRUE(config.career);
    EXPECT_EQ(config.respect, screens.respect);
    play::TrackSession session(gpu, window, config);
    for (int i = 0; i < 20000 && session.outcomes.empty(); ++i)
        frame(session);
    ASSERT_FALSE(session.outcomes.empty()) << "the player's car finished";
    const std::vector<game::career::DriverFinish> finishes = tarnvale::careerFinishes(session.carFinishes());
    ASSERT_EQ(finishes.size(), 2u);
    const int player = session.driver->session.playerIndex();
    ASSERT_GE(player, 0);
    EXPECT_EQ(finishes[static_cast<std::size_t>(player)].status, 1);
    EXPECT_GT(finishes[static_cast<std::size_t>(player)].time, 0.0f);

    screens.paid = true;  // left from an earlier result: a new one pays again
    tarnvale::careerRaceEnded(screens, session);
    EXPECT_FALSE(screens.race);
    EXPECT_FALSE(screens.paid);
    ASSERT_TRUE(screens.result);
    // Each crew's place carries the time its car finished in.
    ASSERT_EQ(screens.result->places.size(), 2u);
    const int place = screens.result->playerPlace();
    ASSERT_GE(place, 0);
    ASSERT_LT(place, 2);
    EXPECT_EQ(place + 1, session.outcomes.front().place);
    EXPECT_FLOAT_EQ(screens.result->places[static_cast<std::size_t>(place)].time,
                    finishes[static_cast<std::size_t>(player)].time);

    // The results page pays the prize of the player's place once; closing it ends the event.
    auto page = open("careermeeting");
    screens.openResults(*page);
    EXPECT_EQ(career->state.player.money, money + event().prizes[static_cast<std::size_t>(place)]);
    screens.openResults(*page);
    EXPECT_EQ(career->state.player.money, money + event().prizes[static_cast<std::size_t>(place)]);
    screens.closeResults();
    EXPECT_FALSE(screens.result);
    EXPECT_NE(event().finished, 0);

    // The career saved through the profile store reads back equal.
    ASSERT_TRUE(store->create({"Ann", "Night Owls", 3, 0}, {}));
    const std::vector<unsigned char> saved = game::career::writeCareerSave(career->state);
    ASSERT_TRUE(store->writeCareer("Ann", saved));
    const std::optional<std::vector<unsigned char>> read = store->readCareer("Ann");
    ASSERT_TRUE(read);
    EXPECT_EQ(game::career::writeCareerSave(game::career::readCareerSave(*read)), saved);
}

TEST_F(CareerRaceHandOffTest, AChallengeIsPaidOnlyWhenThePlayerReachedItsTarget) {
    struct Case {
        const char* what;
        std::int32_t kind;  // 0 timed lap, 1 perfect lap, 2 speed, 3 show-off
        bool finished;
        bool failed;  // the race ended through the challenge's failure
        float score;
        bool passed;
    };
    const Case cases[] = {
        {"a timed lap finished in time", 0, true, false, 0.0f, true},
        {"a timed lap quit", 0, false, false, 0.0f, false},
        {"a speed run quit", 2, false, false, 0.0f, false},
        {"a perfect lap finished but failed", 1, true, true, 0.0f, false},
        {"a show-off at 5000.9 against 5000", 3, false, false, 5000.9f, false},
        {"a show-off at 5001", 3, false, false, 5001.0f, true},
    };
    auto page = open("careermeeting");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        career->state.crews[2].challengesWon = {};
        tables.data->crews[2].challenges[1] = {c.kind, 5000, "", 1000, 0};
        event().finished = 0;
        event().challenge = 1;
        event().challengeIndex = 1;
        event().kind = event().raceKind = 0;
        event().crewCount = 1;
        event().prizes = {1000, 0, 0};
        tarnvale::CareerEventScreens screens(gpu, settings.gameFolder, lines, false);
        ASSERT_NO_FATAL_FAILURE(enterAndBuild(screens, false));
        ASSERT_EQ(screens.race->entries.size(), 1u);

        play::TrackSession::LiveResult live;
        live.finishes.resize(1);
        live.finishes[0].finished = c.finished;
        live.finishes[0].finishTime = c.finished ? 80.0f : 0.0f;
        live.player.finished = c.finished;
        live.player.place = c.finished ? 1 : 0;
        live.player.challengeFailed = c.failed;
        live.player.showOffScore = c.score;
        live.clock = 80.0f;
        const int money = career->state.player.money;
        screens.raceEnded(tarnvale::careerOutcome(live), {}, 0.0f);
        ASSERT_TRUE(screens.result);
        screens.openResults(*page);
        screens.openResults(*page);
        EXPECT_EQ(career->state.player.money, money + (c.passed ? 1000 : 0)) << "paid once, when passed";
        EXPECT_EQ(career->state.crews[2].challengesWon[1], c.passed ? 1 : 0);
        EXPECT_EQ(text(*page, "BET1"), c.passed ? "$1,000" : "$0") << "the prize shown";
        screens.closeResults();
    }
}

TEST_F(CareerRaceHandOffTest, ASprintReachesTheCareerPlacedByItsSeries) {
    event().kind = event().raceKind = 5;
    event().crewCount = 2;
    tarnvale::CareerEventScreens screens(gpu, settings.gameFolder, lines, false);
    ASSERT_NO_FATAL_FAILURE(enterAndBuild(screens, true));
    ASSERT_EQ(screens.race->spec.type, "Sprint");
    ASSERT_EQ(screens.race->entries.size(), 2u);

    // The player wins the last heat but trails the series on points.
    play::TrackSession::LiveResult live;
    live.finishes.resize(2);
    for (std::size_t i = 0; i < 2; ++i) {
        const bool mine = screens.race->entries[i].player;
        live.finishes[i].finished = true;
        live.finishes[i].finishTime = mine ? 60.0f : 61.0f;
        live.finishes[i].seriesPoints = mine ? 10 : 14;
        live.finishes[i].seriesTime = mine ? 185.0f : 180.0f;
    }
    screens.raceEnded(tarnvale::careerOutcome(live), {}, 0.0f);
    ASSERT_TRUE(screens.result);
    ASSERT_EQ(screens.result->places.size(), 2u);
    EXPECT_EQ(screens.result->places[0].crew, 2);
    EXPECT_FLOAT_EQ(screens.result->places[0].time, 180.0f);
    EXPECT_EQ(screens.result->playerPlace(), 1);
}

TEST_F(CareerRaceHandOffTest, WatchingTheReplayOrRestartingKeepsTheWearTheCarCameWith) {
    game::career::CarRecord& car = career->state.garage.at(0);
    car.tyreWear = 0.25f;
    car.brakeWear = 0.125f;
    tarnvale::CareerEventScreens screens(gpu, settings.gameFolder, lines, false);
    ASSERT_NO_FATAL_FAILURE(enterAndBuild(screens, false));
    play::TrackSession::Config config;
    ASSERT_TRUE(configure(*screens.race, screens, config));
    play::TrackSession session(gpu, window, config);
    const int player = session.driver->session.playerIndex();
    ASSERT_GE(player, 0);
    const auto wear = [&] {
        const game::RaceSession::Car& me = session.driver->session.cars[static_cast<std::size_t>(player)];
        return std::pair{me.wear.tyreWear, me.wear.brakeWear};
    };
    EXPECT_EQ(wear(), std::pair(0.25f, 0.125f)) << "the race starts from the garage's wear";

    // A restart from the pause menu starts again from the wear the car came with.
    for (int i = 0; i < 30; ++i)
        frame(session);
    session.driver->session.cars[static_cast<std::size_t>(player)].wear.tyreWear = 0.5f;
    session.restart(nullptr, true);
    EXPECT_EQ(wear(), std::pair(0.25f, 0.125f)) << "restarted";

    // The race's result read before and after its replay carries the same wear.
    for (int i = 0; i < 30; ++i)
        frame(session);
    session.driver->session.cars[static_cast<std::size_t>(player)].wear.tyreWear = 0.375f;
    const std::vector<game::career::DriverFinish> before = tarnvale::careerOutcome(session.result()).finishes;
    session.shownReplay = session.liveReplay;
    session.waitForReplay("start_replay");
    for (int i = 0; i < 200 && !session.replayScreen; ++i)
        frame(session);
    ASSERT_TRUE(session.replayScreen);
    const std::vector<game::career::DriverFinish> after = tarnvale::careerOutcome(session.result()).finishes;
    ASSERT_EQ(before.size(), after.size());
    EXPECT_FLOAT_EQ(before[static_cast<std::size_t>(player)].tyreWear, 0.375f);
    EXPECT_FLOAT_EQ(after[static_cast<std::size_t>(player)].tyreWear, 0.375f) << "after the replay";
    EXPECT_FLOAT_EQ(after[static_cast<std::size_t>(player)].brakeWear, before[static_cast<std::size_t>(player)].brakeWear);

    // Handed to the career, the garage car keeps the wear the race left.
    tarnvale::careerRaceEnded(screens, session);
    ASSERT_TRUE(screens.result);
    EXPECT_FLOAT_EQ(career->state.garage.at(0).tyreWear, 0.375f);
}

TEST_F(CareerRaceHandOffTest, AShowOffScoreAboveTheMarksEarnsRespectAndUnlocksAlsoAfterAWatchedReplay) {
    event().kind = event().raceKind = 2;
    event().crewCount = 1;
    for (std::size_t c = 0; c < game::career::kCrewCount; ++c) {
        career->state.crews[c].showOffMark = 1000.0f;
        tables.data->crews[c].file.respectFactors.fill(1.0f);
    }
    // Four steps of the unlock ladder, all parts of model 1 the player does not have yet.
    tables.data->unlocks = {{0, 1, 2}, {0, 2, 2}, {0, 3, 2}, {0, 4, 2}};
    tarnvale::CareerEventScreens screens(gpu, settings.gameFolder, lines, false);
    ASSERT_NO_FATAL_FAILURE(enterAndBuild(screens, false));
    EXPECT_EQ(screens.race->spec.type, "ShowOff");
    play::TrackSession::Config config;
    ASSERT_TRUE(configure(*screens.race, screens, config));
    play::TrackSession session(gpu, window, config);
    game::RaceSession& live = session.driver->session;
    ASSERT_GT(live.showOffTime, 0.0f);

    // Once the run has started the player has scored 5000 with a moment of the run left; the run
    // then ends on its time.
    for (int i = 0; i < 2000 && !live.showOff.started; ++i)
        frame(session);
    ASSERT_TRUE(live.showOff.started);
    live.showOff.score = 5000.0f;
    live.showOff.timeLeft = 0.1f;
    for (int i = 0; i < 2000 && session.outcomes.empty(); ++i)
        frame(session);
    ASSERT_FALSE(session.outcomes.empty()) << "the run ended";
    const float scored = session.outcomes.front().showOffScore;
    EXPECT_GE(scored, 5000.0f);

    // The player watches the replay before leaving: the race runs again from its start.
    session.shownReplay = session.liveReplay;
    session.waitForReplay("start_replay");
    for (int i = 0; i < 200 && !session.replayScreen; ++i)
        frame(session);
    ASSERT_TRUE(session.replayScreen);
    for (int i = 0; i < 10; ++i)
        frame(session);
    ASSERT_LT(session.driver->session.showOff.score, scored);

    tarnvale::careerRaceEnded(screens, session);
    ASSERT_TRUE(screens.result);
    EXPECT_FLOAT_EQ(screens.result->showOffPoints, scored);
    for (std::size_t c = 0; c < game::career::kCrewCount; ++c) {
        SCOPED_TRACE("crew " + std::to_string(c));
        EXPECT_GT(career->state.crews[c].pending[game::career::respect::kShowOff], 0.0f);
        EXPECT_EQ(career->state.crews[c].showOffMark, 2000.0f);
    }
    // The unlock for the player's model 1.
    ASSERT_EQ(career->awards.size(), 1u);
    EXPECT_EQ(career->awards[0].kind, 1);
    EXPECT_EQ(career->awards[0].a, 1);
}

}  // namespace
