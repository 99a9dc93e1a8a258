// The way a player reaches the menus in tests: a fixture controls text layered over the game's
// (here empty) controls gives the "UI" map; device snapshots update its actions; the key reader
// and the auto-repeat turn them into one menu code per 1/60 s step.
#pragma once

#include <initializer_list>
#include <memory>

#include "core/game_files.h"
#include "platform/controls_loading.h"
#include "platform/input_actions.h"
#include "platform/window.h"
#include "tests/support/temp_dir.h"
#include "ui/menu_input.h"

namespace ui_testing {

inline const char* const kUiControls = R"([UI]
LEFT = [{ control = "KEY_LEFT" }, { control = "GAMEPAD_DPAD_LEFT" }]
RIGHT = [{ control = "KEY_RIGHT" }, { control = "GAMEPAD_DPAD_RIGHT" }]
UP = [{ control = "KEY_UP" }]
DOWN = [{ control = "KEY_DOWN" }, { control = "GAMEPAD_DPAD_DOWN" }]
START = [{ control = "GAMEPAD_START" }]
SELECT = [{ control = "KEY_RETURN" }, { control = "GAMEPAD_A" }]
BACK = [{ control = "KEY_ESCAPE" }, { control = "GAMEPAD_B" }]
BACK2 = [{ control = "KEY_BACK" }]
SELECT2 = [{ control = "KEY_2" }]
SELECT3 = [{ control = "KEY_3" }]
SELECT4 = [{ control = "KEY_4" }]
SELECT5 = [{ control = "KEY_5" }]
SELECT6 = [{ control = "KEY_6" }]
SELECT7 = [{ control = "KEY_7" }]
)";

class UiPath {
public:
    static constexpr float kStep = 1.0f / 60;

    UiPath() : files_(folder_.path().string()), actions(maps(), "UI", input::Seat{}) {}

    // Holds exactly these keys for one step and returns the keys read and the step's code.
    frontend::UiKeys hold(std::initializer_list<platform::Key> keys) {
        devices.keys.fill(false);
        for (platform::Key key : keys)
            devices.keys[static_cast<std::size_t>(key)] = true;
        actions.update(devices, kStep);
        return reader.read(actions);
    }
    frontend::UiCode step(std::initializer_list<platform::Key> keys) { return input.step(hold(keys), kStep); }
    // One step from what the window's devices hold now: its events polled into `state`.
    frontend::UiCode step(platform::Window& window, platform::InputState& state) {
        window.pollEvents(state);
        actions.update(window.devices(), kStep);
        return input.step(reader.read(actions), kStep);
    }

    platform::Devices devices;

private:
    std::vector<input::ActionMap> maps() { return input::loadControlsOver(files_, kUiControls, "controls.toml", "e"); }

    testing_support::TempDir folder_;
    core::GameFiles files_;

public:
    input::Actions actions;
    play::UiKeyReader reader;
    frontend::UiInput input;
};

}  // namespace ui_testing
