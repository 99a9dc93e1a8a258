// The playable game's sounds, made when the game is written: the menus' sound bank (clicks and
// chimes as short tones), the menu music's loop, and a soundtrack of two songs encoded by FFmpeg
// from generated tones.
#pragma once

#include "tests/support/temp_dir.h"

namespace testing_support {

// Writes the banks below "audio" in the game folder.
void writePlayableSounds(const TempDir& gameFolder);

}  // namespace testing_support
