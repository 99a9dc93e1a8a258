// The main loop's passes over a real front end with the career's screens and races on the session
// game, on the recording device with a clock moved by hand: a career meeting's race waited for,
// run under autopilot and handed back to the results page, the first race frame's zero time, a
// race without a route, a pulled-out pad, a long stall, the race's options reaching the menus and
// the brightness moved in a race reaching the device; and, through the real window, Returns
// tapped in passes running one after another.
#include "app/main_loop.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/pass_report.h"
#include "career_screens/front_end_career_screens.h"
#include "core/files.h"
#include "gamedata/languages.h"
#include "menus/options_screens.h"
#include "tests/app/shell_loop.h"
#include "tests/career_screens/race_day_fixture.h"
#include "tests/menus/front_end_fixture.h"
#include "tests/support/dat_writer.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/session_game.h"

namespace {

using platform::Key;

const char* const kLoopFlow = R"(
[window.main]
kind = "menu"
[window.loading]
kind = "careerloading"
on.done = "goto results"
on.left = "goto main"
[window.results]
kind = "careerresults"
on.continue = "goto main"
[message.controller_lost]
text = "pad lost"
)";

// The career's model 1 is the session game's car and its route 1 the session game's loop.
class MainLoopTest : public career_testing::RaceDayTest {
protected:
    void SetUp() override {
        RaceDayTest::SetUp();
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        tables.data->cars[1].name = testing_support::kRaceGameCar;
        dir.write("program/config/record-routes.toml", std::string("1 = 'loop2'\n"));
        event().route = 1;
        event().laps = 1;
        event().crewCount = 2;
        event().prizes = {3000, 1000, 500};
        game.window("msgbox", front_end_testing::messageBoxLayout());
        layout("main", {menu_testing::menuElement("MENU", {"back"})});
        layout("loading", {menu_testing::textElement("TIP_MSG")});
        layout("results", testing_support::meetingLayout().elements);
        raceFolder = testing_support::writeSessionGame(raceDir);
    }
    void TearDown() override {
        shell.reset();
        frontEnd.reset();
        RaceDayTest::TearDown();
    }

    // The front end on `first` with the career's screens, and the shell around it.
    void start(const std::string& first) {
        settings.gameFolder = game.write(dir).string();
        frontend::Flow flow;
        flow.add(kLoopFlow, "frontend.toml");
        frontEnd = std::make_unique<tarnvale::FrontEnd>(device, settings, flow, lines, first, options, [] {});
        auto made = std::make_unique<tarnvale::FrontEndCareerScreens>(
            std::make_unique<tarnvale::CareerRun>(device, settings.gameFolder, frontEnd->lines()), false);
        glue = made.get();
        frontEnd->setCareer(std::move(made));
        shell = std::make_unique<app_testing::ShellLoop>(*frontEnd, device, options, raceFolder,
                                                         (raceDir.path() / "user").string(),
                                                         (dir.path() / "program").string());
        shell->pass();
    }
    // An arcade race of the session game on that route; asked for, it is the pending race.
    static game::RaceSpec arcadeRace(const std::string& route) {
        game::RaceSpec spec = testing_support::sessionRaceSpec("Circuit", 1, 1);
        spec.location = route;
        return spec;
    }
    void askArcadeRace(const std::string& route) { frontEnd->requestArcadeRace(arcadeRace(route)); }
    play::RaceRun* race() const { return shell->passes.race(); }
    std::string shownMessage() const {
        return frontEnd->navigator().message() ? frontEnd->navigator().message()->name : std::string();
    }

    testing_support::TempDir raceDir;
    std::string raceFolder;
    game::Options options;
    std::unique_ptr<tarnvale::FrontEnd> frontEnd;
    tarnvale::FrontEndCareerScreens* glue = nullptr;
    std::unique_ptr<app_testing::ShellLoop> shell;
};

