// Race sessions running frame by frame over the session game, on the recording device with keys
// of a test window: a race from its countdown to its finish, outcomes and sprint series places,
// replays with their waiting window and the kept result, the pause menu and the options its pages
// apply, the crew panel, wheel feedback and rumble, and the cameras and drawing.
#include "session/track_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "core/layers.h"
#include "gamedata/languages.h"
#include "views/options.h"
#include "tests/support/intro_camera.h"
#include "tests/support/lap_records_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/session_game.h"
#include "tests/support/test_window.h"

namespace {

using play::TrackSession;
using platform::Key;

// Runs sessions one frame at a time with scripted keys and checks what the race, its screens and
// the device's record show afterwards. Most tests call frame, which sets the keys, polls them,
// updates and draws; some call update, draw or a single session method directly to isolate one
// effect. Race state is often written by hand, such as a finished car or a clock, so that a test
// need not drive a whole race to reach it. The frame length matches one race step, so a frame at
// normal speed advances the race by one step.
constexpr float kFrame = 1.0f / 60;

// Keys for the actions the session reads, written as the player's own controls.
const char* const kSessionControls = R"([DRIVER1]
PAUSE = [{ control = "KEY_P" }]
CHANGE_CAMERA = [{ control = "KEY_C" }]
DRIVER_HORN = [{ control = "KEY_H" }]
DRIVER_TACTICS_UP = [{ control = "KEY_T" }]
[UI]
SELECT = [{ control = "KEY_RETURN" }]
SELECT2 = [{ control = "KEY_2" }]
BACK = [{ control = "KEY_ESCAPE" }]
LEFT = [{ control = "KEY_LEFT" }]
RIGHT = [{ control = "KEY_RIGHT" }]
UP = [{ control = "KEY_UP" }]
DOWN = [{ control = "KEY_DOWN" }]
)";

// Shares one written game between its tests and gives each test its own device, window and running
// clock. Unlike a plain session game, the folder also holds a controls file, which ties the
// scripted keys to the actions that the session reads.
class TrackSessionRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir;
        folder_ = new std::string(testing_support::writeSessionGame(*dir_));
        // The file goes into the user folder that config names as the settings folder; written
        // elsewhere, the scripted keys would not reach the session's actions.
        dir_->write("user/controls.toml", std::string(kSessionControls));
    }
    static void TearDownTestSuite() {
        delete folder_;
        delete dir_;
    }
    void SetUp() override { assets::setLanguage(assets::englishLanguage()); }

    // The session game's race set-up, driven by the test's keys and without sound.
    TrackSession::Config config(const game::RaceSpec* spec) const {
        TrackSession::Config c = testing_support::sessionRaceConfig(*folder_, (dir_->path() / "user").string(), spec);
        // Autopilot is switched off so that the keys of the test steer the session; a test that
        // wants the car driven for it turns it on again.
        c.autopilot = false;
        c.withSound = false;
        return c;
    }
    static game::RaceSpec spec(const char* kind, int cars, int laps = 1) {
        return testing_support::sessionRaceSpec(kind, cars, laps);
    }
    std::unique_ptr<TrackSession> build(const TrackSession::Config& c) {
        auto session = std::make_unique<TrackSession>(device, window, c);
        // Construction renders frames too, such as the reflection cube. They are dropped here, so
        // later searches through device.frames find what was drawn after the build.
        device.frames.clear();
        return session;
    }
    // One frame with exactly these keys down: update, then draw; returns update's answer.
    int frame(TrackSession& session, std::initializer_list<Key> keys = {}, float dt = kFrame) {
        // All keys are released before the given ones go down, so the call states the full
        // keyboard. A key passed in two successive calls stays held, and a new press needs a call
        // without it in between.
        for (int k = 0; k < platform::kKeyCount; ++k)
            window.scriptKey(static_cast<Key>(k), false);
        for (Key key : keys)
            window.scriptKey(key, true);
        platform::InputState state;
        // Scripted keys take effect when they are polled, so this has to come before update, which
        // reads the devices.
        window.pollEvents(state);
        const int result = session.update(dt);
        clock_ += dt;
        // The clock is advanced first, so the drawing gets the time at the end of the frame.
        session.draw(TrackSession::View{}, dt, clock_, true);
        return result;
    }
    // Puts the race past its countdown.
    static void startRace(TrackSession& session) {
        // Drops the opening as well as the countdown; one left in place could still hold the race
        // back, as the flyby does while it runs.
        session.opening.reset();
        session.driver->session.clock = 0;
        session.driver->session.state = 1;
    }
    // Opens the pause menu and answers its restart or quit question with yes; runs frames until
    // the menu has acted on the race.
    void answerFromPause(TrackSession& session, play::PauseMenu::Asking asking) {
        frame(session, {Key::P});
        // A failing ASSERT returns from this helper and not from the test that called it, so the
        // test's own later checks still run.
        ASSERT_EQ(session.pauseMenu->state, play::PauseMenu::kMenu);
        session.pauseMenu->asking = asking;
        session.pauseMenu->answered(play::MsgBox::Answer::Yes);
        // The menu takes several frames to close and act. The limit of 600 frames, 10 s at 1/60 s,
        // turns a menu that never closes into a failed check instead of an endless loop.
        for (int i = 0; i < 600 && session.pauseMenu->paused(); ++i)
            frame(session);
        EXPECT_FALSE(session.pauseMenu->paused());
    }

    static testing_support::TempDir* dir_;
    static std::string* folder_;
    testing_support::RecordingDevice device;
    testing_support::TestWindow window;
    float clock_ = 0;
};

testing_support::TempDir* TrackSessionRun::dir_ = nullptr;
std::string* TrackSessionRun::folder_ = nullptr;

TEST_F(TrackSessionRun, AnAutopilotRaceRunsFromItsCountdownToItsOutcome) {
    const game::RaceSpec s = spec("Circuit", 1);
    TrackSession::Config c = config(&s);
    c.autopilot = true;
    auto session = build(c);
    int ones = 0;
    // The cap of 20000 frames is about 333 s of race time. The loop normally ends on the frame
    // that records the outcome, and the sum counts the frames on which update answered 1, the
    // answer for leaving, which a race running to its end must not give.
    for (int i = 0; i < 20000 && session->outcomes.empty(); ++i)
        ones += frame(*session) == 1 ? 1 : 0;
    EXPECT_EQ(ones, 0);
    ASSERT_EQ(session->outcomes.size(), 1u);
    EXPECT_TRUE(session->outcomes[0].finished);
    EXPECT_EQ(session->outcomes[0].place, 1);
    EXPECT_GT(device.frames.size(), 100u);
    // The outcome is recorded once, on the frame the player finished.
    for (int i = 0; i < 5; ++i)
        frame(*session);
    EXPECT_EQ(session->outcomes.size(), 1u);
    // A retry races again and records again.
    session->restart(nullptr, false);
    EXPECT_FALSE(session->playerFinishedSeen);
    session->driver->session.cars[0].finished = true;
    frame(*session);
    EXPECT_EQ(session->outcomes.size(), 2u);
}

