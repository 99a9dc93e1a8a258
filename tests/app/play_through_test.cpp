// The program tried as a new player tries it: the real program on the playable game, its own
// screen flow, keys pressed at the X server and each screen told apart by its colour, from the
// start screen through a new profile, an arcade race and its lap on the records page back to the
// quit question; a custom race with its replay; and a game one of whose tracks cannot be read,
// played on its other track.
#include <gtest/gtest.h>


#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "menus/profile_files.h"
#include "menus/profile_store.h"
#include "tests/app/menu_view_checks.h"
#include "tests/app/play_fixture.h"
#include "tests/support/dat_writer.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_track.h"
#include "tests/support/program_run.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using play_testing::ViewBox;

// The views' boxes on the arcade's and the custom race's pages, as their layouts place them.
constexpr ViewBox kArcadeMapView{0.05f, 0.5f, 0.4f, 0.8f};
constexpr ViewBox kCustomCarView{0.05f, 0.2f, 0.45f, 0.65f};
constexpr ViewBox kCustomMapView{0.05f, 0.55f, 0.4f, 0.85f};
// The custom race set-up's menu, whose captions tell its pages apart.
constexpr play_testing::PageBox kCustomSetupMenu{0.05f, 0.12f, 0.45f, 0.5f};

struct Keystroke {
    std::string key;
    std::vector<std::string> with = {};
};

// One screen to wait for and the keys pressed once it shows; a screen with a view is shot until
// the view shows what `shown` looks for.
struct PlayStep {
    const char* screen;
    std::vector<Keystroke> keys;
    std::chrono::milliseconds limit = 20s;
    std::function<bool(const play_testing::Frame&)> shown = {};
};

// The player's way through the shipped flow to an arcade race. Menus do not wrap, so an arrow
// pressed past their end stays on the last item: a yes/no box starts on "no" below "yes".
const std::vector<PlayStep>& stepsToTheRace() {
    static const std::vector<PlayStep> steps = {
        {"disclaimer", {}},
        {"title", {{"Return"}}},
        {"intro", {{"Return"}}},
        {"driver", {{"Return"}}},  // the new-profile item
        {"keyboard", {{"k", {"Shift_L"}}, {"i"}, {"t"}, {"7"}, {"Return"}}},
        {"cmschooselogo", {{"Return"}}},
        {"cmsmobilechoose", {{"Return"}}},
        {"keyboard", {{"Return"}}},  // the crew name as offered
        {"msgbox", {{"Return"}}},    // the profile is saved
        {"mainmenu", {{"Return"}}},  // arcade
        {"arcadeseries", {{"Return"}}},
        {"arcaderaces", {{"Return"}}, 20s,
         [](const play_testing::Frame& frame) { return play_testing::showsRoute(frame, kArcadeMapView); }},
        {"arcadeloading", {}},
    };
    return steps;
}

// From the arcade's races back to the main menu.
const std::vector<PlayStep>& stepsToTheMainMenu() {
    static const std::vector<PlayStep> steps = {
        {"arcaderaces", {{"Escape"}}, 30s},
        {"arcadeseries", {{"Escape"}}},
    };
    return steps;
}

// Drives a race from its opening to the results, throttle held and steering pulses toward the
// ring's inside, keeping the frames a test looks at; true when the results showed and were left
// by their menu's last item (quit), or with `withReplay` by the replay, whose panel is shot and
// left by its eject key and the question's yes.
struct DrivenRace {
    play_testing::Frame grid, early, later, results, replay;
};
bool driveRace(play_testing::Player& player, DrivenRace& race, bool withPause, bool withReplay = false) {
    if (!player.waitFor("hud_race", 60s))
        return false;
    player.press("Return");  // skips the opening
    race.grid = player.shot("race-grid", 1500ms);
    if (withPause) {
        // The pause menu, and back to the race by its first item.
        player.press("p");
        if (!player.waitFor("hud_pause"))
            return false;
        player.shot("pause");
        player.leave("hud_pause", "Return");
    }
    for (int second = 0; second < 90 && !player.showing("hud_race_results"); ++second) {
        player.hold({"Up", "Left"}, 300ms);
        player.hold({"Up"}, 700ms);
        if (second == 2)
            race.early = player.shot("driving", 0ms);
        if (second == 4)
            race.later = player.shot("driving-later", 0ms);
    }
    if (!player.waitFor("hud_race_results", 30s))
        return false;
    race.results = player.shot("results");
    // The results menu moves one item a press and does not wrap, and the driving keys may have
    // moved its highlight: two taps down reach quit, its last item, from any of its three.
    player.sleep(1s);
    player.tap("Down", 2);
    if (!withReplay)
        return player.leaveByTap("hud_race_results", "Return");
    // The replay, the item above quit.
    player.tap("Up");
    if (!player.leaveByTap("hud_race_results", "Return") || !player.waitFor("hud_replay", 30s))
        return false;
    race.replay = player.shot("replay", 1500ms);
    // Eject asks whether to leave the replay; yes is above no.
    if (!player.leave("hud_replay", "Escape") || !player.waitFor("msgbox"))
        return false;
    player.tap("Up");
    return player.leaveByTap("msgbox", "Return");
}

