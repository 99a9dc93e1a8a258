// The action maps every action set is built from: the game's controls texts from "scripts.dat"
// with the player's own controls file layered over them.
#pragma once

#include <string>
#include <vector>

#include "core/game_files.h"
#include "platform/input_actions.h"

namespace input {

// The language's controls text (English when the language has none) and "controls_xbox.txt".
std::vector<ActionMap> loadGameControls(core::GameFiles& files, const std::string& letter);
// `path` when given, else "controls.toml" or "controls.txt" in the settings folder when one can
// be read, else empty.
std::string userControlsFile(const std::string& path, const std::string& settingsFolder);
// The game's controls with the file at `path` over them; the game's alone when the file is
// missing or bad.
std::vector<ActionMap> loadControls(core::GameFiles& files, const std::string& path, const std::string& letter);
// The same with the player's controls text already in memory; `path` chooses its format.
std::vector<ActionMap> loadControlsOver(core::GameFiles& files, const std::string& text, const std::string& path,
                                        const std::string& letter);
// For every action `user` mentions, its bindings replace the game's in every map of that name.
void applyUserControls(std::vector<ActionMap>& maps, const std::vector<ActionMap>& user);

}  // namespace input
