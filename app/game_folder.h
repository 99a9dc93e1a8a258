// Finding the user's own installation of the game: the folder given on the command line, the one
// remembered from an earlier start, the program's own folder, the system's places, and the
// game's registry entries; the folder found is checked for the files the program needs.
#pragma once

#include "platform/game_registry.h"

#include <functional>
#include <string>
#include <vector>

namespace play {

// Where the search looks besides the given folders.
struct GameFolderSources {
    std::string userFolder;          // ends in a separator; empty: nothing is remembered
    std::vector<std::string> hints;  // the platform's places for the game's files
    std::function<GameRegistry()> readRegistry = readGameRegistry;
};

// The absolute, normalised game folder: `given` (the --game value, remembered in the user
// folder's "game-folder.txt" when usable), else the first usable of the remembered folder,
// `ownFolder` (the program's own folder), the platform's hints, the registry's install path and
// the uninstall entry. `testing` refuses every searched place so that the whole list can be seen.
// Throws ProblemError when no usable folder is found or the one found is incomplete.
// `userFolder` is the one start-up found (ending in a separator; empty: nothing is remembered).
std::string resolveGameFolder(const std::string& given, const std::string& ownFolder, bool testing,
                              const std::string& userFolder);

// The same search with the user folder, hints and registry given by the caller.
std::string resolveGameFolder(const std::string& given, const std::string& ownFolder, bool testing,
                              const GameFolderSources& sources);

}  // namespace play
