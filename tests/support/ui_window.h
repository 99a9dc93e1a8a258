// Builds the game's window layout texts and UTF-16 captions files.
#pragma once

#include "gamedata/ui_window.h"

#include <string>
#include <vector>

namespace testing_support {

// "[BeginUI]", a "NextStringID" line, each element as "Begin<kind> id x y w h", its property
// lines and "End<kind>", then "[EndUI]", lines ending in "\r\n" as the game's files do.
std::string writeUiWindow(const assets::UiWindow& window);

// The lines as UTF-16LE with a byte-order mark and "\r\n" endings, then an "END" line when
// withEnd is set.
std::vector<unsigned char> writeUiCaptions(const std::vector<std::string>& lines, bool withEnd = true);

}  // namespace testing_support