TEST_F(MainLoopTest, ACareerRaceIsWaitedForThenRunsAndItsResultReachesTheResultsPage) {
    start("loading");
    glue->events.begin(*career, kEventSlot);
    const int money = career->state.player.money;
    glue->events.enter();
    ASSERT_TRUE(glue->events.meeting->chooseCars({0}));
    glue->events.meeting->buildGrid();
    glue->events.meeting->grid.push_back({2, 0, 1, 1, "Driver 2"});

    // Asked for before the career has built it, the race is waited for while the menus run on.
    frontEnd->requestRace();
    frontEnd->careerPlace().careerRacePending = true;
    const double menuClock = frontEnd->clock();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(shell->pass());
    EXPECT_FALSE(race());
    EXPECT_GT(frontEnd->clock(), menuClock) << "the menus stepped while the race was not built";
    EXPECT_TRUE(frontEnd->raceRequested());

    glue->events.buildRace();
    ASSERT_TRUE(glue->events.race);
    shell->pass();
    ASSERT_TRUE(race()) << "the race starts in the first pass after it exists";
    const play::TrackSession& session = *race()->session;
    ASSERT_EQ(session.config.entries->size(), 2u);
    EXPECT_TRUE(session.config.career);
    EXPECT_EQ(session.config.respect, glue->events.respect);

    ASSERT_TRUE(shell->leaveRaceResults(20000)) << "the player's car finished and the race was left";
    EXPECT_FALSE(glue->events.race) << "the career took the finishes";
    ASSERT_TRUE(glue->events.result);
    const int place = glue->events.result->playerPlace();
    ASSERT_GE(place, 0);
    ASSERT_LT(place, 2);
    EXPECT_FALSE(frontEnd->raceRequested());

    // The loading window hands over to the results page, which pays the place's prize once.
    ASSERT_TRUE(shell->passUntil([&] { return frontEnd->navigator().top() == "results"; }, 600));
    const int paid = money + event().prizes[static_cast<std::size_t>(place)];
    EXPECT_EQ(career->state.player.money, paid);
    for (int i = 0; i < 30; ++i)
        shell->pass();
    EXPECT_EQ(career->state.player.money, paid);
    shell->press({Key::Return});
    EXPECT_FALSE(glue->events.result);
    EXPECT_NE(event().finished, 0);
}

// Watched, the meeting's grid holds only the rival crews' cars: the race runs without a player's
// car, and its result still reaches the results page.
TEST_F(MainLoopTest, AWatchedMeetingsRaceRunsWithoutAPlayersCarAndItsResultReachesTheResultsPage) {
    start("loading");
    glue->events.begin(*career, kEventSlot);
    glue->events.meeting->watch();
    glue->events.meeting->buildGrid();
    glue->events.meeting->grid = {{2, 0, 1, 1, "Driver 2"}, {3, 0, 2, 1, "Driver 3"}};
    frontEnd->requestRace();
    frontEnd->careerPlace().careerRacePending = true;
    glue->events.buildRace();
    shell->pass();
    ASSERT_TRUE(race()) << "the watched race starts";
    const play::TrackSession& session = *race()->session;
    ASSERT_EQ(session.config.entries->size(), glue->events.meeting->grid.size());
    for (const game::RaceEntry& entry : *session.config.entries)
        EXPECT_FALSE(entry.player);
    ASSERT_TRUE(shell->leaveRaceResults(20000));
    ASSERT_TRUE(glue->events.result) << "the career took the finishes";
    ASSERT_TRUE(shell->passUntil([&] { return frontEnd->navigator().top() == "results"; }, 600));
}

TEST_F(MainLoopTest, ATestDriveRunsTheGarageCarAloneAndTheCarKeepsItsWear) {
    start("main");
    // The garage the test drive's wear goes back to is the open career's.
    game::career::Career& open = *career;
    glue->hub.career = std::move(career);
    glue->testDrive = game::career::testDriveRace(open, 0);
    glue->testDrive->spec.location = "loop2";
    frontEnd->careerPlace().testDriveSlot = 0;
    frontEnd->requestRace();
    shell->pass();
    ASSERT_TRUE(race());
    const play::TrackSession::Config& config = race()->session->config;
    ASSERT_EQ(config.entries->size(), 1u);
    EXPECT_TRUE(config.entries->front().player);
    EXPECT_FALSE(config.career);
    EXPECT_FALSE(config.respect);

    for (int i = 0; i < 240; ++i)
        shell->pass();
    open.state.garage[0].tyreWear = 0.9f;  // the race drives a copy of the car
    const float wear = race()->carFinishes().front().tyreWear;
    ASSERT_TRUE(shell->leaveRaceByPause(600));
    EXPECT_FLOAT_EQ(open.state.garage[0].tyreWear, std::clamp(wear, 0.0f, 1.0f));
    EXPECT_FALSE(frontEnd->raceRequested());
}

