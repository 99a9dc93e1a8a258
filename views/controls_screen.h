// The CONTROLS page of the options: one row per driving action with its key and pad cells, the
// preset line above them and the reset and done buttons below. The page writes its own elements
// into the window the front end opens for it, captures new controls for the cells, frees them
// elsewhere and saves the player's bindings over the game's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/game_files.h"
#include "platform/input_actions.h"
#include "platform/input_devices.h"
#include "ui/menu_input.h"
#include "views/controls_presets.h"
#include "views/front_end_window.h"

namespace play {

class ControlsScreen {
public:
    struct Row {
        std::string action;  // an action of the "DRIVER1" map
        int half = 0;        // -1 the negative half of a two-way action, +1 the positive, 0 all of it
        std::string label;   // upper case, UTF-8
    };
    enum class Column : std::int32_t { Keyboard = 0, Pad = 1 };
    // What a cell shows: a binding and which of its two controls.
    struct Cell {
        std::uint64_t index = 0;
        bool second = false;
    };

    // The seconds a capture waits for a control.
    static constexpr float kCaptureSeconds = 8;

    ControlsScreen(core::GameFiles& files, std::string folder, const platform::Devices& devices,
                   const std::vector<std::string>& gameText, std::string& optionsPreset);

    // Reloads the texts and rows for the current language.
    void readText(const std::vector<std::string>& gameText);
    // Prepares the page each time its window opens; adds the page's elements to a screen once.
    void open(FrontEndWindow& window);
    void show(FrontEndWindow& window);
    // 0 stay, 1 done, 2 back.
    int step(FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds, float dt);

    // Replaces the list with the "DRIVER1" bindings of the preset `name`.
    void load(const std::string& name, std::vector<input::Binding>& list) const;
    std::size_t presetIndex() const;
    platform::GamepadFamily family() const;
    std::optional<Cell> cell(const Row& row, Column column) const;
    std::string cellText(const Row& row, Column column) const;

    void startCapture();
    // True when a new control for the focused cell was found this step.
    bool capture(input::Control& control, int& direction);
    // Puts the control into the focused cell.
    void assign(const input::Control& control, int direction);
    // Removes the other bindings of the page's actions that use the control.
    void release(const input::Control& control, int direction, std::uint64_t index);
    // Writes the player's "controls.toml"; false when it could not be written. A former file
    // that does not parse is kept aside first (told to `keptAside`), and while it cannot be,
    // nothing is written.
    bool save() const;

    core::GameFiles& files;
    std::string folder;
    std::string userFile;
    const platform::Devices& devices;
    std::vector<std::string> gameText;
    // The options' controls preset (the options record lies above this folder, so the page is
    // handed its one field): read by `open`, set by the done button.
    std::string& optionsPreset;
    std::vector<ControlsPreset> presets;
    std::string preset;
    std::string presetText = "PRESET";
    std::vector<Row> rows;
    std::string keyboardText = "KEYBOARD";
    std::string padText = "PAD";
    std::string noneText = "-";
    std::string pressKeyText = "PRESS A KEY";
    std::string pressPadText = "PRESS A BUTTON";
    std::vector<input::Binding> bindings;
    std::vector<input::Binding> defaults;
    int focusRow = -1;
    Column focusColumn = Column::Keyboard;
    bool capturing = false;
    float captureTime = 0;
    std::set<int> heldKeys;
    std::set<std::pair<std::uint64_t, int>> heldButtons;
    std::vector<std::array<float, platform::kGamepadAxisCount>> axisRest;
    // Told of the path of each copy `save` makes of a controls file that could not be read, for
    // the player to be told where it is.
    std::function<void(const std::string& kept)> keptAside;

private:
    // The page decides an action that is a row's, or whose bindings differ from the defaults'.
    bool decides(const std::string& action) const;
};

}  // namespace play
