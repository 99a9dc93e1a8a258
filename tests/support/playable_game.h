// A whole small game folder the program can be played on from its start screen: the session
// game (the race fixture's track and car, the race's windows and text lines) with the arcade's
// five races on the track's loop, the game's controls text, the intro camera of the loop, and a
// window for every screen of the program's own flow from the start screen to an arcade race.
// Every such window is painted in a colour of its own over its whole area, so that a test can
// tell from one presented pixel which screen is up.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

struct PlayableScreen {
    const char* window;  // the layout's name in "ui.dat"
    std::array<int, 3> colour;  // red, green, blue of its paper
};

// The screens with a colour of their own; the message box's paper covers only its lower right
// quarter, so the window under it still shows in the upper left.
const std::vector<PlayableScreen>& playableScreens();
// The colour of a screen of the list above.
std::array<int, 3> playableColour(const std::string& window);

// Writes the game into the folder and returns the game folder's path.
std::string writePlayableGame(const TempDir& dir);

}  // namespace testing_support
