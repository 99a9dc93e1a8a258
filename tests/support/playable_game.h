// A whole small game folder the program can be played on from its start screen: the session
// game (the race fixture's track and car, the race's windows and text lines) with the arcade's
// five races on the track's loop, the game's controls text with the keyboard's driving keys, the
// intro camera of the loop, and every window of the program's own screen flow
// (tests/support/playable_windows.h). Every window is painted in a colour of its own, so that a
// test can tell from one presented pixel which screen is up.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/playable_windows.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

struct PlayableScreen {
    const char* window;  // the layout's name in "ui.dat"
    std::array<int, 3> colour;  // red, green, blue of its paper
};

// The colour of a window's paper: the flow's windows', the race HUD's (its lower right quarter)
// and the pause menu's.
std::array<int, 3> playableColour(const std::string& window);
// The race's windows with a paper: the HUD, the pause menu, the finish message, the results, the
// challenge's results and the replay's panel.
std::vector<std::string> playableRaceScreens();

// Where the race HUD's speedometer in the lower right corner writes the speed, fractions of the
// window: the line across the dial below its middle (left, top, width, height), the figures
// centred on it in the letter font, over the dial's face (the race draws them in the colour the
// player set for the HUD's figures).
inline constexpr std::array<float, 4> kHudSpeedLine = {0.84f, 0.87f, 0.15f, 0.06f};

// Writes the game into the folder and returns the game folder's path. The windows named in
// `without` are left out of its "ui.dat", as from a game that lacks them.
std::string writePlayableGame(const TempDir& dir, const std::vector<std::string>& without = {});

// Makes `folder` a program folder for the playable game: the built program at `program` (linked,
// else copied) with its own "config" and "data", and the game's second language. The cars and
// routes, and the custom race's districts, are found in the game's own files, as on a real copy.
// Returns the program's path in the folder.
std::filesystem::path writePlayableProgram(const std::filesystem::path& program, const std::filesystem::path& folder);

}  // namespace testing_support
