// The shell around the main loop in a test: the test window, the race game's files, the menu keys
// and button prompts from the player's own controls, a profile store, the music player and a
// clock the test moves on by hand. Races the loop builds drive themselves, silently, at 320 x 180
// and without their opening flyby.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/front_end_hooks.h"
#include "app/main_loop.h"
#include "core/files.h"
#include "tests/support/test_window.h"
#include "views/controls_presets.h"

namespace app_testing {

// The player's own bindings: the menu and race keys the tests press.
inline constexpr char kShellControls[] = R"([DRIVER1]
PAUSE = [{ control = "KEY_P" }]
[UI]
SELECT = [{ control = "KEY_RETURN" }, { control = "GAMEPAD_A" }]
BACK = [{ control = "KEY_ESCAPE" }]
LEFT = [{ control = "KEY_LEFT" }]
RIGHT = [{ control = "KEY_RIGHT" }]
UP = [{ control = "KEY_UP" }]
DOWN = [{ control = "KEY_DOWN" }]
)";

class ShellLoop {
public:
    // `frontEnd` must be made on `device` and `options`; the race game is the shell's game folder,
    // where the loop builds races from. The player's controls are written into `userFolder`. The
    // loop polls `playerWindow` when given (a real window, whose events the test pushes), else the
    // test window.
    ShellLoop(tarnvale::FrontEnd& frontEnd, gfx::Device& device, game::Options& options, const std::string& raceGame,
              const std::string& userFolder, const std::string& programFolder,
              platform::Window* playerWindow = nullptr)
        : programFolder(programFolder),
          userFolder(userFolder),
          settings(screenSettings(raceGame)),
          gameFiles(raceGame),
          maps(playerControls(gameFiles, options, userFolder)),
          menuActions(maps, "UI", input::Seat{.keyboard = true, .gamepad = 0, .joysticks = true}),
          store(userFolder),
          music(raceGame),
          loop{.args = args,
               .programFolder = this->programFolder,
               .settings = settings,
               .userFolder = this->userFolder,
               .options = options,
               .window = playerWindow ? *playerWindow : static_cast<platform::Window&>(window),
               .device = device,
               .gameFiles = gameFiles,
               .menuActions = menuActions,
               .tracker = tracker,
               .prompts = prompts,
               .frontEnd = frontEnd,
               .store = store,
               .currentProfile = currentProfile,
               .music = music,
               .saveOptions = [] {},
               .clock = [this] { return now; },
               .raceSetUp =
                   [](play::TrackSession::Config& config) {
                       config.autopilot = true;
                       config.withSound = false;
                       config.screenSettings.width = 320;
                       config.screenSettings.height = 180;
                   }},
          passes(loop) {
        args.opening = false;
        play::rebuildPromptPictures(prompts, gameFiles, options, userFolder, programFolder);
    }

    // One pass after `seconds` on the loop's clock; whether the loop goes on.
    bool pass(float seconds = 1.0f / 60) {
        now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(seconds));
        return passes.pass();
    }
    // Passes until `done` holds, at most `limit`; whether it came.
    bool passUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i)
            pass();
        return done();
    }
    // One pass with exactly these keys down, then one with none.
    void press(std::initializer_list<platform::Key> keys) {
        for (platform::Key key : keys)
            window.scriptKey(key, true);
        pass();
        for (platform::Key key : keys)
            window.scriptKey(key, false);
        pass();
    }
    // Waits for the running race's results window and leaves the race through its last entry.
    bool leaveRaceResults(int limit) {
        const auto resultsShown = [this] {
            return passes.race() && passes.race()->session->screen && passes.race()->session->screen->resultsWindow;
        };
        if (!passUntil(resultsShown, limit))
            return false;
        for (int i = 0; i < 3; ++i)
            press({platform::Key::Down, platform::Key::Right});
        press({platform::Key::Return});
        return !passes.race();
    }

    // Pauses the running race and leaves it through its pause menu's quit question.
    bool leaveRaceByPause(int limit) {
        press({platform::Key::P});
        play::PauseMenu* menu = passes.race() ? passes.race()->session->pauseMenu.get() : nullptr;
        if (!menu || menu->state != play::PauseMenu::kMenu)
            return false;
        frontend::Menu* items = menu->pauseWindow->menus->find("MENU");
        items->select(items->find("quit"));
        press({platform::Key::Return});
        press({platform::Key::Up});
        press({platform::Key::Return});
        return passUntil([this] { return !passes.race(); }, limit);
    }

    play::Args args;
    std::string programFolder;
    std::string userFolder;
    play::ScreenSettings settings;
    testing_support::TestWindow window;
    core::GameFiles gameFiles;
    std::vector<input::ActionMap> maps;
    input::Actions menuActions;
    input::PromptDeviceTracker tracker;
    std::unique_ptr<play::PromptPictures> prompts;
    tarnvale::ProfileStore store;
    std::string currentProfile;
    play::MusicPlayer music;
    std::chrono::steady_clock::time_point now{};
    play::MainLoop loop;
    play::MainLoopPasses passes;

private:
    static play::ScreenSettings screenSettings(const std::string& raceGame) {
        play::ScreenSettings made;
        made.gameFolder = raceGame;
        made.width = 320;
        made.height = 180;
        return made;
    }
    static std::vector<input::ActionMap> playerControls(core::GameFiles& files, game::Options& options,
                                                        const std::string& userFolder) {
        std::filesystem::create_directories(userFolder);
        core::replaceFile(std::filesystem::path(userFolder) / "controls.toml", kShellControls);
        options.controlsPreset = play::kCustomPreset;
        files.mount("scripts.dat");
        return play::loadPlayerControls(files, options.controlsPreset, userFolder, {});
    }
};

}  // namespace app_testing
