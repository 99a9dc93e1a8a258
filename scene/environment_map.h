// Cube maps for shiny surfaces: the fixed ones the game ships as ".dds" files in "textures.dat",
// picked by an atmosphere's "Envmap" word, and cubes rendered face by face from a point.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/math.h"
#include "platform/gfx_device.h"
#include "scene/atmosphere_file.h"

namespace scene {

// One face of a cube render, as the drawing function sees it.
struct CubeFace {
    // The faces in the GPU's cube order, which is also the order of the face mask's bits.
    static const std::array<core::Vec3, 6> kForward;
    static const std::array<core::Vec3, 6> kUp;

    core::Vec3 forward;
    core::Vec3 up;
    float size = 0;  // edge in pixels

    // Whether a sphere at `offset` from the cube's centre may appear on this face: the exact test
    // against the four side planes of a 90-degree square view, with no near or far plane.
    bool mayShow(const core::Vec3& offset, float radius) const;
};

// The cube map "textures\<name>.dds" (or "<name>.dds") of the game's "textures.dat", read through
// a private store; 0 with a quiet log line when it is missing, not a DXT1/DXT4/DXT5 cube, or
// anything fails. Never throws. The caller owns the handle.
unsigned loadEnvironmentMap(gfx::Device& device, const std::string& gameFolder, const std::string& name);

// The map named by the atmosphere's "Envmap" word (lower-cased), "arcade_env" without one.
unsigned sceneEnvironment(gfx::Device& device, const std::string& gameFolder, const assets::AtmosphereFile& atmosphere);

// Renders the faces whose bits are set in `faces` (bit i = face i) of the render cube `cube`,
// seen from `centre` with the caller's view set-up, calling `draw` once per face drawn. A face
// whose frame cannot begin is skipped.
void renderEnvironment(gfx::Device& device, unsigned cube, unsigned size, const core::Vec3& centre,
                       gfx::FrameParams params, const std::function<void(gfx::Device&, const CubeFace&)>& draw,
                       unsigned faces);

}  // namespace scene
