// The presentation settings that the shell fills at start-up and hands, by const reference, to
// the front end, its screens and windows, and as a copy to each race.
#pragma once

#include <array>
#include <string>

#include "views/game_names.h"

namespace play {

struct ScreenSettings {
    std::string gameFolder = {};
    int width = 1280;
    int height = 720;
    // When not empty, the HUD window a race opens instead of the one its kind chooses.
    std::string hudWindow = {};
    // Window layouts use a 4:3 frame instead of 16:9.
    bool layout43 = false;
    // Changes how a window's text picks its font size tier.
    bool fontLayout = false;
    // Index into the dial colours of the game's car definitions; -1 for none.
    int dialColour = -1;
    bool customDialColours = false;
    // Two RGB triples, used when `customDialColours` is set and `dialColour` picks nothing.
    std::array<float, 6> dialColours = {0, 0, 0, 1, 1, 1};
    // The lap-record file of the current profile; set in a race's copy only.
    std::string recordsFile = {};
    // The race HUD draws with the pixel font instead of a window of the game.
    bool pixelHud = false;
    bool widescreen = false;
    bool showMap = true;
    bool hudAids = true;
    // Speeds in kilometres per hour instead of miles per hour.
    bool kph = false;
    // The current profile's crew name; set in a race's copy only.
    std::string crewName = {};
    // The current profile's name, which names the player's car where its entry gives no driver
    // (an arcade or custom race); set in a race's copy only.
    std::string playerName = {};
    // The names found in the game's files when the game folder was mounted.
    GameNames names = {};
};

}  // namespace play
