// A track's sun: a camera-facing flare at the sun's place in the sky, hidden when the scene
// covers it, and a glint for the environment cube renders.
#pragma once

#include <array>
#include <string>

#include "core/game_files.h"
#include "core/math.h"
#include "platform/gfx_device.h"
#include "scene/atmosphere_file.h"

namespace scene {

class Sun {
public:
    // Takes the sun's elevation and textures from the atmosphere; the reader's errors for a
    // malformed texture propagate.
    Sun(gfx::Device& device, core::GameFiles& files, const assets::AtmosphereFile& atmosphere,
        const core::Vec3& lightDirection);
    ~Sun();
    Sun(const Sun&) = delete;
    Sun& operator=(const Sun&) = delete;

    // "textures\<name>.ddt" (or "<name>.ddt") of the game's "textures.dat"; 0 when missing.
    unsigned load(core::GameFiles& files, const std::string& name, gfx::Sampler& sampler);
    // right and up: the camera's, the first two rows of the view matrix.
    void drawFlare(gfx::Device& target, const core::Vec3& eye, const core::Vec3& right, const core::Vec3& up);
    void drawReflection(gfx::Device& target, const core::Vec3& eye);
    void drawQuad(gfx::Device& target, unsigned& mesh, const std::array<core::Vec3, 4>& corners, unsigned texture,
                  const gfx::Sampler& sampler, const core::Vec3* centre);
    // 200000 units from the eye towards the sun.
    core::Vec3 centre(const core::Vec3& eye) const;

    gfx::Device& device;
    core::Vec3 direction;
    unsigned flareTexture = 0;
    unsigned reflectionTexture = 0;
    gfx::Sampler flareSampler;
    gfx::Sampler reflectionSampler;
    float flareSize = 0;
    float reflectionSize = 0;
    unsigned flareMesh = 0;
    unsigned reflectionMesh = 0;
};

}  // namespace scene
