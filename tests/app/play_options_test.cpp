// The options played on the real program: the language, the units and the music's volume changed
// on their pages, and a second start of the program showing them kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/play_fixture.h"
#include "views/options.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The settings file's value of a key, as written ("key = value").
std::string settingOf(const fs::path& settings, const std::string& key) {
    const std::string text = testing_support::readFileText(settings / "settings.toml");
    const std::size_t at = text.find("\n" + key + " = ");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + key.size() + 4;
    return text.substr(from, text.find_first_of(" \n", from) - from);
}

TEST(PlayThrough, OptionsChangeTheLanguageUnitsAndMusicAndASecondStartKeepsThem) {
    SKIP_WITHOUT_DISPLAY();
    const play_testing::PlayFolders folders;
    const play_testing::PlayRun& run = folders.run;

    play_testing::Frame englishMenu;
    const play_testing::PlayOutcome first =
        play_testing::playProgram(run, play_testing::shotFolder("options"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            englishMenu = player.shot("mainmenu");
            player.tap("Down", 3);  // arcade, custom race, career, options
            player.leave("mainmenu", "Return");
            // The game page: the units (fourth row from DONE) to the other one, the language
            // (the last row) to the next one, then DONE.
            player.waitFor("options");
            player.shot("options");
            player.leave("options", "Return");
            player.waitFor("optionsgame");
            player.tap("Down", 3);
            player.tap("Right");
            player.tap("Down", 4);
            player.tap("Right");
            player.shot("optionsgame-changed");
            player.tap("Up", 7);
            player.leave("optionsgame", "Return");
            // Back on the options in the new language; the audio page is the fifth item.
            player.waitFor("options");
            player.shot("options-new-language");
            player.tap("Down", 4);
            player.leave("options", "Return");
            player.waitFor("optionsaudio");
            player.tap("Down");
            player.hold({"Left"}, 1500ms);  // the music slider down
            player.shot("optionsaudio-changed");
            player.tap("Up");
            player.leave("optionsaudio", "Return");
            player.pass("options", "Escape");
            quitFromMainMenu(player);
        });
    ASSERT_TRUE(first.played);
    ASSERT_EQ(first.failure, "") << first.result.err;
    EXPECT_EQ(first.result.exitCode, 0) << first.result.err;
    EXPECT_EQ(settingOf(run.settings, "language"), std::string("\"") + testing_support::kPlayableLanguage + "\"");
    EXPECT_EQ(settingOf(run.settings, "kph"), "true");
    const std::string music = settingOf(run.settings, "music");
    ASSERT_FALSE(music.empty());
    EXPECT_LT(std::stof(music), game::Options{}.music - 0.3f) << "the slider held left for a second and a half";

    // The second start speaks the chosen language from the first window on.
    play_testing::Frame secondMenu;
    const play_testing::PlayOutcome second =
        play_testing::playProgram(run, play_testing::shotFolder("options-kept"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            secondMenu = player.shot("mainmenu");
            quitFromMainMenu(player);
        });
    ASSERT_TRUE(second.played);
    ASSERT_EQ(second.failure, "") << second.result.err;
    EXPECT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_EQ(settingOf(run.settings, "language"), std::string("\"") + testing_support::kPlayableLanguage + "\"");
    EXPECT_EQ(settingOf(run.settings, "kph"), "true");
    EXPECT_EQ(settingOf(run.settings, "music"), music);
    // The main menu's items read otherwise: the captions are the second language's.
    EXPECT_GT(englishMenu.differences(secondMenu, 0, 0.1f, 0.5f, 0.6f), 50);
    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

}  // namespace