TEST_F(MainLoopTest, TheCareersTestDriveStartsOnItsOwnRouteOfThePlayableGame) {
    const testing_support::TempDir playableDir;
    raceFolder = testing_support::writePlayableGame(playableDir);
    start("main");
    game::career::Career& open = *career;
    glue->hub.career = std::move(career);
    glue->testDrive = game::career::testDriveRace(open, 0);
    frontEnd->careerPlace().testDriveSlot = 0;
    frontEnd->requestRace();
    shell->pass();
    ASSERT_TRUE(race()) << "the test drive's route is one of the game's";
    EXPECT_EQ(race()->session->config.trackName, "Quarry");
    EXPECT_FALSE(frontEnd->raceNeverRan());
    for (int i = 0; i < 60; ++i)
        shell->pass();
    EXPECT_TRUE(shell->leaveRaceByPause(600));
}

TEST_F(MainLoopTest, TheFirstRaceUpdateGetsNoTimeWhateverTheLoadingTook) {
    start("main");
    askArcadeRace("loop2");
    // Building the race takes three seconds on the loop's clock.
    shell->loop.raceSetUp = [inner = shell->loop.raceSetUp, this](play::TrackSession::Config& config) {
        inner(config);
        shell->now += std::chrono::seconds(3);
    };
    shell->pass(2.0f);
    ASSERT_TRUE(race());
    EXPECT_EQ(race()->session->driver->session.steps, 0u);
    shell->pass(1.0f / 60);
    EXPECT_EQ(race()->session->driver->session.steps, 1u) << "the next frame is one step, not the loading";
}

TEST_F(MainLoopTest, ARaceWithoutItsRouteReturnsToTheMenusAtOnceWithNoResults) {
    start("main");
    askArcadeRace("nowhere");
    shell->pass();
    EXPECT_FALSE(race());
    EXPECT_FALSE(frontEnd->raceRequested());
    EXPECT_TRUE(frontEnd->raceHandedBack());
    EXPECT_TRUE(frontEnd->raceNeverRan()) << "the loading window goes back with race_failed";
    EXPECT_TRUE(log.has("no route nowhere", 3));
}

TEST_F(MainLoopTest, ARaceWhoseCarCannotBeReadReturnsToTheMenusThatSaySo) {
    start("main");
    game::RaceSpec unreadable = arcadeRace("loop2");
    unreadable.cars.push_back(unreadable.cars.front());
    unreadable.cars.back().car = "";
    unreadable.cars.back().driver = 1;
    frontEnd->requestArcadeRace(unreadable);
    EXPECT_NO_THROW(shell->pass());
    EXPECT_FALSE(race());
    EXPECT_FALSE(frontEnd->raceRequested());
    EXPECT_TRUE(frontEnd->raceHandedBack());
    EXPECT_TRUE(frontEnd->raceNeverRan()) << "the loading window goes back with race_failed";
    EXPECT_TRUE(log.has("race: cannot start: ", 3));
}

TEST_F(MainLoopTest, ATrackThatCannotBeReadFailsOnlyItsOwnRaces) {
    // Sorting before the docks, a track whose definition is cut short.
    const std::filesystem::path archive = std::filesystem::path(raceFolder) / "tracks" / "Alley.dat";
    testing_support::DatWriter()
        .stored("alley.tdf", std::string("Alley"))
        .write(raceDir, std::filesystem::relative(archive, raceDir.path()).string());
    start("main");
    // A route no other track lists may be the damaged track's: that race goes back to the menus.
    askArcadeRace("nowhere");
    EXPECT_NO_THROW(shell->pass());
    EXPECT_FALSE(race());
    EXPECT_TRUE(frontEnd->raceNeverRan()) << "the loading window goes back with race_failed";
    EXPECT_TRUE(log.has("race: cannot start: alley.tdf", 3));
    // The docks' loop races.
    askArcadeRace("loop2");
    shell->pass();
    ASSERT_TRUE(race());
    EXPECT_EQ(race()->session->config.trackName, "Docks");
}

