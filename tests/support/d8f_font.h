// Builds ".d8f" bitmap fonts: glyphs and pages in code, and the file bytes of a font.
#pragma once

#include "gamedata/d8f_font.h"

#include <cstdint>
#include <vector>

namespace testing_support {

// A glyph of the given box and advance on page 0, with texture rectangle (0, 0, 1, 1).
assets::D8fGlyph makeD8fGlyph(std::uint32_t code, std::int32_t width, std::int32_t height, std::int32_t yOffset,
                              std::int32_t advance);

// A width x height page whose pixel i holds palette index i modulo 256.
assets::D8fPage makeD8fPage(std::uint32_t width, std::uint32_t height);

// The palette (stored blue, green, red, alpha), the counts, the 48-byte glyph records and the
// pages, in the order the game stores them.
std::vector<unsigned char> writeD8f(const assets::D8fFont& font);

}  // namespace testing_support
