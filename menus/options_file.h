// "settings.toml" in the user folder: saving the options, and loading them at start-up, which
// on the first run assembles them from the platform's defaults and the game's own settings.
#pragma once

#include "core/files.h"
#include "menus/options.h"

#include <string>
#include <vector>

namespace tarnvale {

// A player file that could not be read and was kept aside, for the player to be told of: what
// it is ("settings", or what the profile store names it) and the copy's path.
struct KeptFile {
    std::string what;
    std::string path;
};

// Writes the options to the user folder's "settings.toml" through the safe write, making the
// folder when missing; false, the former file whole and "cannot write " logged, on failure. A
// former file that cannot be read is kept as "settings.toml.bad" first (as loading keeps it);
// while it cannot be kept, or is there but cannot be read at all, nothing is written.
bool saveOptions(const std::string& userFolder, const game::Options& options,
                 core::FileSteps& steps = core::systemFileSteps());

// The options to run with: "settings.toml" read over the defaults (a bad one gives the defaults
// and is left as it is, with a copy kept as "settings.toml.bad", numbered after an earlier copy
// of other bytes; one that cannot be read gives the defaults); without the file, the first run's
// import, written at once. On a first run *madeWithoutProfile (when given) tells whether nothing
// came from the game's profile. *keptAside (when given) receives each copy made by this call:
// the settings file's, and on a first run those of the game's profile files the import could
// not read.
game::Options loadOptions(const std::string& userFolder, bool* madeWithoutProfile,
                          std::vector<KeptFile>* keptAside = nullptr);

// The game's registry value "language" (a Windows primary language number); -1 when absent.
int gameLanguageSetting();

}  // namespace tarnvale