TEST_F(MainLoopTest, APulledPadInUseShowsItsMessageOrPausesTheRace) {
    struct Case {
        const char* name;
        bool racing;
        bool padUsed;
    };
    for (const Case& c : {Case{"menus, pad prompts", false, true}, Case{"menus, keyboard prompts", false, false},
                          Case{"race, pad prompts", true, true}}) {
        SCOPED_TRACE(c.name);
        start("main");
        if (c.racing) {
            askArcadeRace("loop2");
            shell->pass();
            ASSERT_TRUE(race());
        }
        shell->window.scriptPadConnected(true);
        shell->pass();
        if (c.padUsed) {
            shell->window.scriptPadButton(platform::GamepadButton::North, true);
            shell->pass();
            shell->window.scriptPadButton(platform::GamepadButton::North, false);
        } else {
            shell->press({Key::F1});
        }
        shell->pass();
        ASSERT_EQ(shell->tracker.device.pad, c.padUsed);
        shell->window.scriptPadConnected(false);
        shell->pass();
        if (c.racing) {
            ASSERT_TRUE(race());
            EXPECT_EQ(race()->session->pauseMenu->state, play::PauseMenu::kMenu);
        }
        EXPECT_EQ(shownMessage(), !c.racing && c.padUsed ? "controller_lost" : "");
        shell.reset();
        frontEnd.reset();
    }
}

TEST_F(MainLoopTest, AVolumeChangedInTheRacesOptionsReachesTheMenus) {
    start("main");
    askArcadeRace("loop2");
    shell->pass();
    ASSERT_TRUE(race());
    auto* pages = dynamic_cast<play::OptionsScreens*>(race()->session->pauseMenu->optionsScreens.get());
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(&pages->options, &options) << "the pause menu edits the player's options";
    // What the audio page does as its sliders move.
    pages->options.music = 0.25f;
    pages->options.sfx = 0.5f;
    pages->options.speech = 0.75f;
    pages->onChange();
    EXPECT_FLOAT_EQ(frontEnd->audio().musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(frontEnd->audio().effectsVolume, 0.5f);
    EXPECT_FLOAT_EQ(frontEnd->audio().speechVolume, 0.75f);
}

// The graphics page moves the brightness in the options at once; the race's next pass draws with it.
TEST_F(MainLoopTest, ABrightnessChangedWhileARaceRunsReachesTheDeviceAtTheNextRacePass) {
    options.brightness = 0.5f;
    start("main");
    askArcadeRace("loop2");
    shell->pass();
    ASSERT_TRUE(race());
    shell->pass();
    EXPECT_FLOAT_EQ(device.brightness, 0.5f);
    for (const float brightness : {0.9f, 0.2f}) {
        options.brightness = brightness;
        shell->pass();
        ASSERT_TRUE(race());
        EXPECT_FLOAT_EQ(device.brightness, brightness);
    }
}

TEST_F(MainLoopTest, AHitchOfTwoSecondsAdvancesTheRaceByATenthOfASecond) {
    start("main");
    askArcadeRace("loop2");
    shell->pass();
    ASSERT_TRUE(race());
    shell->pass(1.0f / 60);
    const std::uint64_t before = race()->session->driver->session.steps;
    shell->pass(2.0f);
    ASSERT_TRUE(race());
    // 0.1 s is six 1/60 s steps, or five when the race's leftover time falls short; the race's
    // own limit alone would let it take fifteen.
    const std::uint64_t taken = race()->session->driver->session.steps - before;
    EXPECT_GE(taken, 5u);
    EXPECT_LE(taken, 6u);
}

// A test that plays the real program reads after every pass how far the loop has come.
TEST_F(MainLoopTest, WithAReportFileNamedEachPassWritesTheLoopsCountsAndWindow) {
    const std::string report = (raceDir.path() / "passes.txt").string();
    setenv(play::kPassReportVariable, report.c_str(), 1);
    start("main");
    unsetenv(play::kPassReportVariable);
    const auto read = [&report] {
        const std::optional<std::string> text = core::readTextFile(report);
        return text ? play::parsePassCounts(*text) : std::nullopt;
    };
    shell->pass(0.05f);
    shell->pass(2.0f);
    std::optional<play::PassCounts> counts = read();
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->passes, 3u);
    EXPECT_NEAR(counts->seconds, 1.0 / 60 + 0.05 + play::kLongestFrame, 1e-4) << "the frame times as capped";
    EXPECT_EQ(counts->window, "main");
    EXPECT_EQ(counts->keyEvents, 0u) << "scripted keys are no window events";
    askArcadeRace("loop2");
    shell->pass();
    shell->pass();
    counts = read();
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->passes, 5u);
    EXPECT_EQ(counts->window, "race");
    EXPECT_EQ(play::parsePassCounts(play::formatPassCounts(*counts))->seconds, counts->seconds);
    for (const char* broken : {"", "passes 1\nkeys 2\nseconds 3\n", "passes x\nkeys 2\nseconds 3\nwindow a\n",
                               "passes 1\nkeys 2\nseconds 3.5s\nwindow a\n"})
        EXPECT_FALSE(play::parsePassCounts(broken)) << broken;
}

