// A player file that cannot be read, met by the real program: the player is told on screen where
// its copy was kept, before the program writes the file anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(PlayThrough, ASettingsFileThatCannotBeReadIsKeptAndToldOfOnScreen) {
    SKIP_WITHOUT_DISPLAY();
    const play_testing::PlayFolders folders;
    const play_testing::PlayRun& run = folders.run;
    const std::string damaged = "[audio]\nmusic = \n";
    folders.dir.write("user/settings.toml", damaged);

    play_testing::Frame told;
    play_testing::Frame after;
    const play_testing::PlayOutcome outcome =
        play_testing::playProgram(run, play_testing::shotFolder("kept-settings"), [&](play_testing::Player& player) {
            // The message is up over the first window, before anything else can be done.
            if (!player.waitFor("msgbox"))
                return;
            told = player.shot("kept-settings");
            player.leave("msgbox", "Return");
            after = player.shot("after-message", std::chrono::milliseconds(100));
            play_testing::reachMainMenu(player);
            play_testing::quitFromMainMenu(player);
        });
    ASSERT_TRUE(outcome.played);
    ASSERT_EQ(outcome.failure, "") << outcome.result.err;
    EXPECT_EQ(outcome.result.exitCode, 0) << outcome.result.err;

    // The box shows its text; the copy holds the damaged bytes, and the settings were written
    // anew when the new profile became current.
    EXPECT_GT(told.count(0.5f, 0.5f, 1.0f, 1.0f, play_testing::letterPixel), 100);
    EXPECT_GT(told.differences(after, 0.5f, 0.5f, 1.0f, 1.0f), 1000) << "the box goes when answered";
    EXPECT_EQ(testing_support::readFileText(run.settings / "settings.toml.bad"), damaged);
    EXPECT_NE(testing_support::readFileText(run.settings / "settings.toml"), damaged);
    EXPECT_FALSE(fs::exists(run.settings / "settings.toml.bad-2")) << "kept once";
}

}  // namespace
