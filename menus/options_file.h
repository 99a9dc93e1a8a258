// "settings.toml" in the user folder: saving the options, and loading them at start-up, which
// on the first run assembles them from the platform's defaults and the game's own settings.
#pragma once

#include "core/files.h"
#include "menus/options.h"

#include <string>

namespace tarnvale {

// Writes the options to the user folder's "settings.toml" through the safe write, making the
// folder when missing; false, the former file whole and "cannot write " logged, on failure.
bool saveOptions(const std::string& userFolder, const game::Options& options,
                 core::FileSteps& steps = core::systemFileSteps());

// The options to run with: "settings.toml" read over the defaults (a bad one gives the defaults
// and is left as it is, with a copy kept as "settings.toml.bad", numbered after an earlier copy
// of other bytes; one that cannot be read gives the defaults); without the file, the first run's
// import, written at once. On a first run *madeWithoutProfile (when given) tells whether nothing
// came from the game's profile. *keptAside (when given) receives the path of a copy made by this
// call, for the player to be told of.
game::Options loadOptions(const std::string& userFolder, bool* madeWithoutProfile, std::string* keptAside = nullptr);

// The game's registry value "language" (a Windows primary language number); -1 when absent.
int gameLanguageSetting();

}  // namespace tarnvale
