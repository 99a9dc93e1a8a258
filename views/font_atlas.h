// The GPU side shared by the error screen's fonts: one RGBA atlas texture, the unit quad every
// glyph is drawn with, and the draw call that lays that quad on the screen.
#pragma once

#include "platform/gfx_device.h"

namespace play {

struct FontAtlas {
    unsigned texture = 0;
    unsigned mesh = 0;
};

// Creates the atlas texture from one RGBA level and the unit quad; the texture is given back
// when the quad cannot be made.
FontAtlas createFontAtlas(gfx::Device& device, const gfx::TextureLevel& level);

// The unit quad `mesh` stretched from (x, y) to (x + w, y + h) of a screen `screenWidth` by
// `screenHeight` with y down, mapped straight to clip space: unlit, blended, tinted by the RGBA
// `colour` and sampled nearest. The caller adds the atlas texture and the glyph's texels.
gfx::DrawCall fontQuad(unsigned mesh, float x, float y, float w, float h, float screenWidth, float screenHeight,
                       const float* colour);

}  // namespace play
