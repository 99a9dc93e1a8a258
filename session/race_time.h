// The race time text of the head-up display, the race results and the menus that show lap times.
#pragma once

#include <string>

namespace game {

// "mm:ss:ff" of whole minutes, whole seconds and the fraction of a second times 99, truncated
// (so the last field runs from 00 to 98, as the game shows it); negative times read as 00:00:00.
std::string formatRaceTime(float seconds);

}  // namespace game
