// A static 3D model of the menus' views, built from one of the game's ".boh" model trees: named
// nodes with model-space transforms, and one prepared draw per vertex group of every mesh node,
// its material, textures and shading chosen from the material's program.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/game_files.h"
#include "core/math.h"
#include "gamedata/boh_node.h"
#include "gamedata/pmd_material.h"
#include "platform/gfx_device.h"
#include "scene/tree_wind.h"

namespace scene {

class PropModel {
public:
    struct Node {
        std::string name;  // lower case
        core::Mat4 transform;  // model space: the parents' transforms times the node's own
        bool hidden = false;
        float spin = 0;  // radians about the node's local X axis, applied when drawn
    };

    struct Part {
        gfx::DrawCall draw;
        std::size_t node = 0;
        std::optional<TreeWind> wind;  // tree materials only
    };

    // Loads the model from the mounted archives. Throws std::runtime_error "no model <name>.boh"
    // when neither the model file nor its copy under "models\" exists, and the readers'
    // core::ParseError for bad files; a missing mesh, material or texture is logged and left out.
    PropModel(gfx::Device& device, core::GameFiles& files, const std::string& name);
    ~PropModel();
    PropModel(const PropModel&) = delete;
    PropModel& operator=(const PropModel&) = delete;

    // Draws the visible parts: opaque and alpha-tested ones first, then the blended ones.
    // `tint` is null or four floats multiplied into every part's colour; `mirrored` marks the
    // world matrix as mirroring; `overlay` draws every part in list order, unlit and additive.
    void draw(gfx::Device& device, const core::Mat4& world, const float* tint, bool mirrored, bool overlay) const;
    // The model-space transform of the first node whose name contains the text, ignoring case.
    std::optional<core::Mat4> nodeTransform(const std::string& text) const;
    // Sets the spin, or hides or shows, every node whose name contains the text, ignoring case.
    void setSpin(const std::string& text, float angle);
    void setHidden(const std::string& text, bool hidden);
    // The handle of a material's texture (0 when missing), loaded once per base name.
    unsigned texture(const std::string& name, gfx::Sampler& sampler);

    gfx::Device& device;
    core::GameFiles& files;
    std::string name;
    std::vector<Node> nodes;
    std::vector<Part> parts;
    std::map<std::string, unsigned> textures;
    std::map<std::string, gfx::Sampler> samplers;
    core::Vec3 boundsMin{1e30f, 1e30f, 1e30f};
    core::Vec3 boundsMax{-1e30f, -1e30f, -1e30f};

private:
    void addNode(const assets::BohNode& node, const core::Mat4& parent);
    void applyMaterial(Part& part, const assets::PmdMaterial& material, const std::string& materialName);
    // Gives every mesh and texture back to the device.
    void release();
};

}  // namespace scene