const char* const kChainFlow = R"(
[window.first]
kind = "menu"
on.next = "open second"
[window.second]
kind = "menu"
on.next = "open third"
[window.third]
kind = "menu"
)";

// The first menu opens a window that waits for any key, which then opens the third.
const char* const kPressStartFlow = R"(
[window.first]
kind = "menu"
on.back = "open second"
[window.second]
kind = "pressstart"
next = "third"
[window.third]
kind = "menu"
)";

class MainLoopKeysTest : public front_end_testing::FrontEndTest {
protected:
    // A press and a release of a key at the real window, both before its next poll.
    static void tap(SDL_Scancode scancode, SDL_Keycode key) {
        for (const bool down : {true, false}) {
            SDL_Event event{};
            event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
            event.key.scancode = scancode;
            event.key.key = key;
            event.key.down = down;
            ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
        }
    }
    // Starts the flow on "first" with the shell on a real window, at passes as long as a busy
    // machine's (each runs several menu steps). A key is tapped, one pass runs, Return is tapped
    // at once and four passes run. The windows on top after the first pass and at the end.
    std::pair<std::string, std::string> tapThenReturn(const char* flow, SDL_Scancode scancode, SDL_Keycode key) {
        start(flow, "first");
        auto window = platform::createWindow("menu keys", 64, 48, false);
        app_testing::ShellLoop shell(*frontEnd, device, options, settings.gameFolder, (dir.path() / "user").string(),
                                     (dir.path() / "program").string(), window.get());
        constexpr float kBusyPass = play::kLongestFrame;
        shell.pass(kBusyPass);
        EXPECT_EQ(top(), "first");
        tap(scancode, key);
        shell.pass(kBusyPass);
        const std::string afterFirst = top();
        tap(SDL_SCANCODE_RETURN, SDLK_RETURN);
        for (int i = 0; i < 4; ++i)
            shell.pass(kBusyPass);
        return {afterFirst, top()};
    }
};

// A Return taken in one pass opens the next window within that pass, and a Return tapped at once
// is polled in the very next pass, when the key read held in the poll before. It acts on the
// window that opened.
TEST_F(MainLoopKeysTest, AReturnTappedInThePassAfterTheOneThatOpenedAWindowActsOnIt) {
    SKIP_WITHOUT_DISPLAY();
    page("first", {"next"});
    page("second", {"next"});
    page("third");
    const auto [afterFirst, atEnd] = tapThenReturn(kChainFlow, SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_EQ(afterFirst, "second") << "the Return was taken and the window opened in one pass";
    EXPECT_EQ(atEnd, "third") << "the second Return acts on the window the first one opened";
}

// The same for a window that any key leaves: an Escape taken in one pass opens it, and a Return
// tapped at once is polled in the next pass, while the Escape read held in the poll before. The
// Return is a key going down all the same, and the window takes it.
TEST_F(MainLoopKeysTest, AKeyTappedInThePassAfterAnotherKeyIsAPressForAWindowThatAnyKeyLeaves) {
    SKIP_WITHOUT_DISPLAY();
    page("first");
    page("second", {});
    page("third");
    const auto [afterFirst, atEnd] = tapThenReturn(kPressStartFlow, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    ASSERT_EQ(afterFirst, "second") << "the Escape was taken and the window opened in one pass";
    EXPECT_EQ(atEnd, "third") << "the Return leaves the window the Escape opened";
}

}  // namespace
