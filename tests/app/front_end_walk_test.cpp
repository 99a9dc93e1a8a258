// A seeded random walk through the whole front end in one process: the program's own screen flow
// over the generated playable game, set up as the shell sets it up (profile store in a temporary
// user folder, career, music player, controls page), driven by the shell's own main loop with
// random menu keys; a second walk goes through the career's pages on the career walk's game. Races
// started on the way run under autopilot to their end. After every step
// the walk checks that no loading window has waited beyond its bound and that every profile on
// disk still reads; the sanitizers watch the rest. The same seed walks the same way; the seed is
// named on failure, and TARNVALE_WALK_SEED and TARNVALE_WALK_STEPS replay a walk or run a longer
// one by hand.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/career_hookup.h"
#include "app/front_end_hooks.h"
#include "app/menu_pass.h"
#include "career/career_state.h"
#include "core/crt_random.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "core/text.h"
#include "gamedata/game_text.h"
#include "gamedata/languages.h"
#include "menus/front_end.h"
#include "menus/profile_store.h"
#include "session/track_session.h"
#include "tests/app/career_walk_fixture.h"
#include "tests/app/shell_loop.h"
#include "tests/support/playable_game.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "ui/flow.h"
#include "views/controls_screen.h"

namespace {

// The walk of the test command; a longer one is run by hand with TARNVALE_WALK_STEPS.
constexpr int kWalkSteps = 1500;
constexpr std::uint32_t kWalkSeed = 77;
// A loading window goes back by itself after at most a few seconds without a race; the walk
// allows it twice that, counted in passes of 1/60 s on top while no race runs.
constexpr int kLoadingBoundPasses = 60 * 5;

// The keys the walk presses, the menu's moves more often than the rest.
const platform::Key kWalkKeys[] = {
    platform::Key::Up,     platform::Key::Down,   platform::Key::Left,      platform::Key::Right,
    platform::Key::Up,     platform::Key::Down,   platform::Key::Left,      platform::Key::Right,
    platform::Key::Return, platform::Key::Return, platform::Key::Return,    platform::Key::Escape,
    platform::Key::Escape, platform::Key::A,      platform::Key::Backspace, platform::Key::Digit1,
};

std::uint32_t fromEnvironment(const char* name, std::uint32_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

// The program's own flow, every configuration layer's copy as the shell reads them.
frontend::Flow programFlow() {
    frontend::Flow flow;
    for (const core::GameFiles::ConfigText& text : core::GameFiles::readConfigLayers("frontend.toml"))
        flow.add(text.text, text.source);
    return flow;
}

class FrontEndWalk : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        assets::setLanguage(assets::englishLanguage());
        core::setLayers({TARNVALE_SOURCE_TREE, {}});
        gameFolder = testing_support::writePlayableGame(gameDir);
        flow = programFlow();
    }
    // The career walk's game instead: the career's windows and data over the race game, the
    // career's own configuration, a profile of the player's, the walk from the main menu.
    void useCareerGame() {
        career_walk::writeCareerWalkProgram(programDir);
        core::setLayers({(programDir.path() / "program").string(), {}});
        gameFolder = career_walk::writeCareerWalkGame(careerGameDir);
        flow = career_walk::shippedFlow();
        start = "mainmenu";
        profileName = career_walk::kWalkProfile;
    }
    void TearDown() override {
        stopProgram();
        unsetenv("TARNVALE_CAREER_SEED");
        assets::setLanguage(assets::englishLanguage());
        core::setLayers({});
    }

    // The front end on the start screen with everything the shell gives it, inside the shell's
    // loop; `userFolder` is fresh for each walk.
    void startProgram(const std::string& userFolder) {
        setenv("TARNVALE_CAREER_SEED", "20261215", 1);
        options = game::Options{};
        core::GameFiles files(gameFolder);
        files.mount("scripts.dat");
        lines = assets::readGameText(files);
        play::ScreenSettings settings;
        settings.gameFolder = gameFolder;
        settings.width = 320;
        settings.height = 180;
        frontEnd = std::make_unique<tarnvale::FrontEnd>(device, settings, flow, lines, start, options, [] {});
        shell = std::make_unique<app_testing::ShellLoop>(*frontEnd, device, options, gameFolder, userFolder,
                                                         std::string(TARNVALE_SOURCE_TREE));
        if (!profileName.empty()) {
            ASSERT_TRUE(shell->store.create({profileName, "Night Owls", 3, 0}, {}));
            shell->currentProfile = profileName;
        }
        frontEnd->setControls(std::make_unique<play::ControlsScreen>(shell->gameFiles, userFolder,
                                                                     shell->window.devices(), lines,
                                                                     options.controlsPreset));
        profile = std::make_unique<play::ShellProfile>(
            play::ShellProfile{shell->userFolder, options, shell->store, shell->currentProfile});
        frontEnd->setProfiles(play::makeProfileActions(*profile, play::frontEndArcadeLoader(*frontEnd)),
                              shell->currentProfile);
        frontEnd->setRecordsPath([this] { return shell->store.recordsPath(); });
        frontEnd->setArcadeWriter([this](const assets::ArcadeSave& save) {
            return !shell->currentProfile.empty() && shell->store.writeArcade(shell->currentProfile, save);
        });
        play::installCareer(*frontEnd, play::makeCareerProfile(*profile));
        frontEnd->setMusicPlayer(&shell->music);
    }

