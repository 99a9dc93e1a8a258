// The textures and materials that effects, light flares and car visuals name, loaded from the
// game's archives on first request and kept for the race: a texture name becomes a GPU texture
// with its sampler, a material name a ready draw call to copy and complete.
#pragma once

#include "core/game_files.h"
#include "platform/gfx_device.h"

#include <map>
#include <string>
#include <utility>

namespace scene {

class EffectMaterials {
public:
    EffectMaterials(gfx::Device& device, const std::string& gameFolder);
    ~EffectMaterials();
    EffectMaterials(const EffectMaterials&) = delete;
    EffectMaterials& operator=(const EffectMaterials&) = delete;

    // The texture's handle (0 when it is not found) and, through `sampler`, its sampler.
    unsigned texture(const std::string& name, gfx::Sampler& sampler);
    // The material's draw call template; valid as long as this object.
    const gfx::DrawCall& get(const std::string& name);

private:
    gfx::Device& device_;
    core::GameFiles files_;
    std::map<std::string, gfx::DrawCall> materials_;
    std::map<std::string, std::pair<unsigned, gfx::Sampler>> textures_;
};

}  // namespace scene
