// What the game's installer and the game itself left in the registry: its folder, its uninstall
// entry and its display and language settings; and the per-user application-data folder where
// the game keeps its settings and saves.
#pragma once

#include <cstdint>
#include <string>

namespace play {

// Every field is filled even when nothing is found.
struct GameRegistry {
    std::string appPath = {};          // "apppath" of the game's key
    std::string installLocation = {};  // "InstallLocation" of the first uninstall entry naming the game
    std::int32_t language = -1;
    std::int32_t rezWidth = 0;  // 0 when absent or not above 0
    std::int32_t rezHeight = 0;
    std::int32_t windowed = -1;
    std::int32_t widescreen = -1;
};

// Reads the game's key under the current user and the uninstall entries under the local machine;
// paths come back as paths of this machine. Never throws.
GameRegistry readGameRegistry();

// The per-user application-data folder: $APPDATA when set; elsewhere the "AppData" shell folder
// of the Wine prefix the game was installed into, as a path of this machine (read once per
// prefix); empty when neither is known.
std::string appDataFolder();

}  // namespace play
