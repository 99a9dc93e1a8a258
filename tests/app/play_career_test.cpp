// A career played on the real program by key presses: a new profile's career from the fly-by to
// the hub, the calendar, the introduction's race day from the meeting through the grid walk and
// the side bet to the race, driven to its results, the aftermath and a purchase at the dealer,
// then leaving the career with a save; a second start continues it at the hub.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "menus/profile_store.h"
#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Drives the race from its opening to the results: throttle held, steering pulses toward the
// ring's inside; true when the results showed.
bool driveToTheResults(play_testing::Player& player) {
    if (!player.waitFor("hud_race", 90s))
        return false;
    player.press("Return");  // skips the opening
    player.shot("race", 1500ms);
    for (int second = 0; second < 90 && !player.showing("hud_race_results"); ++second) {
        player.hold({"Up", "Left"}, 300ms);
        player.hold({"Up"}, 700ms);
    }
    if (!player.waitFor("hud_race_results", 30s))
        return false;
    player.shot("results");
    // Down held past the menu's end reaches quit, its last item, whatever the driving keys moved.
    player.sleep(1s);
    player.press("Down");
    return player.leaveByTap("hud_race_results", "Return");
}

// Presses on until `window` shows: yes to every question, the last choice of the side-bet
// talk (the highest stake), Return on every other page.
bool pressOnTo(play_testing::Player& player, const std::string& window, int most = 40) {
    for (int i = 0; i < most && player.failure.empty(); ++i) {
        if (player.showing(window))
            return true;
        if (player.showing("msgbox")) {
            player.tap("Up");
            player.tap("Return");
        } else if (player.showing("cmsbet")) {
            player.tap("Down", 6);
            player.tap("Return");
        } else {
            player.tap("Return");
        }
        player.sleep(400ms);
    }
    return player.waitFor(window, 5s);
}

TEST(PlayThrough, ACareerFromTheFlyByThroughARaceDayAndAPurchaseIsSavedAndContinued) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::TempDir dir;
    const fs::path game = testing_support::writePlayableGame(dir);
    const testing_support::TempDir programDir;
    const fs::path program = testing_support::writePlayableProgram(TARNVALE_PROGRAM, programDir.path());
    const fs::path settings = dir.path() / "user";
    const play_testing::PlayRun run{.program = program, .game = game, .settings = settings, .timeoutSeconds = 280};

    const play_testing::PlayOutcome first =
        play_testing::playProgram(run, play_testing::shotFolder("career"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            player.tap("Down", 2);  // arcade, custom race, career
            player.leave("mainmenu", "Return");
            if (!player.waitFor("cmsflyby", 60s))
                return;
            player.shot("flyby", 1500ms);
            player.leave("cmsflyby", "Return");
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.shot("hub");
            player.leave("cmsmainmenu", "Return");  // the calendar
            if (!player.waitFor("cmscalendar"))
                return;
            player.shot("calendar");
            // Today's meeting: go to it.
            if (!pressOnTo(player, "cmsatmeeting"))
                return;
            player.shot("meeting");
            if (!pressOnTo(player, "cmscars"))
                return;
            player.shot("cars");
            if (!pressOnTo(player, "cmsgridwalk"))
                return;
            player.shot("gridwalk");
            // The bet button, the rival's car, then the talk until the race starts.
            for (int i = 0; i < 40 && !player.showing("hud_race") && player.failure.empty(); ++i) {
                if (player.showing("msgbox")) {
                    player.tap("Up");
                    player.tap("Return");
                } else if (player.showing("cmsbet")) {
                    if (i < 6)
                        player.shot("bet", 0ms);
                    player.tap("Down", 6);
                    player.tap("Return");
                } else {
                    player.tap("Return");
                }
                player.sleep(400ms);
            }
            if (!driveToTheResults(player))
                return;
            if (!player.waitFor("cmsresults", 30s))
                return;
            player.shot("career-results");
            // The aftermath and its bill, then the dealer: the first car bought.
            if (!pressOnTo(player, "cmsdealer"))
                return;
            player.shot("dealer");
            player.leave("cmsdealer", "Return");
            if (!player.waitFor("cmscarbuy"))
                return;
            player.shot("carbuy");
            if (!pressOnTo(player, "cmsworkshop"))
                return;
            player.shot("workshop");
            player.pass("cmsworkshop", "Escape");
            // Leaving the career saves it.
            if (!player.waitFor("cmsmainmenu"))
                return;
            player.shot("hub-after");
            player.leave("cmsmainmenu", "Escape");
            player.waitFor("msgbox");
            player.tap("Up");
            player.leave("msgbox", "Return");
            play_testing::quitFromMainMenu(player);
        });
    ASSERT_TRUE(first.played);
    ASSERT_EQ(first.failure, "") << first.result.err;
    EXPECT_EQ(first.result.exitCode, 0) << first.result.err;
    const tarnvale::ProfileStore store(settings.string());
    const std::optional<std::vector<unsigned char>> saved = store.readCareer("Kit7");
    ASSERT_TRUE(saved) << "the career was saved";

    // The second start goes from the main menu straight to the hub of the saved career.
    const play_testing::PlayOutcome second =
        play_testing::playProgram(run, play_testing::shotFolder("career-continued"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            player.tap("Down", 2);
            player.leave("mainmenu", "Return");
            if (player.waitForAny({"cmsmainmenu", "cmsflyby"}, 60s) != "cmsmainmenu") {
                player.failure = "the career began anew";
                return;
            }
            player.shot("hub");
            player.leave("cmsmainmenu", "Escape");
            player.waitFor("msgbox");
            player.tap("Up");
            player.leave("msgbox", "Return");
            play_testing::quitFromMainMenu(player);
        });
    ASSERT_TRUE(second.played);
    EXPECT_EQ(second.failure, "") << second.result.err;
    EXPECT_EQ(second.result.exitCode, 0) << second.result.err;
    for (const std::string& line : play_testing::errorLines(settings))
        ADD_FAILURE() << line;
}

}  // namespace
