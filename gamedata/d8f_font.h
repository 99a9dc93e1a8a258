// The game's bitmap fonts (".d8f"): a 256-colour palette, a table of glyphs and pages of 8-bit
// palette indices, with the lookups that text layout needs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct D8fGlyph {
    std::uint32_t code = 0;  // stored as 16 bits
    std::int32_t width = 0;  // a box of 0 or less draws nothing but still advances
    std::int32_t height = 0;
    std::int32_t xOffset = 0;  // from the pen position; y grows downwards
    std::int32_t yOffset = 0;
    std::int32_t advance = 0;
    std::array<float, 4> texture{};  // the glyph's rectangle on its page, as stored
    std::uint32_t page = 0;
};

struct D8fPage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> pixels;  // palette indices, row by row
};

struct D8fFont {
    std::array<std::array<unsigned char, 4>, 256> palette{};  // red, green, blue, alpha
    std::int32_t spaceWidth = 0;
    std::uint32_t defaultGlyph = 0;  // an index past the end means none
    std::vector<D8fGlyph> glyphs;
    std::vector<D8fPage> pages;

    // The glyph for a character: its own, else its accent-free base letter's, else the
    // default glyph; null when none of them exists.
    const D8fGlyph* find(std::uint32_t code) const;
    // The pen advance: 0 for "_", the space width for a space, else the found glyph's (0 without).
    std::int32_t advance(std::uint32_t code) const;
    // The tallest rise above the base line plus the deepest reach below it.
    std::int32_t lineHeight() const;
    // The page's pixels through the palette, 4 bytes each (red, green, blue, alpha); empty for
    // a page index past the last.
    std::vector<unsigned char> rgba(std::uint32_t page) const;
};

D8fFont parseD8f(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
