// The two controls formats: the game's controls texts ("controls_dx9_" + language letter +
// ".txt", "controls_xbox.txt", or a "controls.txt" of the player's) and the program's own
// "controls.toml" of the player's bindings. Both readers drop a binding whose control name
// matches nothing and, when `unknown` is given, report it there as the action, ": " and the text.
#pragma once

#include <string>
#include <vector>

#include "platform/input_actions.h"

namespace input {

// The game's format; never fails: lines it does not understand are ignored.
std::vector<ActionMap> parseControls(const std::string& text, std::vector<std::string>* unknown);
std::string writeControls(const std::vector<ActionMap>& maps);

// The program's TOML; throws core::ParseError naming `source` and the line.
std::vector<ActionMap> parseControlsToml(const std::string& text, const std::string& source,
                                         std::vector<std::string>* unknown);
// Maps of one name are merged into one table; names that are not bare TOML keys are quoted.
std::string writeControlsToml(const std::vector<ActionMap>& maps);

// The TOML reader when `path` ends in ".toml" in any case, else the game's reader.
std::vector<ActionMap> parseControlsFile(const std::string& text, const std::string& path,
                                         std::vector<std::string>* unknown);

// Writes the player's controls file safely: the text goes to the path with ".new" appended,
// which then replaces the file, so a failed write leaves the former bindings in place. Throws
// std::runtime_error naming the file when it cannot be written.
void writeControlsFile(const std::string& path, const std::string& text);

}  // namespace input