// Letters drawn in white, or in the green of a highlighted item.
bool litPixel(const std::array<int, 3>& c) {
    return play_testing::letterPixel(c) || (c[1] > 200 && c[0] < 150 && c[2] < 150);
}

// Walks the steps; each screen's shot is kept in `shots` when given.
void walk(play_testing::Player& player, const std::vector<PlayStep>& steps,
          std::map<std::string, play_testing::Frame>* shots = nullptr) {
    for (const PlayStep& step : steps) {
        if (!player.waitFor(step.screen, step.limit))
            return;
        const play_testing::Frame frame =
            step.shown ? play_testing::shotUntil(player, step.screen, step.shown) : player.shot(step.screen);
        if (shots)
            (*shots)[step.screen] = frame;
        for (std::size_t i = 0; i + 1 < step.keys.size(); ++i)
            player.press(step.keys[i].key, step.keys[i].with);
        if (!step.keys.empty())
            player.leave(step.screen, step.keys.back().key);
    }
}

std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = testing_support::readFileText(entry.path());
    return files;
}

// The files added, removed or changed between two listings.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : after)
        if (const auto old = before.find(name); old == before.end() || old->second != bytes)
            changed.push_back(name);
    for (const auto& [name, bytes] : before)
        if (!after.count(name))
            changed.push_back(name);
    return changed;
}

