// The race's pause menu played on the real program: a race paused and the options opened from the
// pause menu, on the playable game and on a copy that lacks the options' background, then back to
// the race and out of it by the pause menu's quit question.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct PausedOptions {
    play_testing::PlayOutcome outcome;
    play_testing::Frame options;
    std::vector<std::string> errors;
};

// From the paused race's menu to its options, the third of four items: Down held (menus do not
// wrap) to the last item, one tap up, Return.
bool chooseOptions(play_testing::Player& player) {
    player.hold({"Down"}, 1000ms);
    player.tap("Up");
    player.leave("hud_pause", "Return");
    return player.waitFor("opts_ingame_menu");
}

// From the start to an arcade race, paused, its options opened and left, the race resumed, then
// paused again and left by the quit question, and the program quit from the main menu.
PausedOptions pauseAndOpenOptions(const std::vector<std::string>& without, const std::string& shots) {
    const testing_support::TempDir dir;
    const fs::path game = testing_support::writePlayableGame(dir, without);
    const testing_support::TempDir programDir;
    const fs::path program = testing_support::writePlayableProgram(TARNVALE_PROGRAM, programDir.path());
    const fs::path settings = dir.path() / "user";
    PausedOptions seen;
    seen.outcome = play_testing::playProgram(
        {.program = program, .game = game, .settings = settings, .timeoutSeconds = 240},
        play_testing::shotFolder(shots), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            player.leave("mainmenu", "Return");  // arcade
            player.pass("arcadeseries", "Return");
            player.pass("arcaderaces", "Return");
            // The race loads on its own; its opening's fly-by hides the HUD until Return, pressed
            // once, skips it.
            const bool racing = player.walkTo("hud_race", [](const std::string& page) {
                return play_testing::Answer{.key = page == play_testing::kRacePage ? "Return" : ""};
            });
            if (!racing)
                return;
            player.sleep(1500ms);
            // The pause menu's items: continue, restart, options, quit.
            player.press("p");
            if (!player.waitFor("hud_pause"))
                return;
            player.shot("pause");
            if (!chooseOptions(player))
                return;
            seen.options = player.shot("options");
            // Back to the pause menu, and to the race by its first item.
            player.leave("opts_ingame_menu", "Escape");
            player.waitFor("hud_pause");
            player.hold({"Up"}, 1000ms);
            player.leave("hud_pause", "Return");
            player.waitFor("hud_race");
            // Out of the race by the quit question, answered yes.
            player.press("p");
            player.waitFor("hud_pause");
            // Menus do not wrap: Down held reaches quit, the last item, and Up held the answer yes.
            player.hold({"Down"}, 1500ms);
            player.leave("hud_pause", "Return");
            player.waitFor("msgbox");
            player.hold({"Up"}, 1000ms);
            player.leave("msgbox", "Return");
            if (player.waitForAny({"arcaderesults", "arcaderaces"}, 30s) == "arcaderesults")
                player.leaveByTap("arcaderesults", "Return");
            player.pass("arcaderaces", "Escape");
            player.pass("arcadeseries", "Escape");
            play_testing::quitFromMainMenu(player);
        });
    seen.errors = play_testing::errorLines(settings);
    return seen;
}

// Whether a pixel is a window's paper.
bool paperOf(const std::string& window, const std::array<int, 3>& c) {
    const std::array<int, 3> paper = testing_support::playableColour(window);
    for (int i = 0; i < 3; ++i)
        if (std::abs(c[static_cast<std::size_t>(i)] - paper[static_cast<std::size_t>(i)]) > 8)
            return false;
    return true;
}

void expectPlayedToTheEnd(const PausedOptions& seen) {
    ASSERT_TRUE(seen.outcome.played) << "the program's window never showed";
    EXPECT_EQ(seen.outcome.failure, "") << "a screen was not reached\n" << seen.outcome.result.err;
    EXPECT_FALSE(seen.outcome.result.timedOut);
    EXPECT_EQ(seen.outcome.result.exitCode, 0) << seen.outcome.result.err;
    EXPECT_EQ(seen.outcome.result.err.find("Tarnvale stopped"), std::string::npos) << seen.outcome.result.err;
}

TEST(PlayThrough, APausedRaceOpensItsOptions) {
    SKIP_WITHOUT_DISPLAY();
    const PausedOptions seen = pauseAndOpenOptions({}, "pause-options");
    expectPlayedToTheEnd(seen);
    ASSERT_GT(seen.options.width, 0);
    // The background covers the race around the menu.
    const auto background = [](const std::array<int, 3>& c) { return paperOf("opts_ingame_bg", c); };
    EXPECT_GT(seen.options.count(0.05f, 0.8f, 0.45f, 0.95f, background), 100);
    for (const std::string& line : seen.errors)
        EXPECT_EQ(line.find("window"), std::string::npos) << line;
}

TEST(PlayThrough, APausedRaceOpensItsOptionsWithoutTheirBackground) {
    SKIP_WITHOUT_DISPLAY();
    const PausedOptions seen = pauseAndOpenOptions({"opts_ingame_bg"}, "pause-options-without-background");
    expectPlayedToTheEnd(seen);
    ASSERT_GT(seen.options.width, 0);
    // The menu is drawn over the race.
    const auto background = [](const std::array<int, 3>& c) { return paperOf("opts_ingame_bg", c); };
    EXPECT_EQ(seen.options.count(0.05f, 0.8f, 0.45f, 0.95f, background), 0);
    EXPECT_GT(seen.options.count(0.05f, 0.1f, 0.45f, 0.5f, play_testing::letterPixel), 30) << "the menu's items";
    EXPECT_EQ(std::count_if(seen.errors.begin(), seen.errors.end(),
                            [](const std::string& line) {
                                return line.find("pause menu: cannot show window opts_ingame_bg") != std::string::npos;
                            }),
              1);
}

}  // namespace
