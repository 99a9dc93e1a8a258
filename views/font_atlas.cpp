/*
 * Builds the texture and unit quad that glyphs are drawn with, and the draw call that places that
 * quad on the screen. The quad's corners double as its texture coordinates, so one mesh serves
 * every size and position. Scale and offset travel in each call's model matrix.
 */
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

gfx::DrawCall fontQuad(unsigned mesh, float x, float y, float w, float h, float screenWidth, float screenHeight,
                       const float* colour) {
    gfx::DrawCall call;
    call.mesh = mesh;
    call.firstIndex = 0;
    call.indexCount = 6;
    call.albedoSampler = {gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0};
    call.blend = gfx::Blend;
    call.shading = gfx::Unlit;
    call.screenSpace = true;
    // Pixels become clip units from -1 to 1, with y flipped. On a 640 by 480 screen, x 320 and w
    // 64 give offset 0 and scale 0.2, so the quad spans 0 to 0.2.
    call.model.at(0, 0) = w * 2 / screenWidth;
    call.model.at(1, 1) = -h * 2 / screenHeight;
    call.model.at(0, 3) = x * 2 / screenWidth - 1;
    call.model.at(1, 3) = 1 - y * 2 / screenHeight;
    call.tint = {colour[0], colour[1], colour[2], colour[3]};
    return call;
}

}  // namespace play
