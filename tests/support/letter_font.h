// A readable ".d8f" font for generated games: the program's built-in 5 x 7 letters, each cell a
// square of pixels sized to the font's size tier, so that captions, menus and messages drawn with
// it can be read on a screenshot.
#pragma once

#include "gamedata/d8f_font.h"

namespace testing_support {

// The letters ' ' to '~' at size tier `tier` (640, 800, 1024, 1280 or 1600): cells of
// `cellAt800` x tier / 800 pixels, rounded, at least 2; white, opaque, on one page whose other
// pixels are transparent white.
assets::D8fFont letterFont(int tier, int cellAt800 = 3);

}  // namespace testing_support