    // The hooks into the shell go before the shell, the front end last.
    void stopProgram() {
        if (frontEnd) {
            frontEnd->setMusicPlayer(nullptr);
            frontEnd->setCareer(nullptr);
            frontEnd->setProfiles({}, {});
            frontEnd->setRecordsPath(nullptr);
            frontEnd->setArcadeWriter(nullptr);
        }
        shell.reset();
        profile.reset();
        frontEnd.reset();
    }

    // Runs the race the loop started to its end under autopilot and leaves its results.
    void finishRace() {
        for (int i = 0; i < 3000 && shell->passes.race() && shell->passes.race()->session->outcomes.empty(); ++i)
            shell->pass(play::kLongestFrame);
        if (shell->passes.race() && !shell->leaveRaceResults(600))
            shell->leaveRaceByPause(600);
        ASSERT_FALSE(shell->passes.race()) << "the race ended";
        ++races;
    }

    // Every profile on disk reads: its container, its arcade section and its career.
    void checkProfiles() {
        for (const tarnvale::ProfileStore::Profile& found : shell->store.profiles()) {
            ASSERT_TRUE(shell->store.read(found.name)) << "profile " << found.name;
            ASSERT_TRUE(shell->store.readArcade(found.name)) << "profile " << found.name;
            if (const auto career = shell->store.readCareer(found.name)) {
                EXPECT_NO_THROW(game::career::readCareerSave(*career)) << "profile " << found.name;
            }
        }
    }

    // The walk of the test command, or of TARNVALE_WALK_SEED and TARNVALE_WALK_STEPS, with what it
    // reached.
    void randomWalk() {
        const std::uint32_t seed = fromEnvironment("TARNVALE_WALK_SEED", kWalkSeed);
        const int count = static_cast<int>(fromEnvironment("TARNVALE_WALK_STEPS", kWalkSteps));
        const std::vector<std::string> tops = walk(seed, count, (userDir.path() / "user").string());
        const std::set<std::string> reached(tops.begin(), tops.end());
        std::cout << "walk seed " << seed << ": " << tops.size() << " steps, " << races << " races, "
                  << reached.size() << " windows:";
        for (const std::string& name : reached)
            std::cout << " " << name;
        std::cout << "\n";
    }

    // The walk: `count` random key presses from the start screen. Returns the window on top
    // after each step.
    std::vector<std::string> walk(std::uint32_t seed, int count, const std::string& userFolder) {
        SCOPED_TRACE("walk seed " + std::to_string(seed) + " (replay with TARNVALE_WALK_SEED=" +
                     std::to_string(seed) + ")");
        std::srand(seed);
        core::CrtRandom random{seed};
        startProgram(userFolder);
        if (HasFailure())
            return {};
        std::vector<std::string> tops;
        int waiting = 0;
        for (int step = 0; step < count && !HasFailure(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step) + " on " + frontEnd->navigator().top());
            const platform::Key key = kWalkKeys[static_cast<std::size_t>(random.next()) % std::size(kWalkKeys)];
            const int settle = 1 + random.next() % 4;
            // What would stop the program ends the walk, naming the step.
            try {
                shell->window.scriptKey(key, true);
                shell->pass();
                shell->window.scriptKey(key, false);
                for (int i = 0; i < settle; ++i)
                    shell->pass();
                // Quitting ends the program; the walk goes on from where it was.
                frontEnd->forgetQuit();
                if (shell->passes.race()) {
                    finishRace();
                    waiting = 0;
                }
            } catch (const std::exception& error) {
                ADD_FAILURE() << "the program stops on " << frontEnd->navigator().top() << ": " << error.what();
                break;
            }
            const frontend::Flow::Entry* entry = frontEnd->flow().window(frontEnd->navigator().top());
            const std::string kind = entry ? core::toLower(entry->get("kind", "")) : std::string();
            const bool loading = kind == "arcadeloading" || kind == "customloading" || kind == "careerloading";
            waiting = loading ? waiting + 1 + settle : 0;
            EXPECT_LE(waiting, kLoadingBoundPasses) << "the loading window waits for a race that never comes";
            checkProfiles();
            tops.push_back(frontEnd->navigator().top());
        }
        return tops;
    }

    testing_support::TempDir gameDir;
    testing_support::TempDir careerGameDir;
    testing_support::TempDir programDir;
    frontend::Flow flow;
    std::string start = "disclaimer";
    std::string profileName;
    testing_support::TempDir userDir;
    std::string gameFolder;
    testing_support::RecordingDevice device;
    game::Options options;
    std::vector<std::string> lines;
    std::unique_ptr<tarnvale::FrontEnd> frontEnd;
    std::unique_ptr<app_testing::ShellLoop> shell;
    std::unique_ptr<play::ShellProfile> profile;
    int races = 0;
};

TEST_F(FrontEndWalk, RandomKeysNeverLockTheFrontEndOrDamageAProfile) {
    randomWalk();
}

// The same over the career's pages, until the generated game holds the career's data as well.
TEST_F(FrontEndWalk, RandomKeysThroughTheCareerNeverLockItOrDamageTheProfile) {
    useCareerGame();
    randomWalk();
}

TEST_F(FrontEndWalk, TheSameSeedWalksTheSameWay) {
    const std::vector<std::string> first = walk(5, 300, (userDir.path() / "first").string());
    stopProgram();
    const std::vector<std::string> second = walk(5, 300, (userDir.path() / "second").string());
    EXPECT_EQ(first, second);
}

}  // namespace