TEST_F(TrackSessionRun, SeriesPlaceCountsCarsAheadOnPointsThenTime) {
    const game::RaceSpec s = spec("Sprint", 3);
    auto session = build(config(&s));
    game::RaceSession& race = session->driver->session;
    // This heat: the player (car 0) wins, car 1 is second, car 2 third.
    for (int i = 0; i < 3; ++i) {
        race.cars[static_cast<std::size_t>(i)].finished = true;
        race.cars[static_cast<std::size_t>(i)].place = i + 1;
        // The finish times are 60, 61 and 62 s. With the heat's points of 6, 4 and 2, they are
        // what the session adds to the earlier totals in the rows below.
        race.cars[static_cast<std::size_t>(i)].finishTime = 60.0f + static_cast<float>(i);
    }
    race.finishers = 3;
    const std::vector<int> heat = session->screen->heatPoints();
    ASSERT_EQ(heat, (std::vector<int>{6, 4, 2}));
    const struct {
        std::vector<int> points;
        std::vector<float> times;
        int player;
        int place;
    } cases[] = {
        {{}, {}, 0, 1},                            // missing totals count as 0
        {{0, 2}, {0, 0}, 0, 1},                    // car 1 reaches equal points with a larger time
        {{0, 2}, {10, 0}, 0, 2},                   // equal points, smaller time: ahead
        // Equal points and equal time: the car first in the race's order leads, as on the
        // results page.
        {{0, 2}, {1, 0}, 0, 1},
        {{0, 2}, {1, 0}, 1, 2},
        {{0, 5, 5}, {0, 0, 0}, 0, 3},              // two cars on more points
    };
    for (const auto& c : cases) {
        // Exactly one car is marked as the player, since outcome reports the series place of that
        // car.
        for (std::size_t car = 0; car < 3; ++car)
            race.cars[car].player = static_cast<int>(car) == c.player;
        session->series.points = c.points;
        session->series.times = c.times;
        EXPECT_EQ(session->outcome().seriesPlace, c.place)
            << ::testing::PrintToString(c.points) << ", the player car " << c.player;
    }
    race.cars[0].player = true;
    // The series still holds the last row, points {0, 5, 5} and times of 0, so the totals expected
    // below are 6, 9 and 7 points and the bare finish times.
    race.cars[1].player = race.cars[2].player = false;
    // The result handed on after the race carries every car's series totals with this heat's.
    const std::vector<TrackSession::CarFinish> finishes = session->result().finishes;
    ASSERT_GE(finishes.size(), 3u);
    for (std::size_t car = 0; car < 3; ++car) {
        EXPECT_EQ(finishes[car].seriesPoints, (std::vector<int>{6, 9, 7})[car]) << "car " << car;
        EXPECT_FLOAT_EQ(finishes[car].seriesTime, 60.0f + static_cast<float>(car)) << "car " << car;
    }
}

