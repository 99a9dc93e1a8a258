/*
 * Builds one quad over clip space and, on request, draws it as unlit, blended black. The mesh
 * belongs to the object and is destroyed through the device it came from, so that device must
 * outlive the fade.
 */
#include "views/screen_fade.h"

#include <algorithm>

namespace play {
namespace {

gfx::Vertex corner(float x, float y, float u, float v) {
    gfx::Vertex vertex;
    vertex.position = {x, y, 0};
    vertex.normal = {0, 0, 1};
    vertex.colour = {255, 255, 255, 255};
    vertex.uv = {u, v};
    return vertex;
}

}  // namespace

// Two triangles covering clip space exactly.
ScreenFade::ScreenFade(gfx::Device& target)
    : device(target),
      mesh(target.createMesh({corner(-1, 1, 0, 0), corner(1, 1, 1, 0), corner(-1, -1, 0, 1), corner(1, -1, 1, 1)},
                             {0, 1, 2, 2, 1, 3})) {}

ScreenFade::~ScreenFade() {
    if (mesh)
        device.destroyMesh(mesh);
}

void ScreenFade::draw(float opacity) const {
    // Written as a negated test so that a NaN opacity draws nothing either.
    if (!(opacity > 0) || !mesh)
        return;
    gfx::DrawCall call;
    call.mesh = mesh;
    call.firstIndex = 0;
    call.indexCount = 6;
    call.tint = {0, 0, 0, std::min(opacity, 1.0f)};
    call.blend = gfx::Blend;
    call.shading = gfx::Unlit;
    call.screenSpace = true;
    device.draw(call);
}

}  // namespace play
