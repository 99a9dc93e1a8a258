// The program tried as a new player tries it: the real program on the playable game, its own
// screen flow, keys pressed at the X server and each screen told apart by its colour, from the
// start screen through a new profile and an arcade race back to the quit question.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "menus/profile_files.h"
#include "menus/profile_store.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_keys.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where the screens' colours are read: every screen's paper covers the window's lower right.
constexpr float kProbeX = 0.95f;
constexpr float kProbeY = 0.85f;

// How often the key that leaves a screen is pressed at most, and how long each press is held.
constexpr int kAttempts = 3;
constexpr std::chrono::milliseconds kLeaveTime = 4000ms;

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

    testing_support::X11User user;
    ASSERT_TRUE(user.ready()) << "no XTEST extension on the display";
    std::string notReached;
    bool played = false;

    testing_support::ProgramRun run;
    run.program = TARNVALE_PROGRAM;
    run.args = {"--game", game.string(), "--settings", settings.string(), "--window", "320x180"};
    run.environment = testing_support::gpuDriverResidentEnvironment();
    run.environment.push_back({"SDL_AUDIO_DRIVER", "dummy"});
    run.timeoutSeconds = 120;
    run.whileRunning = [&](int pid) {
        if (played)
            return;
        if (!user.attach(pid))
            return;
        played = true;
        user.probe(kProbeX, kProbeY);
        for (const PlayStep& step : playSteps()) {
            if (!user.waitFor(testing_support::playableColour(step.screen), step.limit)) {
                const std::array<int, 3> seen = user.colourAt(kProbeX, kProbeY);
                notReached = std::string(step.screen) + " (the window shows " + std::to_string(seen[0]) + " " +
                             std::to_string(seen[1]) + " " + std::to_string(seen[2]) + ")";
                kill(pid, SIGKILL);
                return;
            }
            for (std::size_t i = 0; i + 1 < step.keys.size(); ++i)
                user.press(step.keys[i].key, step.keys[i].with);
            if (step.keys.empty())
                continue;
            // The last key leaves the screen: it is held until the screen goes, and pressed
            // anew should the program have missed it.
            const Keystroke& last = step.keys.back();
            for (int attempt = 0; attempt < kAttempts; ++attempt)
                if (user.pressUntilGone(last.key, testing_support::playableColour(step.screen), kLeaveTime))
                    break;
        }
    };
    const testing_support::ProgramResult result = testing_support::runProgram(run);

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
