#include "views/font_atlas.h"

namespace play {
namespace {

gfx::Vertex quadCorner(float x, float y) {
    gfx::Vertex vertex;
    vertex.position = {x, y, 0};
    vertex.colour = {255, 255, 255, 255};
    vertex.uv = {x, y};
    return vertex;
}

}  // namespace

FontAtlas createFontAtlas(gfx::Device& device, const gfx::TextureLevel& level) {
    FontAtlas atlas;
    atlas.texture = device.createTexture(gfx::RGBA8, {level});
    try {
        atlas.mesh = device.createMesh({quadCorner(0, 0), quadCorner(1, 0), quadCorner(1, 1), quadCorner(0, 1)},
                                       {0, 1, 2, 0, 2, 3});
    } catch (...) {
        device.destroyTexture(atlas.texture);
        throw;
    }
    return atlas;
}

}  // namespace play
