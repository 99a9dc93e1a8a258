/*
 * Turns effect material names into draw call templates and loads the textures they need from the
 * game's archives. get reads a material, picks its texture through texture() and sets the blend
 * mode from the material's program. Both keep their results by normalised name, failures included,
 * so a missing file is searched for and logged once.
 */
#include "effects/effect_materials.h"

#include "core/log.h"
#include "core/text.h"
#include "gamedata/ddt_texture.h"
#include "gamedata/pmd_material.h"
#include "scene/gpu_upload.h"

namespace scene {
namespace {

// Also what a missing material is drawn with, then without a texture.
gfx::DrawCall defaultTemplate() {
    gfx::DrawCall call;
    call.blend = gfx::Blend;
    call.shading = gfx::VertexColour;
    call.tint = {2, 2, 2, 1};
    call.fogged = true;
    call.twoSided = true;
    call.depthTested = true;
    return call;
}

}  // namespace

EffectMaterials::EffectMaterials(gfx::Device& device, const std::string& gameFolder)
    : device_(device), files_(gameFolder) {
    // Mounted last is searched first: textures before meshes.
    files_.mount("mesh.dat");
    files_.mount("textures.dat");
}

// The textures belong to this object, so draw calls from get must not be used after it is gone.
// Handle 0 marks a texture that was not found.
EffectMaterials::~EffectMaterials() {
    for (const auto& [name, texture] : textures_)
        if (texture.first != 0)
            device_.destroyTexture(texture.first);
}

unsigned EffectMaterials::texture(const std::string& name, gfx::Sampler& sampler) {
    const std::string key = assets::textureBaseName(name);
    auto found = textures_.find(key);
    if (found == textures_.end()) {
        // The "textures" folder is tried first, then the bare file name.
        auto bytes = files_.read("textures\\" + key + ".ddt");
        if (!bytes)
            bytes = files_.read(key + ".ddt");
        std::pair<unsigned, gfx::Sampler> entry{0, gfx::Sampler{}};
        if (!bytes) {
            core::log(2, "effect texture not found: " + key);
        } else {
            const assets::DdtTexture ddt = assets::parseDdt(*bytes, key + ".ddt");
            entry = {uploadTexture(device_, ddt), samplerFor(ddt)};
        }
        // Stored even when nothing was found, with handle 0 and a default sampler.
        found = textures_.emplace(key, entry).first;
    }
    sampler = found->second.second;
    return found->second.first;
}

const gfx::DrawCall& EffectMaterials::get(const std::string& name) {
    const std::string key = core::toLower(name);
    if (const auto found = materials_.find(key); found != materials_.end())
        return found->second;
    gfx::DrawCall call = defaultTemplate();
    const auto bytes = files_.read("mats\\" + key + ".pmd");
    if (!bytes) {
        core::log(2, "effect material not found: " + key);
        return materials_.emplace(key, call).first->second;
    }
    const assets::PmdMaterial material = assets::parsePmd(*bytes);
    std::string textureName;
    // The first property with a value wins: a material with both "Alpha Texture" and "Texture"
    // uses the former.
    for (const char* property : {"Alpha Texture", "Alpha Test Texture", "Texture", "Opaque Texture"}) {
        textureName = material.get(property, "");
        if (!textureName.empty())
            break;
    }
    if (!textureName.empty())
        call.albedo = texture(textureName, call.albedoSampler);
    // "Additive" counts only for this program. An unknown program keeps the template's plain blend
    // and is logged.
    if (material.program == "Vert-Col Alpha Blend") {
        if (core::toLower(material.get("Additive", "")) == "true")
            call.blend = gfx::AlphaAdd;
    } else if (material.program == "Vert-Col Alpha Test") {
        call.blend = gfx::AlphaTest;
    } else {
        core::log(2, "effect material " + key + ": program " + material.program + " drawn as Vert-Col Alpha Blend");
    }
    return materials_.emplace(key, call).first->second;
}

}  // namespace scene