TEST(PlayThrough, ANewPlayerMakesAProfileRacesInTheArcadeAndQuits) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::TempDir dir;
    const fs::path game = testing_support::writePlayableGame(dir);
    const std::map<std::string, std::string> gameBefore = filesBelow(game);
    const testing_support::TempDir userDir;
    const fs::path settings = userDir.path() / "user";

    const testing_support::TempDir programDir;
    const fs::path program = testing_support::writePlayableProgram(TARNVALE_PROGRAM, programDir.path());
    DrivenRace arcade;
    std::map<std::string, play_testing::Frame> pages;
    const play_testing::PlayOutcome outcome = play_testing::playProgram(
        {.program = program, .game = game, .settings = settings, .size = "640x360", .timeoutSeconds = 280},
        play_testing::shotFolder("arcade"), [&](play_testing::Player& player) {
            walk(player, stepsToTheRace(), &pages);
            if (!driveRace(player, arcade, true))
                return;
            if (player.waitForAny({"arcaderesults", "arcaderaces"}, 30s) == "arcaderesults")
                player.leaveByTap("arcaderesults", "Return");
            walk(player, stepsToTheMainMenu());
            // The records of the extras, which now hold the arcade race's lap.
            if (!play_testing::openRecords(player))
                return;
            // Once the columns' rows have slid in.
            pages["hiscores"] = player.shot("hiscores", 2s);
            if (!player.leave("hiscores", "Escape") || !player.pass("extras", "Escape"))
                return;
            play_testing::quitFromMainMenu(player);
        });
    const testing_support::ProgramResult& result = outcome.result;
    const bool played = outcome.played;
    const std::string& notReached = outcome.failure;

    EXPECT_TRUE(played) << "the program's window never showed";
    // The arcade race's route preview shows the route on the city.
    EXPECT_TRUE(play_testing::showsRoute(pages["arcaderaces"], kArcadeMapView)) << "the arcade race's route";
    // At the start: the player's car ahead of the camera (the lower middle mostly neither road,
    // grass nor sky), the road under it (dark grey), an opponent beside it (the same in the left
    // third), the HUD's place and lap texts in the upper left.
    const play_testing::Frame& grid = arcade.grid;
    ASSERT_GT(grid.width, 0);
    const auto road = [](const std::array<int, 3>& c) {
        return std::abs(c[0] - 70) < 25 && std::abs(c[1] - 70) < 25 && std::abs(c[2] - 76) < 25;
    };
    const auto car = [&road](const std::array<int, 3>& c) {
        const bool sky = c[2] > c[0] + 30;
        const bool grass = c[1] > c[0] + 30 && c[1] > c[2];
        return !road(c) && !sky && !grass;
    };
    const int box = grid.width * grid.height * 3 / 40;  // a tenth of the width by a quarter of the height, three times
    EXPECT_GT(grid.count(0.35f, 0.6f, 0.65f, 0.85f, car), box / 2) << "the player's car";
    EXPECT_GT(grid.count(0, 0.5f, 1, 1, road), grid.width * grid.height / 20) << "the road";
    EXPECT_GT(grid.count(0, 0.5f, 0.3f, 0.72f, car), grid.width * grid.height / 100) << "an opponent";
    EXPECT_GT(grid.count(0.02f, 0.02f, 0.3f, 0.14f, play_testing::letterPixel), 30) << "the place and lap";
    // Accelerating, the speed reads otherwise from one second to the next: the figures on the
    // speedometer, which both shots show.
    for (const play_testing::Frame* shot : {&arcade.early, &arcade.later})
        EXPECT_GT(play_testing::speedFigurePixels(*shot), 20) << "the speed's figures";
    EXPECT_GT(play_testing::speedChanges(arcade.early, arcade.later), play_testing::kSpeedChangePixels) << "the speed";
    // The results list the four cars, one a row, each with its driver's name (the player's the
    // profile's), and no fifth.
    for (int row = 0; row < 4; ++row) {
        const float top = 0.1f + 0.07f * static_cast<float>(row);
        EXPECT_GT(arcade.results.count(0.5f, top, 0.95f, top + 0.06f, play_testing::letterPixel), 20) << "row " << row;
        EXPECT_GT(arcade.results.count(0.12f, top, 0.34f, top + 0.06f, play_testing::letterPixel), 20)
            << "the name of row " << row;
    }
    EXPECT_EQ(arcade.results.count(0.5f, 0.38f, 0.95f, 0.44f, play_testing::letterPixel), 0) << "a fifth row";
    // The intro page plays the game's intro movie over most of the window.
    const ViewBox introMovie{0.1f, 0.1f, 0.9f, 0.8f};
    EXPECT_GT(play_testing::drawnPixels(pages["intro"], introMovie, "intro"), introMovie.pixels(pages["intro"]) / 2)
        << "the intro movie";
    // The records: the first district's first route holds the arcade race's lap, by the new
    // profile, with its time; the second route's time is still the dashes of no record.
    // The first row is the columns' selected item, whose letters pulse: they are told from the
    // paper by being lighter.
    const play_testing::Frame& records = pages["hiscores"];
    const std::array<int, 3> recordsPaper = testing_support::playableColour("hiscores");
    const auto written = [&recordsPaper](const std::array<int, 3>& c) {
        return c[0] > recordsPaper[0] + 25 && c[1] > recordsPaper[1] + 25 && c[2] > recordsPaper[2] + 25;
    };
    const float row = (0.06f * static_cast<float>(records.height) + 3) / static_cast<float>(std::max(1, records.height));
    EXPECT_GT(records.count(0.46f, 0.1f, 0.62f, 0.1f + row, written), 20) << "the record's holder";
    const int recordTime = records.count(0.63f, 0.1f, 0.79f, 0.1f + row, written);
    const int noTime = records.count(0.63f, 0.1f + row, 0.79f, 0.1f + 2 * row, written);
    EXPECT_GT(noTime, 20) << "the dashes of no record";
    EXPECT_GT(recordTime, noTime * 3 / 2) << "the record's time";
    EXPECT_EQ(notReached, "") << "a screen was not reached\n" << result.err;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const char* report : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(result.err.find(report), std::string::npos) << result.err;

    EXPECT_TRUE(fs::is_regular_file(settings / "settings.toml"));
    EXPECT_NE(testing_support::readFileText(settings / "settings.toml").find("profile = \"Kit7\""), std::string::npos)
        << "the new profile is the current one";
    // The typed name, its capital from the shift key, names the profile.
    const tarnvale::ProfileStore store(settings.string());
    const std::optional<tarnvale::ProfileStore::Profile> profile = store.find("Kit7");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, "Kit7");
    for (const char* file : {tarnvale::kNameFile, tarnvale::kContainerFile, tarnvale::kProfileFile})
        EXPECT_TRUE(fs::is_regular_file(profile->folder / file)) << file;
    EXPECT_TRUE(store.readArcade("Kit7")) << "with its arcade progress";
    const fs::path log = settings / "tarnvale.log";
    EXPECT_EQ(fs::exists(log) ? testing_support::readFileText(log) : std::string(), "");
    EXPECT_EQ(changedFiles(gameBefore, filesBelow(game)), std::vector<std::string>()) << "the game folder is only read";
}

