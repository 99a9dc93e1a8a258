/*
 * Builds a drawable prop from a tree of nodes and draws it under any world matrix. The constructor
 * parses the tree and addNode walks it, parents before children, recording each node and a part
 * for each usable mesh group; applyMaterial then fills in that part's draw call and fetches its
 * textures through a cache. Parts refer to nodes by index, which is how the spin and hidden values
 * set by name reach the drawing. draw changes only copies of the stored calls, so one model can be
 * drawn many times with different matrices and tints.
 */
#include "scene/prop_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "core/log.h"
#include "core/text.h"
#include "gamedata/d8m_mesh.h"
#include "gamedata/ddt_texture.h"
#include "scene/gpu_upload.h"

namespace scene {

namespace {

// A mesh, material or texture the model names but the game's files lack leaves a hole in a
// menu's view: an error, written to the log file.
constexpr core::LogLevel kMissingPart = 3;
// The materials give "Ambient 4x Mult" on the 0 to 255 scale, four times 64.
constexpr float kAmbientMultScale = 255.0f / 64.0f;
constexpr float kBuildingFadeScale = 0.8f;
constexpr float kTreeColourDefault = 128.0f / 255.0f;

// The leading decimal number of a property's text, 0 when there is none.
float number(const assets::PmdMaterial& material, const std::string& key) {
    const std::string text = material.get(key, "");
    return std::strtof(text.c_str(), nullptr);
}

bool isTrue(const assets::PmdMaterial& material, const std::string& key) {
    return core::toLower(material.get(key, "")) == "true";
}

// These modes mix with what the frame already holds, so they have to follow the solid parts.
// Alpha-tested parts either write a pixel or drop it, and stay in the first pass.
bool drawnLast(gfx::BlendMode blend) { return blend == gfx::Blend || blend == gfx::AlphaAdd || blend == gfx::Add; }

// How a program draws: blend mode, shading and whether both faces show.
struct Program {
    const char* name;
    gfx::BlendMode blend;
    gfx::Shading shading;
    bool twoSided;
};

// Names must be in lower case: applyMaterial lower-cases the material's program and compares for
// equality, so an entry with a capital would never match.
constexpr Program kPrograms[] = {
    {"standard opaque", gfx::Opaque, gfx::Standard, false},
    {"specular opaque", gfx::Opaque, gfx::Standard, false},
    {"specmap opaque", gfx::Opaque, gfx::Standard, false},
    {"building opaque", gfx::Opaque, gfx::Standard, false},
    {"unlit opaque", gfx::Opaque, gfx::Unlit, false},
    {"unlit ablend", gfx::Blend, gfx::Unlit, false},
    {"standard alpha test", gfx::AlphaTest, gfx::Standard, false},
    {"standard alpha blend", gfx::Blend, gfx::Standard, false},
    {"sprite (lit)", gfx::AlphaTest, gfx::Standard, true},
    {"sprite (unlit)", gfx::AlphaTest, gfx::Unlit, true},
    {"coloured spec ablend", gfx::Blend, gfx::Standard, false},
    {"building", gfx::Blend, gfx::Standard, false},
    {"shiny opaque", gfx::Opaque, gfx::Standard, false},
    {"ambientlit", gfx::AlphaTest, gfx::Standard, true},
    {"tree-standard", gfx::AlphaTest, gfx::Tree, true},
    {"tree-sprite", gfx::AlphaTest, gfx::Tree, true},
    {"anim alpha-add", gfx::Add, gfx::Unlit, true},
};

// Cells of an animated sheet: at least 1, a whole number.
float cells(const assets::PmdMaterial& material, const std::string& key) {
    const std::string text = material.get(key, "");
    const float value = text.empty() ? 1 : std::strtof(text.c_str(), nullptr);
    // "2.7" gives 2, and missing text, zero, a negative number or text without a number gives 1.
    // The upper limit keeps an infinite value finite, and the lower one lets callers divide by the
    // result.
    return value >= 1 ? std::floor(std::min(value, 1e9f)) : 1;
}

}  // namespace

PropModel::PropModel(gfx::Device& device, core::GameFiles& files, const std::string& name)
    : device(device), files(files), name(name) {
    const std::string file = core::toLower(name) + ".boh";
    auto bytes = files.read(file);
    if (!bytes) bytes = files.read("models\\" + file);
    if (!bytes) throw std::runtime_error("no model " + name + ".boh");
    try {
        addNode(assets::parseBoh(*bytes, name + ".boh"), core::Mat4{});
    } catch (...) {
        // A constructor that throws gets no destructor call, so the meshes and textures made so
        // far have to be freed here.
        release();
        throw;
    }
}

PropModel::~PropModel() { release(); }

void PropModel::release() {
    for (const Part& part : parts)
        if (part.draw.mesh != 0) device.destroyMesh(part.draw.mesh);
    for (const auto& [base, handle] : textures)
        if (handle != 0) device.destroyTexture(handle);
    // With the lists emptied, a second call finds no handle to destroy again.
    parts.clear();
    textures.clear();
}

// Adds the node and then its children, depth first. `parent` is already the product of all
// transforms above, so what is stored is in the model's own frame.
void PropModel::addNode(const assets::BohNode& node, const core::Mat4& parent) {
    core::Mat4 own;
    own.m = node.transform;
    const core::Mat4 transform = parent * own;
    const std::size_t index = nodes.size();
    // Nodes without a mesh are recorded too, so that nodeTransform can find attachment points by
    // name.
    nodes.push_back({core::toLower(node.name), transform, false, 0});

    if (node.type == 0 && !node.isAttachmentPoint()) {
        auto meshBytes = files.read(node.mesh + ".d8m");
        if (!meshBytes) meshBytes = files.read("mesh\\" + node.mesh + ".d8m");
        if (!meshBytes) {
            core::log(kMissingPart, "model " + name + ": no mesh " + node.mesh);
        } else {
            const assets::D8mMesh mesh = assets::parseD8m(*meshBytes, node.mesh + ".d8m");
            for (const auto& group : mesh.groups) {
                const auto indices = assets::triangleList(mesh, group);
                const auto vertices = convertVertices(group.elements, group.stride, group.vertexCount,
                                                      group.vertices.data(), group.vertices.size());
                if (indices.empty() || vertices.empty()) continue;
                // The box takes in every vertex of the group, even one that no triangle uses. It
                // is measured with the node at rest, so later spins and hidden nodes do not change
                // it.
                for (const auto& v : vertices) {
                    const core::Vec3 p = transform.transformPoint({v.position[0], v.position[1], v.position[2]});
                    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
                    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
                }
                Part part;
                part.node = index;
                part.draw.mesh = device.createMesh(vertices, indices);
                // Owned from here, so that a later failure gives it back.
                parts.push_back(part);
                // This reference holds only until the next push_back on `parts`; applyMaterial
                // adds none, so it lasts for the rest of this group.
                Part& made = parts.back();
                made.draw.firstIndex = 0;
                made.draw.indexCount = static_cast<std::uint32_t>(indices.size());
                made.draw.model = transform;

                auto materialBytes = files.read("mats\\" + group.name + ".pmd");
                if (!materialBytes) materialBytes = files.read("mesh\\mats\\" + group.name + ".pmd");
                // Without a material the part stays in the list and is drawn with the draw call's
                // initial settings.
                if (!materialBytes)
                    core::log(kMissingPart, "model " + name + ": no material " + group.name);
                else
                    applyMaterial(made, assets::parsePmd(*materialBytes), group.name);
            }
        }
    }
    for (const auto& child : node.children) addNode(child, transform);
}

void PropModel::applyMaterial(Part& part, const assets::PmdMaterial& material, const std::string& materialName) {
    gfx::DrawCall& call = part.draw;
    const float white[3] = {1, 1, 1};
    float colour[3];
    material.colour("Colour", colour, white);
    call.tint = {colour[0], colour[1], colour[2], 1};

    // The last texture key that is set wins.
    for (const char* key : {"Texture", "Opaque Texture", "Alpha Texture", "Alpha Test Texture"}) {
        // Each key that is set loads its texture and overwrites handle and sampler, so a material
        // with both "Texture" and "Alpha Texture" draws with the second.
        const std::string value = material.get(key, "");
        if (!value.empty()) call.albedo = texture(value, call.albedoSampler);
    }

    const std::string program = core::toLower(material.program);
    const auto known = std::find_if(std::begin(kPrograms), std::end(kPrograms),
                                    [&](const Program& p) { return program == p.name; });
    // An unknown program is not an error: blend, shading and sidedness keep the draw call's
    // initial values.
    if (known == std::end(kPrograms)) {
        core::log(2, "model " + name + ": material " + materialName + " (" + material.program +
                         ") drawn as Standard Opaque");
    } else {
        call.blend = known->blend;
        call.shading = known->shading;
        call.twoSided = known->twoSided;
    }

    if (program == "building") {
        // What lightParams holds depends on lightModel: two fresnel values and an opacity here,
        // only the two fresnel values for 5, and a colour for 3.
        call.light.lightModel = 7;
        call.light.lightParams[0] = number(material, "Front Fresnel");
        call.light.lightParams[1] = number(material, "Side Fresnel");
        call.light.lightParams[2] = number(material, "Opacity");
        // A "Fade Start" of 100 becomes 80.
        call.light.fadeStart = kBuildingFadeScale * number(material, "Fade Start");
        call.light.fadeEnd = kBuildingFadeScale * number(material, "Fade End");
    } else if (program == "shiny opaque") {
        call.light.lightModel = 5;
        call.light.lightParams[0] = number(material, "Front Fresnel");
        call.light.lightParams[1] = number(material, "Side Fresnel");
    } else if (program == "ambientlit") {
        const float black[3] = {0, 0, 0};
        float ambient[3];
        material.colour("Ambient 4x Mult", ambient, black);
        call.light.lightModel = 3;
        // A component of 64/255 becomes 1, and a full 1 becomes about 3.98.
        for (int c = 0; c < 3; ++c) call.light.lightParams[c] = ambient[c] * kAmbientMultScale;
    } else if (program == "tree-standard" || program == "tree-sprite") {
        call.tree.spriteTree = program == "tree-sprite";
        TreeWind::Properties p;
        const float grey[3] = {kTreeColourDefault, kTreeColourDefault, kTreeColourDefault};
        material.colour("Diffuse 2x Min", p.diffuseMin.data(), grey);
        material.colour("Diffuse 2x Max", p.diffuseMax.data(), grey);
        material.colour("Ambient 4x Min", p.ambientMin.data(), grey);
        material.colour("Ambient 4x Max", p.ambientMax.data(), grey);
        p.horizontalMin = number(material, "Min XZ Magnitude");
        p.horizontalMax = number(material, "Max XZ Magnitude");
        p.verticalMin = number(material, "Min Y Magnitude");
        p.verticalMax = number(material, "Max Y Magnitude");
        p.speedMin = number(material, "Min Speed");
        p.speedMax = number(material, "Max Speed");
        // The part itself is already counted among the parts made.
        part.wind = TreeWind::make(p, static_cast<unsigned>(parts.size()));
    } else if (program == "anim alpha-add") {
        // A sheet of 4 by 2 cells gives 0.25 and 0.5, the share of the texture that one cell
        // covers.
        call.uvTransform[0] = 1 / cells(material, "X-Cells");
        call.uvTransform[1] = 1 / cells(material, "Y-Cells");
    }

    // Runs after the table's value is set, so a material can turn two-sided drawing on but cannot
    // turn it off.
    if (isTrue(material, "Double Sided")) call.twoSided = true;
    call.fogged = !(isTrue(material, "Disable Fog") || program == "anim alpha-add");
}

// Returns the handle for a reference and writes its sampling to `sampler`. Handles are cached by
// base name, so parts that share a texture share one GPU object, which release frees once.
unsigned PropModel::texture(const std::string& reference, gfx::Sampler& sampler) {
    const std::string base = assets::textureBaseName(reference);
    if (const auto known = textures.find(base); known != textures.end()) {
        sampler = samplers[base];
        return known->second;
    }
    auto bytes = files.read("textures\\" + base + ".ddt");
    if (!bytes) bytes = files.read(base + ".ddt");
    if (!bytes) {
        core::log(kMissingPart, "model " + name + ": no texture " + base);
        // The miss is cached as well, so later parts asking for this texture get 0 without another
        // search or log line.
        textures[base] = 0;
        samplers[base] = gfx::Sampler{};
        sampler = samplers[base];
        return 0;
    }
    const assets::DdtTexture image = assets::parseDdt(*bytes, base + ".ddt");
    const unsigned handle = uploadTexture(device, image);
    textures[base] = handle;
    samplers[base] = samplerFor(image);
    sampler = samplers[base];
    return handle;
}

void PropModel::draw(gfx::Device& target, const core::Mat4& world, const float* tint, bool mirrored,
                     bool overlay) const {
    // The first pass draws solid and alpha-tested parts, the second those that blend. Within a
    // pass the parts keep the order they were added in; there is no sorting by distance. An
    // overlay puts all parts in the second pass.
    for (int pass = 0; pass < 2; ++pass)
        for (const Part& part : parts) {
            const bool last = overlay || drawnLast(part.draw.blend);
            if (last != (pass == 1)) continue;
            const Node& node = nodes[part.node];
            if (node.hidden) continue;
            gfx::DrawCall call = part.draw;
            call.model = world * part.draw.model;
            if (node.spin != 0) {
                // Mixing the second and third columns multiplies a rotation about x from the
                // right, so the part turns about its node's own x axis and its translation stays
                // put. At a quarter turn the second column becomes the old third, and the third
                // becomes minus the old second.
                const float c = std::cos(node.spin), s = std::sin(node.spin);
                for (int row = 0; row < 4; ++row) {
                    const float second = call.model.at(row, 1), third = call.model.at(row, 2);
                    call.model.at(row, 1) = c * second + s * third;
                    call.model.at(row, 2) = c * third - s * second;
                }
            }
            call.mirrored = mirrored;
            if (part.wind) {
                // Taken from the placed position, so the same tree drawn at two places can get
                // different weights. Sway and lighting share one set of weights.
                const auto weights = treeWeights(call.model.translation());
                call.tree.swayWeights = weights;
                part.wind->light(weights.data(), call.tree.treeDiffuse.data(), call.tree.treeAmbient.data());
            }
            // Replaces whatever the material chose, and must therefore come after the stored call
            // has been copied.
            if (overlay) {
                call.blend = gfx::AlphaAdd;
                call.shading = gfx::Unlit;
            }
            // Multiplies the material's colour rather than replacing it: a tint of 0.5 on a
            // component of 0.8 gives 0.4. A null tint leaves it as it is.
            if (tint)
                for (int c = 0; c < 4; ++c) call.tint[c] *= tint[c];
            target.draw(call);
        }
}

std::optional<core::Mat4> PropModel::nodeTransform(const std::string& text) const {
    const std::string wanted = core::toLower(text);
    // The first node in tree order whose name contains the text wins, and empty text matches the
    // first node of all. The result leaves out the spin and any world matrix.
    for (const Node& node : nodes)
        if (node.name.find(wanted) != std::string::npos) return node.transform;
    return std::nullopt;
}

// Sets the angle, in radians, on every node whose name contains the text. It replaces the earlier
// angle instead of adding to it, so a caller that wants steady turning must pass the running
// total.
void PropModel::setSpin(const std::string& text, float angle) {
    const std::string wanted = core::toLower(text);
    for (Node& node : nodes)
        if (node.name.find(wanted) != std::string::npos) node.spin = angle;
}

// Affects only the parts of the matching nodes themselves. Children are separate entries and stay
// visible unless their own names match too.
void PropModel::setHidden(const std::string& text, bool hidden) {
    const std::string wanted = core::toLower(text);
    for (Node& node : nodes)
        if (node.name.find(wanted) != std::string::npos) node.hidden = hidden;
}

}  // namespace scene
