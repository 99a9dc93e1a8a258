// The program tried as a new player tries it: the real program on the playable game, its own
// screen flow, keys pressed at the X server and each screen told apart by its colour, from the
// start screen through a new profile and an arcade race back to the quit question.
#include <gtest/gtest.h>


#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "menus/profile_files.h"
#include "menus/profile_store.h"
#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Keystroke {
    std::string key;
    std::vector<std::string> with = {};
};

// One screen to wait for and the keys pressed once it shows.
struct PlayStep {
    const char* screen;
    std::vector<Keystroke> keys;
    std::chrono::milliseconds limit = 20s;
};

// The player's way through the shipped flow. Menus do not wrap, so an arrow pressed past their end
// stays on the last item: a yes/no box starts on "no" below "yes", and the pause menu's last item
// is "quit", reached by pressing down once per item whatever a held key's repeat adds.
const std::vector<PlayStep>& playSteps() {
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
        {"arcaderaces", {{"Return"}}},
        {"arcadeloading", {}},
        {"hud_race", {{"Return"}, {"p"}}, 60s},  // the opening skipped, then the pause key
        {"hud_pause", {{"Down"}, {"Down"}, {"Down"}, {"Return"}}},  // quit
        {"msgbox", {{"Up"}, {"Return"}}},       // yes
        {"arcaderaces", {{"Escape"}}, 30s},
        {"arcadeseries", {{"Escape"}}},
        {"mainmenu", {{"Escape"}}},                // quit? asks the main menu's question
        {"msgbox", {{"Up"}, {"Return"}}},          // yes
    };
    return steps;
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

    const play_testing::PlayOutcome outcome = play_testing::playProgram(
        {.game = game, .settings = settings, .size = "320x180", .timeoutSeconds = 120},
        play_testing::shotFolder("arcade-profile"), [](play_testing::Player& player) {
            for (const PlayStep& step : playSteps()) {
                if (!player.waitFor(step.screen, step.limit))
                    return;
                player.shot(step.screen);
                for (std::size_t i = 0; i + 1 < step.keys.size(); ++i)
                    player.press(step.keys[i].key, step.keys[i].with);
                if (!step.keys.empty())
                    player.leave(step.screen, step.keys.back().key);
            }
        });
    const testing_support::ProgramResult& result = outcome.result;
    const bool played = outcome.played;
    const std::string& notReached = outcome.failure;

    EXPECT_TRUE(played) << "the program's window never showed";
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

}  // namespace
