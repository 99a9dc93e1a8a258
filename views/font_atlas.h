// The GPU side shared by the error screen's fonts: one RGBA atlas texture and the unit quad
// every glyph is drawn with.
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

}  // namespace play
