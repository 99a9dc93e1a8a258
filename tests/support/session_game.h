// The race game with everything a whole race session opens besides the track and the cars: the
// game's text lines ("L<n>" for line n), the shared car textures, and in "ui.dat" the pause
// menu's windows, the message box, the replay panel, the windows shown while a replay is
// prepared ("start_replay", "restart_replay") and the race HUD windows with the crew panel.
#pragma once

#include <string>

#include "tests/support/race_game.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// How many game text lines the session game holds.
inline constexpr int kSessionGameLines = 1940;

// Writes the session game into the folder and returns its path.
std::string writeSessionGame(const TempDir& dir, const RaceGame& game = makeRaceGame());

}  // namespace testing_support
