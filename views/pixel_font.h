// The program's built-in bitmap font: 94 ASCII glyphs of 5 x 7 cells baked into a tiny atlas and
// drawn one quad a character in a virtual screen 720 units high, so that the same numbers look
// the same at every window size. It needs no file; the head-up display and the error screen's
// fallback pen draw with it.
#pragma once

#include <string>

#include "platform/gfx_device.h"

namespace play {

class PixelFont {
public:
    enum Case { upper = 0, asIs = 1 };

    // Builds the atlas texture and the quad mesh on the device, which must outlive the font.
    explicit PixelFont(gfx::Device& device);
    ~PixelFont();
    PixelFont(const PixelFont&) = delete;
    PixelFont& operator=(const PixelFont&) = delete;

    // Draws `text` byte by byte with the top left of its first letter at (x, y), letters `size`
    // units high (a 7-row letter stands exactly that high).
    void draw(gfx::Device& device, const std::string& text, float x, float y, float size, const float* colour,
              Case letterCase) const;
    // Fills the rectangle with its top left at (x, y).
    void rect(gfx::Device& device, float x, float y, float w, float h, const float* colour) const;
    // The width `draw` takes: every byte advances 6/7 of the size, less the empty column after the
    // last letter.
    static float width(const std::string& text, float size);
    // A letter's cells, 5 a row from the top, '#' set: 7 rows, or 8 for a letter that reaches
    // below the base line; empty for a character the font lacks.
    static std::string pattern(char character);

private:
    unsigned texture_ = 0;
    unsigned mesh_ = 0;
    gfx::Device* device_ = nullptr;
};

}  // namespace play