// A custom race on a start of its own, so that it plays beside the arcade's on a machine of
// several cores: the car turning on its page, the route's preview, the race and its replay.
TEST(PlayThrough, ANewPlayerRacesACustomRaceAndWatchesItsReplay) {
    SKIP_WITHOUT_DISPLAY();
    const play_testing::PlayFolders folders;
    play_testing::PlayRun run = folders.run;
    run.timeoutSeconds = 280;
    DrivenRace custom;
    std::map<std::string, play_testing::Frame> pages;
    play_testing::TurningCar customCar;
    const play_testing::PlayOutcome outcome = play_testing::playProgram(
        run, play_testing::shotFolder("custom-race"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            // A custom race: the car group, the car, the race type, every set-up page's first
            // choice (one lap, one opponent), the race, then back to the main menu.
            const bool reached = play_testing::openCustomSetUp(player, [&](const char* window) {
                if (std::string(window) == "customcar")
                    customCar = play_testing::shotTurningCar(player, window, window, kCustomCarView);
                else
                    player.shot(window);
            });
            if (!reached)
                return;
            pages["customsetup"] = play_testing::shotUntil(player, "customsetup", [](const play_testing::Frame& frame) {
                return play_testing::showsRoute(frame, kCustomMapView);
            });
            // Each of the set-up's pages is a menu of its own in the window's menu box; the race
            // loads on its own.
            player.walkTo("hud_race", [](const std::string& window) -> play_testing::Answer {
                if (window == "customsetup")
                    return {.taps = {{"Up", 6}}, .pages = kCustomSetupMenu};
                return {.key = {}};
            });
            if (!driveRace(player, custom, false, true))
                return;
            for (const char* window : {"customsetup", "customtype", "customcar", "customgroups"})
                if (!player.pass(window, "Escape", 30s))
                    return;
            play_testing::quitFromMainMenu(player);
        });
    ASSERT_TRUE(outcome.played) << "the program's window never showed";
    EXPECT_TRUE(play_testing::showsRoute(pages["customsetup"], kCustomMapView)) << "the custom race's route";
    play_testing::expectTurningCar(customCar, kCustomCarView, "customcar");
    // The custom race's two cars, the player and one opponent.
    for (int row = 0; row < 2; ++row) {
        const float top = 0.1f + 0.07f * static_cast<float>(row);
        EXPECT_GT(custom.results.count(0.5f, top, 0.95f, top + 0.06f, play_testing::letterPixel), 20) << "row " << row;
    }
    // The replay's panel over the custom race: its paper along the bottom, the state line and
    // the commands in letters.
    const play_testing::Frame& replay = custom.replay;
    const std::array<int, 3> panel = testing_support::playableColour("hud_replay");
    const auto onPanel = [&panel](const std::array<int, 3>& c) { return play_testing::nearColour(c, panel, 11); };
    EXPECT_GT(replay.count(0, 0.72f, 1, 1, onPanel), replay.width * replay.height / 8) << "the replay's panel";
    EXPECT_GT(replay.count(0.03f, 0.73f, 0.33f, 0.78f, litPixel), 20) << "the replay's state";
    EXPECT_GT(replay.count(0.02f, 0.78f, 0.98f, 0.84f, litPixel), 200) << "the replay's commands";
    EXPECT_EQ(outcome.failure, "") << "a screen was not reached\n" << outcome.result.err;
    EXPECT_FALSE(outcome.result.timedOut);
    EXPECT_EQ(outcome.result.exitCode, 0) << outcome.result.err;
    for (const char* report : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(outcome.result.err.find(report), std::string::npos) << outcome.result.err;
    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

// A damaged track definition is named once at start-up and fails nothing but its own races: the
// program reaches the main menu and races the arcade's first race on the other track.
TEST(PlayThrough, ATrackThatCannotBeReadIsNamedOnceAndTheOtherTrackRaces) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::TempDir dir;
    const fs::path game = testing_support::writePlayableGame(dir);
    // The quarry's archive again, its definition cut short.
    const testing_support::SmallTrack quarry =
        testing_support::makeRingTrack(testing_support::playableTrackLooks().at(1));
    ASSERT_EQ(quarry.name, "Quarry");
    testing_support::DatWriter archive;
    for (auto [name, bytes] : quarry.archiveEntries) {
        if (name == "quarry.tdf")
            bytes.resize(bytes.size() - 3);
        archive.stored(name, bytes);
    }
    archive.write(dir, "tracks/Quarry.dat");
    const testing_support::TempDir userDir;
    const fs::path settings = userDir.path() / "user";
    const testing_support::TempDir programDir;
    const fs::path program = testing_support::writePlayableProgram(TARNVALE_PROGRAM, programDir.path());

    DrivenRace race;
    const play_testing::PlayOutcome outcome = play_testing::playProgram(
        {.program = program, .game = game, .settings = settings, .size = "640x360", .timeoutSeconds = 300},
        play_testing::shotFolder("damaged-track"), [&](play_testing::Player& player) {
            walk(player, stepsToTheRace());
            if (!driveRace(player, race, false))
                return;
            if (player.waitForAny({"arcaderesults", "arcaderaces"}, 30s) == "arcaderesults")
                player.leaveByTap("arcaderesults", "Return");
            walk(player, stepsToTheMainMenu());
            play_testing::quitFromMainMenu(player);
        });

    EXPECT_TRUE(outcome.played) << "the program's window never showed";
    EXPECT_EQ(outcome.failure, "") << "a screen was not reached\n" << outcome.result.err;
    EXPECT_FALSE(outcome.result.timedOut);
    EXPECT_EQ(outcome.result.exitCode, 0) << outcome.result.err;
    for (const char* report : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(outcome.result.err.find(report), std::string::npos) << outcome.result.err;
    ASSERT_GT(race.results.width, 0);
    for (int row = 0; row < 4; ++row) {
        const float top = 0.1f + 0.07f * static_cast<float>(row);
        EXPECT_GT(race.results.count(0.5f, top, 0.95f, top + 0.06f, play_testing::letterPixel), 20) << "row " << row;
    }
    const std::vector<std::string> errors = play_testing::errorLines(settings);
    ASSERT_GE(errors.size(), 1u) << testing_support::readFileText(settings / "tarnvale.log");
    EXPECT_EQ(errors[0].rfind("error: tracks/Quarry.dat: quarry.tdf", 0), 0u) << errors[0];
    // Its routes are numbered from its definition: the lines after it name only what that costs,
    // the district whose caption ("Pit") no readable track now carries, and the track's routes
    // (the arcade's race there, the show-off route the arcade opens).
    std::vector<std::string> quarryNames = {"\"quarry\""};
    for (const std::string& route : testing_support::routesOf(testing_support::playableTrackLooks().at(1)))
        quarryNames.push_back("\"" + core::toLower(route) + "\"");
    for (std::size_t i = 1; i < errors.size(); ++i) {
        const std::string& error = errors[i];
        const bool route = error.find("record-routes.toml") != std::string::npos &&
                           std::any_of(quarryNames.begin(), quarryNames.end(), [&error](const std::string& name) {
                               return error.find(name) != std::string::npos;
                           });
        const bool district = error.find("custom-race.toml: districts") != std::string::npos &&
                              error.find("\"Pit\"") != std::string::npos;
        EXPECT_TRUE(route || district) << error;
    }
}

}  // namespace