// Three cars tie on points over a series. The player won this heat in 60 s; car 1 was second on
// the road on a pace for 75 s and car 2 third on one for 80 s. Leaving the heat's results at once
// or waiting for them to finish ranks the series alike, and the result handed on carries the same
// series totals.
TEST_F(TrackSessionRun, AHeatLeftAtOnceRanksTheSeriesAsWaitingForTheFinishWould) {
    const game::RaceSpec s = spec("Sprint", 3);
    auto session = build(config(&s));
    game::RaceSession& race = session->driver->session;
    // A race length of zero would put every car at distance 0 and leave nothing from which to
    // judge the pace.
    ASSERT_GT(race.raceLength, 0);
    ASSERT_EQ(race.playerIndex(), 0);
    const float pace[3] = {60, 75, 80};
    for (const bool waited : {false, true}) {
        SCOPED_TRACE(waited ? "waited for" : "left at once");
        race.finishers = 0;
        // Leaving at once means 61 s, just after the player's finish at 60. Having waited means 80
        // s, the moment the last car comes in.
        race.clock = waited ? 80.0f : 61.0f;
        for (std::size_t car = 0; car < 3; ++car) {
            game::RaceSession::Car& c = race.cars[car];
            c.place = static_cast<int>(car) + 1;
            // With the start distance and the line length at zero, raceDistance alone says how far
            // a car has come.
            c.startDistance = 0;
            c.progress.lineLength = 0;
            c.finished = car == 0 || waited;
            // An unfinished car has no time yet, so its finish has to be worked out from its
            // distance. Car 1 has covered 61/75 of the race in 61 s, which leads back to 75 s; car
            // 2 has covered 61/80, which leads to 80 s.
            c.finishTime = c.finished ? pace[car] : 0.0f;
            // On the road: 61 s of its pace behind it.
            c.progress.raceDistance = c.finished ? race.raceLength : race.raceLength * 61 / pace[car];
        }
        race.finishers = waited ? 3 : 1;
        // The other two heats: car 1 won one and car 2 the other; 6 points each.
        session->series.heat = 2;
        // This heat adds 6, 4 and 2 points, so 6 + 6, 8 + 4 and 10 + 2 all make 12 and time has to
        // decide. The times become 126 + 60 = 186, 125 + 75 = 200 and 124 + 80 = 204 s.
        session->series.points = {6, 8, 10};
        session->series.times = {126, 125, 124};
        EXPECT_EQ(session->screen->seriesTotals().order(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(session->outcome().seriesPlace, 1);
        const std::vector<TrackSession::CarFinish> finishes = session->result().finishes;
        ASSERT_EQ(finishes.size(), 3u);
        for (std::size_t car = 0; car < 3; ++car) {
            EXPECT_EQ(finishes[car].seriesPoints, 12) << "car " << car;
            // The tolerance leaves room for the projected times, which pass through a division and
            // back, while the gaps between the cars are seconds wide.
            EXPECT_NEAR(finishes[car].seriesTime, (std::vector<float>{186, 200, 204})[car], 0.01f) << "car " << car;
        }
    }
}

TEST_F(TrackSessionRun, AWatchedReplayKeepsTheLiveResultUntilARetry) {
    const game::RaceSpec s = spec("Circuit", 2);
    auto session = build(config(&s));
    startRace(*session);
    for (int i = 0; i < 30; ++i)
        frame(*session);
    game::RaceSession& live = session->driver->session;
    // These values are ones a freshly started race does not have, so the checks below can tell the
    // kept result from the state of the replay's race.
    live.cars[0].wear.tyreWear = 0.4f;
    live.cars[0].finished = true;
    live.cars[0].finishTime = 33;
    live.earlyStandingsTime = 12.5f;
    live.showOffTime = 3;  // read as a show-off run, whose score is the player's
    live.showOff.score = 4321;
    // Read before the replay resets the race, to be compared with the clock in the kept result.
    const float clock = live.clock;
    ASSERT_FALSE(session->liveReplay.steps.empty());

    testing_support::LogCapture log;
    session->shownReplay = session->liveReplay;
    session->waitForReplay("start_replay");
    // The waiting window stays up for four frames, and the replay starts on the fifth. Until then
    // no replay screen exists, so the playback settings must not be touched earlier.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame(*session), 0);
    EXPECT_TRUE(session->waitScreen);
    EXPECT_FALSE(session->replayScreen);
    frame(*session);
    EXPECT_FALSE(session->waitScreen);
    ASSERT_TRUE(session->replayScreen);
    EXPECT_EQ(log.count("replay: the live race's result kept (2 cars, standings at 12.500000 s)", 1), 1);
    // While the replay runs, this answers from the kept result. The running race's own car 0 is
    // unfinished again, as the last check of this block shows.
    std::vector<TrackSession::CarFinish> finishes = session->carFinishes();
    ASSERT_EQ(finishes.size(), 2u);
    EXPECT_TRUE(finishes[0].finished);
    EXPECT_FLOAT_EQ(finishes[0].finishTime, 33);
    EXPECT_FLOAT_EQ(finishes[0].tyreWear, 0.4f) << "a kept result carries the wear the race left";
    EXPECT_FLOAT_EQ(session->standingsBeforeFinishTime(), 12.5f);
    const TrackSession::LiveResult kept = session->result();
    EXPECT_FLOAT_EQ(kept.clock, clock);
    EXPECT_TRUE(kept.player.finished);
    EXPECT_FLOAT_EQ(kept.player.showOffScore, 4321);
    EXPECT_FALSE(session->driver->session.cars[0].finished) << "the replay races afresh";

    // Playback speeds: a quarter, fast forward and stopped.
    const std::uint64_t before = session->driver->session.steps;
    // A frame four times as long at a quarter of the speed amounts to 4/60 * 0.25 = 1/60 s,
    // exactly one step.
    session->replayScreen->speed = 0.25f;
    frame(*session, {}, 4 * kFrame);
    EXPECT_EQ(session->driver->session.steps, before + 1);
    // One fast-forward frame runs 15 steps, from before + 1 to before + 16. The speed of 0.25 is
    // still set and does not slow it.
    session->replayScreen->fastForward = true;
    frame(*session);
    EXPECT_EQ(session->driver->session.steps, before + 16);
    session->replayScreen->fastForward = false;
    session->replayScreen->stopped = true;
    frame(*session);
    EXPECT_EQ(session->driver->session.steps, before + 16);
    session->replayScreen->stopped = false;
    session->replayScreen->speed = 1;

    // At its end the replay loops through "restart_replay", and the result stays kept once.
    for (int i = 0; i < 200 && !session->waitScreen; ++i)
        frame(*session);
    EXPECT_TRUE(log.has("replay: restart_replay", 1));
    // Five frames carry the session through the waiting window into the second showing. The log
    // count covers both showings, so a total of 1 proves that the loop did not keep the replay's
    // own state as a new result.
    for (int i = 0; i < 5; ++i)
        frame(*session);
    EXPECT_EQ(log.count("the live race's result kept"), 1);
    EXPECT_TRUE(session->carFinishes()[0].finished);

    // A retry empties it: the results are the new race's.
    session->restart(nullptr, false);
    EXPECT_FALSE(session->keptResult);
    EXPECT_FALSE(session->replayScreen);
    EXPECT_FALSE(session->carFinishes()[0].finished);
}

TEST_F(TrackSessionRun, ATrackOnlySessionHasEmptyResultsAndIgnoresFrames) {
    TrackSession::Config c = config(nullptr);
    // Without a race there is no driver, so each result method has to answer with empty or zero
    // values instead of reaching into a race.
    c.race = false;
    auto session = build(c);
    EXPECT_EQ(session->update(kFrame), 0);
    const TrackSession::Outcome outcome = session->outcome();
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(outcome.place, 0);
    EXPECT_TRUE(session->carFinishes().empty());
    EXPECT_EQ(session->crewContacts(), TrackSession::Contacts{});
    EXPECT_TRUE(session->standingsBeforeFinish().empty());
    EXPECT_EQ(session->standingsBeforeFinishTime(), 0.0f);
}

TEST_F(TrackSessionRun, PauseOpensTheMenuMutesTheRaceAndLeavingAReplaySubmitsNothing) {
    const game::RaceSpec s = spec("Circuit", 1);
    TrackSession::Config c = config(&s);
    c.withPauseMenu = true;
    c.withSound = true;
    int submitted = 0;
    // Counts calls and ignores their values, because the check is that leaving a replay makes none
    // at all.
    c.submitRecord = [&submitted](const std::string&, const std::string&, float) { ++submitted; };
    auto session = build(c);
    startRace(*session);
    frame(*session);
    // Read before the key goes down, so the frame that opens the menu is covered too and must not
    // step the race either.
    const std::uint64_t steps = session->driver->session.steps;
    frame(*session, {Key::P});
    EXPECT_EQ(session->pauseMenu->state, play::PauseMenu::kMenu);
    ASSERT_TRUE(session->sound);
    EXPECT_TRUE(session->sound->muted);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame(*session), 0);
    EXPECT_EQ(session->driver->session.steps, steps) << "a paused race does not step";

    // The shell's request is taken even where it cannot act: here a session without a spec.
    TrackSession::Config free = config(nullptr);
    free.withPauseMenu = true;
    auto freeDrive = build(free);
    // The request is a one-time flag. If a session that cannot open its menu left it set, the menu
    // could spring open at some later moment.
    freeDrive->pauseRequested = true;
    frame(*freeDrive);
    EXPECT_FALSE(freeDrive->pauseRequested);
    EXPECT_EQ(freeDrive->pauseMenu->state, play::PauseMenu::kClosed);

    // Leaving from a replay: event 1 and no lap record.
    auto replayed = build(c);
    startRace(*replayed);
    for (int i = 0; i < 10; ++i)
        frame(*replayed);
    // Gives the race a best lap, so there is something that could be submitted wrongly on the way
    // out.
    replayed->driver->session.cars[0].progress.bestLapTime = 40;
    replayed->shownReplay = replayed->liveReplay;
    replayed->restart(&replayed->shownReplay, false);
    ASSERT_TRUE(replayed->replayScreen);
    replayed->pauseMenu->askQuitReplay(*replayed->uiActions);
    // "Yes" is the question's upper answer.
    frame(*replayed, {Key::Up});
    frame(*replayed);
    int event = 0;
    // Return is down in the first pass alone. The remaining frames let the menu finish, and the
    // loop stops at the first non-zero answer, which would otherwise be overwritten by the next
    // frame.
    for (int i = 0; i < 200 && event == 0; ++i)
        event = frame(*replayed, i == 0 ? std::initializer_list<Key>{Key::Return} : std::initializer_list<Key>{});
    EXPECT_EQ(event, 1);
    EXPECT_EQ(submitted, 0);
}

// What each way out of a run hands to the lap records: a lap time for a race or a challenge, and
// for a show-off run, whose record slot keeps a score, only its score.
TEST_F(TrackSessionRun, EachWayOutHandsTheRecordsWhatWasDriven) {
    enum class Way { Quit, Restart, Results };
    const struct {
        const char* what;
        const char* kind;
        Way way;
        float bestLap;
        // The values submitRecord should receive, in order. An empty list means no call: a best
        // lap of 0 stands for no lap driven and is not handed over.
        std::vector<float> handed;
    } rows[] = {
        {"a circuit quit", "Circuit", Way::Quit, 25.4f, {25.4f}},
        {"a circuit quit before a lap", "Circuit", Way::Quit, 0.0f, {}},
        {"a show-off run quit", "ShowOff", Way::Quit, 25.1f, {1234}},
        {"a show-off run restarted", "ShowOff", Way::Restart, 25.1f, {1234}},
        {"a show-off run's score page", "ShowOff", Way::Results, 25.1f, {1234}},
        {"a timed-lap challenge driven to its results", "TimedLap", Way::Results, 16.7f, {16.7f}},
        {"a timed-lap challenge quit", "TimedLap", Way::Quit, 25.4f, {25.4f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        game::RaceSpec s = spec(row.kind, 1);
        s.challenge = 90;  // a timed lap's 90 s
        TrackSession::Config c = config(&s);
        c.withPauseMenu = true;
        // Declared before the session, because the callback holds it by reference and may be
        // called until the session is gone.
        std::vector<float> handed;
        c.submitRecord = [&handed](const std::string&, const std::string&, float value) { handed.push_back(value); };
        auto session = build(c);
        startRace(*session);
        frame(*session);
        game::RaceSession& race = session->driver->session;
        ASSERT_EQ(race.showOffTime > 0, std::string(row.kind) == "ShowOff");
        // Show-off rows get a lap time as well, so a session that handed over the lap in place of
        // the score, or both of them, would be noticed.
        race.cars[0].progress.bestLapTime = row.bestLap;
        // The score 1234.9 is expected as 1234, so the fraction is dropped; rounding would give
        // 1235.
        if (race.showOffTime > 0)
            race.showOff.score = 1234.9f;
        switch (row.way) {
        case Way::Quit:
            answerFromPause(*session, play::PauseMenu::Asking::Quit);
            break;
        case Way::Restart:
            answerFromPause(*session, play::PauseMenu::Asking::Restart);
            break;
        case Way::Results:
            race.cars[0].finished = true;
            // Finishing by hand has to keep the place and the count of finishers in step: the
            // count goes from 0 to 1, and the car takes place 1.
            race.cars[0].place = ++race.finishers;
            // The race's own seconds run on to the results page.
            for (int i = 0; i < 10 && !session->screen->resultsWindow; ++i) {
                frame(*session);
                // Adding 120 steps moves the race on by two seconds a frame without simulating
                // them, so ten passes cover about 20 s, enough for the results page to open.
                race.steps += 120;
            }
            ASSERT_TRUE(session->screen->resultsWindow);
            frame(*session);
            break;
        }
        // Fatal on purpose, since the loop below indexes both lists by the length of the first.
        ASSERT_EQ(handed.size(), row.handed.size());
        for (std::size_t k = 0; k < handed.size(); ++k)
            EXPECT_FLOAT_EQ(handed[k], row.handed[k]);
    }
}

// A new player's first lap record makes the records file: the run after a restart shows it.
TEST_F(TrackSessionRun, ARestartedRunShowsTheLapRecordTheLastOneSet) {
    testing_support::TempDir records;
    const std::filesystem::path file = records.path() / "HS" / "USERDATA";
    const game::RaceSpec s = spec("Circuit", 1);
    TrackSession::Config c = config(&s);
    c.withPauseMenu = true;
    // Returns an empty path until the file exists and is asked again later, which is how the
    // session can find a file that appeared after it was built.
    c.recordsPath = [&file] { return std::filesystem::exists(file) ? file.string() : std::string(); };
    // Stands in for the shell's record keeping by writing a records file with the old time of 300
    // and the one just handed over, so the restarted run has a file to read.
    c.submitRecord = [&records](const std::string&, const std::string&, float value) {
        records.write("HS/USERDATA", testing_support::lapRecordsFile({{u"-", 300}, {u"me", value}}));
    };
    auto session = build(c);
    ASSERT_TRUE(session->screen->raceHud);
    EXPECT_FLOAT_EQ(session->screen->raceHud->options().recordTime, 300) << "no records yet";
    // The records' route list numbers the track's route 1.
    records.write("program/config/record-routes.toml", "0 = 'none'\n1 = '" + session->track->routeName + "'\n");
    core::setLayers({(records.path() / "program").string(), {}});
    // The layers are global to the process. A guard object restores them even when an ASSERT
    // leaves the test early, so later tests do not look into a deleted folder.
    struct LayersReset {
        ~LayersReset() { core::setLayers({}); }
    } layersReset;
    startRace(*session);
    frame(*session);
    // The lap of 40.5 s is handed over while the restart is being answered. The file has to be
    // written before the HUD is set up again, or the new run would still show 300.
    session->driver->session.cars[0].progress.bestLapTime = 40.5f;
    answerFromPause(*session, play::PauseMenu::Asking::Restart);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FLOAT_EQ(session->screen->raceHud->options().recordTime, 40.5f);
}

TEST_F(TrackSessionRun, CrewPanelRowsPlacesModesAndTactics) {
    game::RaceSpec s = spec("Circuit", 5);
    s.career = true;
    std::vector<game::RaceEntry> entries(5);
    for (int i = 0; i < 5; ++i) {
        entries[i].name = testing_support::kRaceGameCar;
        entries[i].player = i == 0;
        // Driver 0 on every entry makes cars 1 to 4 the player's crew mates, four candidates for a
        // panel that shows three.
        entries[i].driver = 0;
        entries[i].crewSlot = i;
        entries[i].driverName = "M" + std::to_string(i);
    }
    TrackSession::Config c = config(&s);
    c.entries = &entries;
    auto session = build(c);
    EXPECT_EQ(session->crewRows(), (std::vector<int>{1, 2, 3})) << "four mates give three rows";
    game::RaceSession& race = session->driver->session;
    scene::UiScreen& hud = *session->screen->hudWindow;
    // The suffix follows the last digit alone: 1, 11 and 21 take L37, 2, 12 and 22 take L38, 3, 13
    // and 23 take L39, and the rest take L40, including 10, 14 and 20.
    const struct {
        int place;
        const char* suffix;
    } places[] = {{1, "L37"}, {2, "L38"}, {3, "L39"}, {4, "L40"}, {10, "L40"}, {11, "L37"},
                  {12, "L38"}, {13, "L39"}, {14, "L40"}, {21, "L37"}, {22, "L38"}, {23, "L39"}, {20, "L40"}};
    for (const auto& p : places) {
        race.cars[1].place = p.place;
        race.cars[1].driver.mode.mode = 1;
        // The panel is stepped directly, without a race step that could work out the places again
        // and overwrite the one just set.
        session->stepCrewPanel(kFrame);
        // The row's text is built from the driver's name, the place with its suffix, and the
        // mode's name. Mode 1 reads L465 here, and mode 0 reads L464 below.
        EXPECT_EQ(hud.state("DPAD1").text, "M1 " + std::to_string(p.place) + p.suffix + " L465") << p.place;
    }
    EXPECT_TRUE(hud.state("DPAD3").visible);

    // The mode's name, and a colour that greens as the driver's effort falls.
    race.cars[1].place = 4;
    race.cars[1].driver.mode.mode = 0;
    race.cars[1].driver.mode.effort = 1.0f;
    session->stepCrewPanel(kFrame);
    EXPECT_EQ(hud.state("DPAD1").text, "M1 4L40 L464");
    EXPECT_TRUE(hud.state("DPAD1").textColourSet);
    EXPECT_NEAR(hud.state("DPAD1").textColour[1], 118 / 255.0f, 1e-6);

    // A held tactics key raises the first row's mode once.
    race.cars[1].driver.mode.mode = 0;
    // The key stays down over three updates. If each of them counted, the order would be given
    // three times; the mode and the single recorded order show that just the first press acts.
    for (int i = 0; i < 3; ++i) {
        window.scriptKey(Key::T, true);
        platform::InputState state;
        window.pollEvents(state);
        // The session's update does not run here, so the actions have to be refreshed by hand
        // before the panel reads them.
        session->driverActions->update(window.devices(), kFrame);
        session->stepCrewPanel(kFrame);
    }
    EXPECT_EQ(race.cars[1].driver.mode.mode, 1);
    // The order is kept beside the recorded steps, for the race's replay.
    const std::vector<game::CrewOrder> orders = {{race.replayPosition, 1, game::CrewOrder::Raise}};
    EXPECT_EQ(session->liveReplay.orders, orders);
}

TEST_F(TrackSessionRun, WheelFeedbackWaitsForTheLastTenSecondsAndRumbleFollowsThePad) {
    const game::RaceSpec s = spec("Circuit", 1);
    TrackSession::Config c = config(&s);
    c.useWheel = true;
    window.withWheel = true;
    auto session = build(c);
    game::RaceSession& race = session->driver->session;
    // Twelve seconds before the start lies outside the last ten, so the wheel is stopped and
    // centred. That happens once, and the second call sends nothing more.
    race.clock = -12;
    session->updateFeedback(kFrame, true);
    EXPECT_EQ(window.wheel.calls, (std::vector<std::string>{"stopAll", "condition 0 spring 0.500000 0.500000"}));
    window.wheel.calls.clear();
    session->updateFeedback(kFrame, true);
    EXPECT_TRUE(window.wheel.calls.empty()) << "stopped once";
    // Just inside the last ten seconds, where the effects take over and the stopped flag is
    // cleared.
    race.clock = -9.9f;
    session->updateFeedback(kFrame, true);
    // The effects run: a car standing still releases the wheel's channels.
    EXPECT_EQ(window.wheel.calls, (std::vector<std::string>{"stop 0", "stop 1", "stop 2", "stop 3"}));
    EXPECT_FALSE(session->feedbackStopped);

    // A pad without a wheel: one 100 ms rumble per pending pair, never under autopilot.
    TrackSession::Config pad = config(&s);
    auto padSession = build(pad);
    padSession->driver->session.clock = 1;
    padSession->driver->session.rumble = {0.25f, 0.5f};
    padSession->updateFeedback(kFrame, true);
    // The first call has used up the pending pair, so the second adds no rumble and one entry
    // remains.
    padSession->updateFeedback(kFrame, true);
    ASSERT_EQ(window.rumbles.size(), 1u);
    EXPECT_EQ(window.rumbles[0].milliseconds, 100u);
    EXPECT_FLOAT_EQ(window.rumbles[0].high, 0.5f);
    padSession->config.autopilot = true;
    // A new pair is pending again, so the unchanged count is due to the autopilot and not to a
    // lack of anything to play.
    padSession->driver->session.rumble = {0.25f, 0.5f};
    padSession->updateFeedback(kFrame, true);
    EXPECT_EQ(window.rumbles.size(), 1u);
}

TEST_F(TrackSessionRun, CamerasCycleAndTheSpectatorPicksCarsByPlace) {
    const game::RaceSpec s = spec("Circuit", 1);
    auto session = build(config(&s));
    startRace(*session);
    frame(*session);
    std::vector<int> views;
    // Each press is followed by a frame without keys, otherwise C would count as held after the
    // first. From view 0, the three presses lead to 1, 6 and back to 0.
    for (int i = 0; i < 3; ++i) {
        frame(*session, {Key::C});
        views.push_back(session->chase.view);
        frame(*session);
    }
    EXPECT_EQ(views, (std::vector<int>{1, 6, 0}));
    session->tv.start();
    session->tv.shot = game::TvCamera::kTrackside;
    session->chase.setView(game::ChaseCamera::Far);
    // While the trackside camera runs, the same key ends it and goes to chase view 0, not to the
    // view that follows Far.
    frame(*session, {Key::C});
    EXPECT_FALSE(session->tv.active);
    EXPECT_EQ(session->chase.view, 0);
    // The actions still carry the press of the last frame. With true as the second argument the
    // key is passed over, so the view stays at 0 instead of moving on to 1.
    session->cameras(kFrame, true);
    EXPECT_EQ(session->chase.view, 0) << "not in the frame that ended the opening";

    // Without a player car: SELECT in first place of four watches second, SELECT2 fourth.
    game::RaceSpec watched = spec("Circuit", 4);
    std::vector<game::RaceEntry> entries(4);
    for (int i = 0; i < 4; ++i) {
        entries[i].name = testing_support::kRaceGameCar;
        entries[i].driver = i + 1;
    }
    TrackSession::Config c = config(&watched);
    c.entries = &entries;
    auto spectator = build(c);
    startRace(*spectator);
    game::RaceSession& race = spectator->driver->session;
    // By car index: car 1 leads, car 3 is second, car 0 third and car 2 fourth. Place order and
    // index order differ, so choosing by index would be caught.
    const int places[] = {3, 1, 4, 2};
    // An update may work out the places anew, so they are set again before each one. The updates
    // get a time of 0 to keep the race from moving on between the checks.
    const auto placeAll = [&] {
        for (int i = 0; i < 4; ++i)
            race.cars[static_cast<std::size_t>(i)].place = places[i];
    };
    spectator->driver->viewed = 1;
    placeAll();
    spectator->update(0);
    placeAll();
    spectator->update(0);  // reading keys: nothing held
    window.scriptKey(Key::Return, true);
    platform::InputState state;
    window.pollEvents(state);
    placeAll();
    spectator->update(0);
    EXPECT_EQ(spectator->driver->viewedIndex(), 3) << "second place";
    // Return is still down here, so a second move would take the view on to third place, car 0.
    placeAll();
    spectator->update(0);
    EXPECT_EQ(spectator->driver->viewedIndex(), 3) << "once per press";
    // An update with the key up is needed before another press can count. The viewed car is then
    // put back to the leader, so SELECT2 starts from first place and wraps round to fourth.
    window.scriptKey(Key::Return, false);
    window.pollEvents(state);
    placeAll();
    spectator->update(0);
    spectator->driver->viewed = 1;
    window.scriptKey(Key::Digit2, true);
    window.pollEvents(state);
    placeAll();
    spectator->update(0);
    EXPECT_EQ(spectator->driver->viewedIndex(), 2) << "fourth place";
    window.scriptKey(Key::Digit2, false);
}

TEST_F(TrackSessionRun, DrawingUsesTheRangeAndSkipsARefusedFrame) {
    TrackSession::Config c = config(nullptr);
    c.race = false;
    auto session = build(c);
    session->draw(TrackSession::View{}, kFrame, 0, true);
    ASSERT_FALSE(device.frames.empty());
    EXPECT_FLOAT_EQ(device.frames.back().params.farPlane, 2000000);
    EXPECT_FLOAT_EQ(device.frames.back().params.nearPlane, 20);
    TrackSession::View far;
    // The view's distance decides the far plane: 1000000 gives 4000000, where the default view
    // gave 2000000.
    far.distance = 1000000;
    session->draw(far, kFrame, 0, true);
    EXPECT_FLOAT_EQ(device.frames.back().params.farPlane, 4000000);

    // A refused frame draws nothing, and the race sound job is still waited for.
    const game::RaceSpec s = spec("Circuit", 1);
    TrackSession::Config race = config(&s);
    race.withSound = true;
    auto racing = build(race);
    device.frameAvailable = false;
    // Taken after both sessions are built, so an equal count means that the refused frame itself
    // added no draw.
    const std::size_t draws = device.draws.size();
    racing->update(kFrame);
    racing->draw(TrackSession::View{}, kFrame, 0, true);
    EXPECT_EQ(device.draws.size(), draws);
    device.frameAvailable = true;
}

TEST_F(TrackSessionRun, ABlurredFrameDrawsTheSceneIntoTheBlurTextureAndPresentsThatTexture) {
    const game::RaceSpec s = spec("Circuit", 1);
    TrackSession::Config c = config(&s);
    c.allowExposure = true;  // the exposure's measuring keeps the blur's texture in use
    auto session = build(c);
    startRace(*session);
    ASSERT_TRUE(session->blur && session->exposure);
    // Read before the drawing, because the index names the texture that the coming frame uses and
    // may point at another one afterwards.
    const unsigned target = session->blur->textures[session->blur->current];
    ASSERT_NE(target, 0u);
    device.frames.clear();
    session->draw(TrackSession::View{}, kFrame, 1, true);

    // The scene is found by its render target and not by its position, since other passes may add
    // frames before or after it.
    const auto scene = std::find_if(device.frames.begin(), device.frames.end(), [&](const auto& f) {
        return f.params.renderTarget == target;
    });
    ASSERT_NE(scene, device.frames.end()) << "the scene goes into the blur's texture";
    EXPECT_FALSE(scene->draws.empty());
    const auto& shown = device.frames.back();
    EXPECT_EQ(shown.params.renderTarget, 0u) << "the last frame is the window's";
    // The first draw is looked at next, so an empty frame has to end the test here.
    ASSERT_FALSE(shown.draws.empty());
    EXPECT_EQ(shown.draws.front().albedo, target) << "and shows the blurred scene first";
}

TEST_F(TrackSessionRun, NextCarInARaceWithoutCarsDoesNothing) {
    const game::RaceSpec s = spec("Circuit", 0);
    // An entry list that is present but empty, which together with a spec of 0 cars gives a race
    // with a driver and no car at all.
    const std::vector<game::RaceEntry> none;
    TrackSession::Config c = config(&s);
    c.entries = &none;
    auto session = build(c);
    ASSERT_TRUE(session->driver);
    ASSERT_TRUE(session->driver->session.cars.empty());
    game::Replay replay;
    // 600 steps are ten seconds of replay, so the four frames below stay far from its end and its
    // restart.
    replay.steps.resize(600);
    session->shownReplay = replay;
    session->restart(&session->shownReplay, false);
    ASSERT_TRUE(session->replayScreen);
    session->replayScreen->carCount = 2;  // the panel offers the next car
    // The key is down on the first and third frame and up on the others, which makes two separate
    // presses. With no car to move to, the viewed car stays at -1, where stepping through an empty
    // list would have to divide or index by zero.
    for (int i = 0; i < 4; ++i)
        frame(*session, i % 2 == 0 ? std::initializer_list<Key>{Key::Digit2} : std::initializer_list<Key>{});
    EXPECT_EQ(session->viewedCar, -1);
}

TEST_F(TrackSessionRun, ReflectionFacesFollowTheLevelOverSuccessiveFrames) {
    const game::RaceSpec s = spec("Circuit", 1);
    TrackSession::Config c = config(&s);
    c.reflections = 1;
    auto session = build(c);
    startRace(*session);
    const unsigned cube = session->reflectionCube.handle;
    // Counts the faces rendered by one update alone. The recorded frames are cleared first, and
    // the faces are kept in drawing order because they are compared as lists.
    const auto facesOfFrame = [&] {
        device.frames.clear();
        session->update(kFrame);
        std::vector<std::uint32_t> faces;
        for (const auto& f : device.frames)
            if (f.params.cubeTarget == cube)
                faces.push_back(f.params.cubeFace);
        return faces;
    };
    const std::vector<std::uint32_t> first = facesOfFrame();
    const std::vector<std::uint32_t> second = facesOfFrame();
    const std::vector<std::uint32_t> evens = {0, 2, 4};
    const std::vector<std::uint32_t> odds = {1, 3, 5};
    // Level 1 renders half of the cube each frame, the even and the odd faces in turn. Which half
    // comes first depends on the frames already run, so both orders pass, but the same half twice
    // does not.
    EXPECT_TRUE((first == evens && second == odds) || (first == odds && second == evens))
        << ::testing::PrintToString(first) << " " << ::testing::PrintToString(second);
    // Level 3 renders all six faces in one frame, and level 0 renders none. Both are read from the
    // config on the next update, without applyOptions.
    session->config.reflections = 3;
    EXPECT_EQ(facesOfFrame().size(), 6u);
    session->config.reflections = 0;
    EXPECT_TRUE(facesOfFrame().empty());
}

TEST_F(TrackSessionRun, TheInCarViewHidesTheFollowedCar) {
    const game::RaceSpec s = spec("Circuit", 1);
    auto session = build(config(&s));
    startRace(*session);
    frame(*session);
    // The list of draws is not cleared between frames, so the number for one frame is the growth
    // of its length.
    const auto drawsOfFrame = [&] {
        const std::size_t before = device.draws.size();
        session->draw(TrackSession::View{}, kFrame, 1, false);
        return device.draws.size() - before;
    };
    const std::size_t chased = drawsOfFrame();
    // Nothing but the view changes between the two drawings, so fewer draws mean that the followed
    // car was left out.
    session->chase.view = game::ChaseCamera::InCar;
    const std::size_t inCar = drawsOfFrame();
    EXPECT_LT(inCar, chased);
    ASSERT_TRUE(session->effects && session->effects->carVisuals);
    EXPECT_EQ(session->effects->carVisuals->skippedCar, 0) << "nor its shadow";
}

TEST_F(TrackSessionRun, ThePauseMenusRestartStartsTheSeriesOver) {
    const game::RaceSpec s = spec("Sprint", 2);
    auto session = build(config(&s));
    session->series.heat = 2;
    session->series.points = {6, 4};
    session->series.times = {60, 61};
    session->restart(nullptr, false);
    EXPECT_EQ(session->series.heat, 2) << "a retry keeps the series";
    // The recording notes the heat it belongs to as its grid offset, 2 here, so a replay of it can
    // line the cars up as that heat did.
    EXPECT_EQ(session->liveReplay.gridOffset, 2);
    // The second argument tells the two kinds of restart apart: false races the same heat again,
    // true begins the series from heat 0 with no totals.
    session->restart(nullptr, true);
    EXPECT_EQ(session->series.heat, 0);
    EXPECT_TRUE(session->series.points.empty());
    EXPECT_TRUE(session->series.times.empty());
    // The screen reads the series through a pointer, so the restart has to leave it pointing at
    // the session's own series.
    EXPECT_EQ(session->screen->series, &session->series);
}

TEST_F(TrackSessionRun, ACareerGridKeepsTheMeetingsOrderThroughEveryRestart) {
    // Grid slot of each car: a career race in car order, any other race from the back.
    const auto slotsOf = [](const game::RaceSession& race) {
        std::vector<int> slots;
        for (const game::RaceSession::Car& car : race.cars) {
            const core::Vec3 at = car.vehicle->placement().translation();
            int found = -1;
            for (std::size_t g = 0; g < race.gridPoints.size(); ++g)
                if (std::fabs(at.x - race.gridPoints[g].x) < 1 && std::fabs(at.z - race.gridPoints[g].z) < 1)
                    found = static_cast<int>(g);
            slots.push_back(found);
        }
        return slots;
    };
    for (const bool career : {true, false}) {
        game::RaceSpec s = spec("Circuit", 3);
        s.career = career;
        auto session = build(config(&s));
        // With three cars, a career race gives car i slot i, and any other race gives it slot 2 -
        // i, so the player's car 0 starts last.
        const std::vector<int> expected = career ? std::vector<int>{0, 1, 2} : std::vector<int>{2, 1, 0};
        EXPECT_EQ(slotsOf(session->driver->session), expected) << "built, career " << career;
        session->restart(nullptr, false);
        EXPECT_EQ(slotsOf(session->driver->session), expected) << "retry, career " << career;
        session->restart(nullptr, true);
        EXPECT_EQ(slotsOf(session->driver->session), expected) << "restart, career " << career;
        // The replay is made from the latest recording, after two restarts, and its race still has
        // to be lined up in the same order, or the recorded controls would drive cars from other
        // places.
        session->shownReplay = session->liveReplay;
        session->restart(&session->shownReplay, false);
        EXPECT_EQ(slotsOf(session->driver->session), expected) << "replay, career " << career;
    }
}

TEST_F(TrackSessionRun, RestartsKeepThePlayersWheelAndSteeringChoice) {
    const game::RaceSpec s = spec("Sprint", 2);
    TrackSession::Config c = config(&s);
    c.useWheel = true;
    c.speedSteering = false;
    auto session = build(c);
    ASSERT_TRUE(session->driver->playerInput);
    EXPECT_TRUE(session->driver->playerInput->useWheel);
    EXPECT_FALSE(session->driver->playerInput->speedSteering);
    ++session->series.heat;  // the next heat of the series
    // A restart may set up the player's input afresh, so the two choices have to be put back from
    // the config each time and not be left at their defaults.
    session->restart(nullptr, false);
    EXPECT_TRUE(session->driver->playerInput->useWheel) << "next heat";
    EXPECT_FALSE(session->driver->playerInput->speedSteering) << "next heat";
    session->restart(nullptr, true);
    EXPECT_TRUE(session->driver->playerInput->useWheel) << "restart from the pause menu";
    EXPECT_FALSE(session->driver->playerInput->speedSteering) << "restart from the pause menu";

    // Options changed during the race hold for the next run too.
    session->config.useWheel = false;
    session->config.speedSteering = true;
    // Hands the changed config to the running race; the restart after it then shows that the
    // change was not undone.
    session->applyOptions();
    session->restart(nullptr, false);
    EXPECT_FALSE(session->driver->playerInput->useWheel);
    EXPECT_TRUE(session->driver->playerInput->speedSteering);
}

// What each in-race options page does on DONE, as the pause menu then leaves it: the game and
// graphics pages only put their slider into the options, the wheel page also calls the change
// hook. The race takes the value when the page is left, before the options are saved, and keeps
// it through the next heat and a restart from the pause menu.
TEST_F(TrackSessionRun, AnOptionsPageLeftInTheRaceAppliesItsValueToThatRaceBeforeSaving) {
    using Reader = float (*)(const TrackSession&);
    const Reader steering = [](const TrackSession& session) { return session.driver->playerInput->sensitivity; };
    const Reader power = [](const TrackSession& session) { return session.driver->playerInput->exponent; };
    const Reader drawing = [](const TrackSession& session) { return session.track->distanceScale; };
    struct Case {
        const char* page;
        // A pointer to a member lets a row name the slider it moves, so one loop can write any of
        // them.
        float game::Options::*control;
        float value;
        bool changeHook;  // the page calls the change hook on DONE
        Reader reads;
        float expected;
    };
    // The curve row expects the power 0.8, which belongs to a sensitivity of 1. The detail row
    // expects 1.5 * 0.2 + 0.66 = 0.96.
    const Case cases[] = {
        {"game: steering sensitivity", &game::Options::steeringSensitivity, 0.9f, false, steering, 0.9f},
        {"game: steering curve", &game::Options::steeringSensitivity, 1.0f, false, power, 0.8f},
        {"graphics: detail", &game::Options::trackDetail, 0.2f, false, drawing, 1.5f * 0.2f + 0.66f},
        {"wheel: sensitivity", &game::Options::steeringSensitivity, 0.1f, true, steering, 0.1f},
    };
    const game::RaceSpec s = spec("Sprint", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The starting values give a power of 1.625 and a drawing distance of 1.5 * 0.75 + 0.66 =
        // 1.785, both different from the expected ones.
        game::Options options;
        options.steeringSensitivity = 0.5f;
        options.trackDetail = 0.75f;
        TrackSession::Config cfg = config(&s);
        cfg.withPauseMenu = true;
        cfg.options = &options;
        std::vector<float> readAtSave;
        // The save callback has to be in the config before the session exists, so it reads through
        // this pointer, which is filled in right after the build. A save during construction would
        // meet null.
        const TrackSession* built = nullptr;
        cfg.saveOptions = [&] { readAtSave.push_back(c.reads(*built)); };
        auto session = build(cfg);
        built = session.get();
        ASSERT_TRUE(session->pauseMenu && session->driver->playerInput);
        ASSERT_NE(c.reads(*session), c.expected) << "the race starts with another value";

        // Changes the shared options as a page's slider does. The session must not depend on the
        // change hook, as the first three rows close their page without calling it.
        options.*c.control = c.value;
        const play::PauseMenu::OptionsHooks& hooks = session->pauseMenu->hooks;
        if (c.changeHook)
            hooks.changed();
        hooks.pageClosed();
        EXPECT_NEAR(c.reads(*session), c.expected, 1e-5) << "right after DONE";
        // One save for one closed page. The value noted inside the callback shows the order: it is
        // the new one only if the race had already taken it by then.
        ASSERT_EQ(readAtSave.size(), 1u);
        EXPECT_NEAR(readAtSave.front(), c.expected, 1e-5) << "applied before the options were saved";

        ++session->series.heat;
        session->restart(nullptr, false);
        EXPECT_NEAR(c.reads(*session), c.expected, 1e-5) << "the next heat";
        session->restart(nullptr, true);
        EXPECT_NEAR(c.reads(*session), c.expected, 1e-5) << "a restart from the pause menu";
    }
}

TEST_F(TrackSessionRun, AShowOffRunKeepsTheSoundtrackAtItsOwnVolume) {
    const game::RaceSpec s = spec("ShowOff", 1);
    game::Options options;
    options.music = 0.5f;
    options.sfx = 0.8f;
    TrackSession::Config c = config(&s);
    c.options = &options;
    auto session = build(c);
    // A factor above 1 would show up in the result if it were applied to the soundtrack. The
    // expected 0.5 is the music option unchanged, and under speech it is halved to 0.25.
    session->driver->session.showOffFactor = 3;  // the most valuable car
    EXPECT_FLOAT_EQ(session->speechMusicVolume(false), 0.5f);
    EXPECT_FLOAT_EQ(session->speechMusicVolume(true), 0.25f) << "ducked under the crew's speech";
}

TEST_F(TrackSessionRun, TheCrewRadioHearsOfBlockedMatesAndThePlayersSpin) {
    game::RaceSpec s = spec("Circuit", 2);
    s.career = true;
    auto session = build(config(&s));
    game::RaceSession& race = session->driver->session;
    EXPECT_EQ(session->speechCar(1, 0).blocked, 0.0f);
    // The radio gets the seconds a mate has been waiting, taken straight from its yield timer, so
    // 1.5 arrives as 1.5.
    race.cars[1].driver.traffic.yieldTimer = 1.5f;  // pulling out from behind a car that blocks it
    EXPECT_FLOAT_EQ(session->speechCar(1, 0).blocked, 1.5f);

    EXPECT_FALSE(session->speechPlayer().spun);
    // The wrong-way flag alone is enough for the player to count as spun; neither speed nor a real
    // turn is needed.
    race.cars[0].progress.wrongWay = true;  // spun round to face back down the road
    race.cars[0].place = 2;
    const game::CrewSpeech::Player me = session->speechPlayer();
    EXPECT_TRUE(me.hasCar);
    EXPECT_TRUE(me.spun);
    EXPECT_EQ(me.place, 2);
}

TEST_F(TrackSessionRun, ASelectHeldAtResumeDoesNotSkipTheOpening) {
    testing_support::TempDir dir;
    testing_support::RaceGame game = testing_support::makeRaceGame();
    // The intro camera file is what keeps the opening in its flyby, state 1. The suite's shared
    // game is used without one, so this test writes a game folder of its own.
    game.scripts["loop2_intro.cam"] =
        testing_support::writeIntroCamera({{30, {testing_support::makeIntroKey(60, 0, 0, 0)}}});
    const std::string folder = testing_support::writeSessionGame(dir, game);
    // The settings folder is new as well, so the controls have to be written again for Return to
    // act as SELECT.
    dir.write("user/controls.toml", std::string(kSessionControls));
    const game::RaceSpec s = spec("Circuit", 1);
    TrackSession::Config c = config(&s);
    c.gameFolder = folder;
    // The screen has a game folder setting of its own; both have to name the new folder.
    c.screenSettings.gameFolder = folder;
    c.settingsFolder = (dir.path() / "user").string();
    auto session = build(c);
    ASSERT_TRUE(session->opening);
    ASSERT_EQ(session->opening->state, 1);
    const std::uint64_t steps = session->driver->session.steps;

    // The pause menu closed with SELECT down: the opening reads the driving set until it is let go.
    session->selectHeld = true;
    frame(*session, {Key::Return});
    frame(*session, {Key::Return});
    EXPECT_EQ(session->opening->state, 1);
    EXPECT_EQ(session->driver->session.steps, steps) << "no race step during the flyby";
    // A frame with the key up clears the flag. The next press is then a new one and ends the
    // flyby, leaving the opening in state 0 and the camera in chase view 0.
    frame(*session);
    EXPECT_FALSE(session->selectHeld);
    frame(*session, {Key::Return});
    EXPECT_EQ(session->opening->state, 0);
    EXPECT_EQ(session->chase.view, 0);
}

}  // namespace
