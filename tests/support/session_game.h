// The race game with everything a whole race session opens besides the track and the cars: the
// game's text lines ("L<n>" for line n), the shared car textures, and in "ui.dat" the pause
// menu's windows, the message box, the replay panel, the windows shown while a replay is
// prepared ("start_replay", "restart_replay") and the race HUD windows with the crew panel.
#pragma once

#include <string>
#include <vector>

#include "gamedata/ui_window.h"
#include "session/track_session.h"
#include "tests/support/race_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"

namespace testing_support {

// How many game text lines the session game holds.
inline constexpr int kSessionGameLines = 1940;

// The session game's English text lines: "L<n>" for line n.
std::vector<std::string> sessionGameLines();

// Writes the session game into the folder and returns its path. Windows already in `ui` are
// written beside the session's own and take the place of a session window of the same name, so
// that menus and races can share one game folder. The windows named in `without` are left out,
// as from a game that lacks them.
std::string writeSessionGame(const TempDir& dir, const RaceGame& game = makeRaceGame(), UiGame ui = UiGame(),
                             const std::vector<std::string>& without = {});

// The pause menu's window ("hud_pause": its menu continue, restart, quit, options) and the race
// HUD's window with the crew panel, as the session game writes them.
assets::UiWindow sessionPauseLayout();
assets::UiWindow sessionHudLayout();

// A race of `kind` ("Circuit", "Sprint" ...) on the session game's loop: `cars` of the race
// game's car, driven by drivers 0 up.
game::RaceSpec sessionRaceSpec(const char* kind, int cars, int laps);

// The set-up of race `spec` (which must outlive it) on the session game in `folder`, under
// autopilot and drawn at 320 x 180, with the player's settings in `settingsFolder`.
play::TrackSession::Config sessionRaceConfig(const std::string& folder, const std::string& settingsFolder,
                                             const game::RaceSpec* spec);

}  // namespace testing_support
