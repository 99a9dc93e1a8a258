// UTF-8 text in the TrueType font compiled into the program (Noto Sans): one object bakes one
// size of a fixed set of code points (Latin and Cyrillic) into an atlas texture, so that the error
// screen can speak every language of its table without any of the game's files.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx_device.h"

namespace play {

namespace embedded {
// Noto Sans Regular, embedded at build time.
extern const unsigned char notoSans[];
extern const std::size_t notoSansSize;
}  // namespace embedded

class TextFont {
public:
    // One baked code point: its atlas rectangle (fractions of the atlas side) and where that is
    // drawn relative to the pen on the baseline, in pixels, y downwards.
    struct Glyph {
        float s0 = 0;
        float t0 = 0;
        float s1 = 0;
        float t1 = 0;
        float x0 = 0;
        float y0 = 0;
        float x1 = 0;
        float y1 = 0;
        float advance = 0;
    };

    // Bakes the font with its em (1000 units) at `size` pixels. Throws std::runtime_error when
    // the font cannot be read or does not fit its atlas, before anything is made on the device.
    TextFont(gfx::Device& device, float size);
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    // The glyph of `c`, or null when no baked range holds it.
    const Glyph* glyph(char32_t c) const;
    // The advance width in pixels, unrounded; code points without a glyph count as "?".
    float width(const std::string& text) const;
    // Draws `text` with the top of its line at (x, y) in window pixels on a screen of the given
    // size, one draw call per visible glyph.
    void draw(gfx::Device& device, const std::string& text, float x, float y, const float* colour,
              float screenWidth, float screenHeight) const;

    // The text decoded from UTF-8; each malformed sequence gives U+FFFD.
    static std::vector<char32_t> codepoints(const std::string& text);

    int atlasSize = 0;
    float lineHeight = 0;
    float ascent = 0;
    // One entry per baked range: its first code point and one glyph per code point.
    std::vector<std::pair<char32_t, std::vector<Glyph>>> ranges;

private:
    gfx::Device* device_ = nullptr;
    unsigned texture_ = 0;
    unsigned mesh_ = 0;
};

}  // namespace play
