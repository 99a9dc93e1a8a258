// Names of controls: as the controls files write them ("KEY_UP", "GAMEPAD_A", "AXIS_X",
// "BUTTON_3"), as the controls page shows them in the player's pad family's wording, and the
// game's own labels for an action's controls.
#pragma once

#include <map>
#include <string>

#include "platform/input_actions.h"

namespace input {

// The game's labels of an action's two controls (Latin-1 bytes); empty when it gives none.
struct ActionLabel {
    std::string first;
    std::string second;
};

// The control a file name stands for, ignoring case; kind None when nothing matches.
Control parseControl(const std::string& text);
// The control's file name; empty when it has none.
std::string controlName(const Control& control);
// The on-screen name. `direction` chooses a stick's half: below 0 the negative end, above 0 the
// positive end, 0 the whole stick.
std::string displayName(const Control& control, platform::GamepadFamily family, int direction);
// The single-quoted labels after the Control and Control2 names of a controls text, by action.
std::map<std::string, ActionLabel> parseActionLabels(const std::string& text);

}  // namespace input
