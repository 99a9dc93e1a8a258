// Controls presets: the named sets of driving bindings the player chooses between (the game's
// own, the player's own and the ones the program's "controls.toml" adds), and the action maps
// each one gives.
#pragma once

#include <string>
#include <vector>

#include "core/game_files.h"
#include "platform/input_actions.h"

namespace play {

struct ControlsPreset {
    std::string name;   // compared exactly with the options' preset
    std::string label;  // shown on the controls page
    std::string file;   // a controls file under "config/" layered over the game's; empty: none
};

// The preset whose bindings are the player's own "controls.toml".
inline constexpr char kCustomPreset[] = "custom";

// The presets of the program's "controls.toml" that apply to this build, with "classic" first
// and "custom" last unless the file lists them itself. Never throws: faults are logged.
std::vector<ControlsPreset> controlsPresets();
// The file the controls page writes: the user folder (ending in a separator) + "controls.toml".
std::string userControlsPath(const std::string& folder);
// The action maps of a preset: an explicit controls file when one is given, the player's own
// file for "custom", the preset's file for a configured one, the game's controls otherwise.
std::vector<input::ActionMap> loadPlayerControls(core::GameFiles& files, const std::string& preset,
                                                 const std::string& folder, const std::string& controlsFile);

}  // namespace play
