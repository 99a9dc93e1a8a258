/*
 * Draws a perspective route map with car markers into a rectangle of the screen. Construction
 * loads both models, flattening their node trees into parts that each carry a complete transform,
 * with textures shared through a cache keyed by base name. setLights bakes the atmosphere into the
 * vertex colours of the blended marker parts and rebuilds their meshes, so it has to be called
 * again when the lighting changes. draw changes none of this state: it derives a camera from the
 * given position and heading and submits the map, then the markers. The object owns its mesh and
 * texture handles until release.
 */
#include "session/race_map.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/log.h"
#include "core/text.h"
#include "gamedata/d8m_mesh.h"
#include "gamedata/ddt_texture.h"
#include "gamedata/pmd_material.h"
#include "scene/gpu_upload.h"

namespace scene {

namespace {

constexpr const char* kBlendedProgram = "Coloured Spec ABlend";
constexpr float kEyeHeight = 12000;
constexpr float kEyeBehind = 21000;
// Together these form a unit direction tilted 0.5 radians down. From a height of 12000 it meets
// height 0 about 21960 ahead, some 960 past the position 21000 in front of the eye, which keeps
// that position near the middle of the picture.
constexpr float kLookFlat = 0.87758255f;   // cos 0.5
constexpr float kLookDown = -0.4794922f;   // -sin 0.5
constexpr float kFocal = 1.6318533f;
constexpr float kNear = 10;
constexpr float kFar = 1000000;
constexpr float kMarkerHeight = 10;

core::Mat4 matrixOf(const std::array<float, 16>& m) {
    core::Mat4 out;
    std::copy(m.begin(), m.end(), out.m.begin());
    return out;
}

// Perspective with depth 0 at the near plane and 1 at the far one, looking along +z.
core::Mat4 projection(float aspect) {
    core::Mat4 p;
    p.at(0, 0) = kFocal / aspect;
    p.at(1, 1) = kFocal;
    p.at(2, 2) = kFar / (kFar - kNear);
    p.at(2, 3) = -kNear * kFar / (kFar - kNear);
    // Copies the view depth into w for the perspective divide: z = 10 gives 0, and z = kFar gives
    // kFar / kFar = 1.
    p.at(3, 2) = 1;
    // w must come from z alone, so the corner element is cleared.
    p.at(3, 3) = 0;
    return p;
}

}  // namespace

RaceMap::RaceMap(gfx::Device& device, const std::string& gameFolder, const std::string& routeName)
    : device_(device), files_(gameFolder) {
    for (const char* archive : {"textures.dat", "ui.dat", "mesh.dat", "models.dat"})
        files_.mount(archive);
    // The destructor doesn't run when a constructor throws, so handles already created are
    // released here.
    try {
        mapParts_ = loadModel("ui_" + core::toLower(routeName) + "_map");
        markerParts_ = loadModel("ui_map_car");
    } catch (...) {
        release();
        throw;
    }
}

RaceMap::~RaceMap() { release(); }

// Zero handles are skipped and the containers emptied, so a second call finds nothing to destroy.
void RaceMap::release() {
    for (std::vector<Part>* parts : {&mapParts_, &markerParts_}) {
        for (const Part& part : *parts)
            if (part.mesh)
                device_.destroyMesh(part.mesh);
        parts->clear();
    }
    for (const auto& [name, handle] : textures_)
        if (handle)
            device_.destroyTexture(handle);
    textures_.clear();
}

std::vector<RaceMap::Part> RaceMap::loadModel(const std::string& name) {
    const auto bytes = files_.read(name + ".boh");
    if (!bytes)
        throw std::runtime_error("no map model " + name + ".boh");
    const assets::BohNode root = assets::parseBoh(*bytes, name + ".boh");
    std::vector<Part> parts;
    // These parts haven't reached a member yet, so release couldn't find their meshes. Textures
    // loaded on the way are already in the cache and are left to release.
    try {
        addNode(root, core::Mat4{}, parts);
    } catch (...) {
        for (const Part& part : parts)
            if (part.mesh)
                device_.destroyMesh(part.mesh);
        throw;
    }
    return parts;
}

// Walks the tree depth first, multiplying transforms from the root down. A node without geometry,
// or whose mesh file is absent, still passes its transform on to its children.
void RaceMap::addNode(const assets::BohNode& node, const core::Mat4& parent, std::vector<Part>& out) {
    const core::Mat4 world = parent * matrixOf(node.transform);
    if (node.type == 0 && !core::equalsIgnoringCase(node.mesh, "none")) {
        const auto bytes = files_.read(node.mesh + ".d8m");
        if (!bytes) {
            core::log(2, "map mesh not found: " + node.mesh);
        } else {
            const assets::D8mMesh mesh = assets::parseD8m(*bytes, node.mesh + ".d8m");
            for (const assets::D8mGroup& group : mesh.groups) {
                Part part;
                std::vector<std::uint16_t> indices = assets::triangleList(mesh, group);
                std::vector<gfx::Vertex> vertices = convertVertices(group.elements, group.stride, group.vertexCount,
                                                                    group.vertices.data(), group.vertices.size());
                part.transform = world;
                part.indexCount = static_cast<unsigned>(indices.size());
                if (const auto material = files_.read("mats\\" + group.name + ".pmd")) {
                    const assets::PmdMaterial pmd = assets::parsePmd(*material);
                    part.blended = pmd.program == kBlendedProgram;
                    const float white[3] = {1, 1, 1};
                    pmd.colour("Colour", part.colour.data(), white);
                    part.colour[3] = 1;
                    std::string reference;
                    // The last key with a value wins, so "Alpha Test Texture" takes precedence
                    // over "Texture".
                    for (const char* key : {"Texture", "Opaque Texture", "Alpha Texture", "Alpha Test Texture"})
                        if (const std::string value = pmd.get(key, ""); !value.empty())
                            reference = value;
                    if (!reference.empty())
                        part.texture = texture(reference);
                }
                part.mesh = device_.createMesh(vertices, indices);
                // Blended parts keep their vertices and indices because setLights needs them to
                // rebuild the mesh. The move has to follow createMesh and the index count, which
                // read the same vectors.
                if (part.blended) {
                    part.vertices = std::move(vertices);
                    part.indices = std::move(indices);
                }
                out.push_back(std::move(part));
            }
        }
    }
    for (const assets::BohNode& child : node.children)
        addNode(child, world, out);
}

unsigned RaceMap::texture(const std::string& name) {
    const std::string base = assets::textureBaseName(name);
    if (const auto known = textures_.find(base); known != textures_.end())
        return known->second;
    auto bytes = files_.read("textures\\" + base + ".ddt");
    if (!bytes)
        bytes = files_.read(base + ".ddt");
    unsigned handle = 0;
    if (!bytes)
        core::log(2, "map texture not found: " + base);
    else
        handle = uploadTexture(device_, assets::parseDdt(*bytes, base + ".ddt"));
    // A failed lookup is stored as 0 too, so each missing texture is searched for and logged once.
    textures_[base] = handle;
    return handle;
}

void RaceMap::setLights(const gfx::Atmosphere& atmosphere) {
    const std::array<float, 3>* directions[3] = {&atmosphere.direction1, &atmosphere.direction2,
                                                 &atmosphere.direction3};
    const std::array<float, 3>* colours[3] = {&atmosphere.colour1, &atmosphere.colour2, &atmosphere.colour3};
    for (Part& part : markerParts_) {
        if (!part.blended)
            continue;
        for (gfx::Vertex& v : part.vertices) {
            const core::Vec3 n =
                part.transform.transformDirection({v.normal[0], v.normal[1], v.normal[2]}).normalised();
            for (int c = 0; c < 3; ++c) {
                // The sum starts again from the ambient value, so repeated calls don't build up
                // brightness.
                float light = atmosphere.ambient[c];
                for (int l = 0; l < 3; ++l) {
                    const core::Vec3 d{(*directions[l])[0], (*directions[l])[1], (*directions[l])[2]};
                    // Light directions point away from the source, hence the minus; surfaces
                    // facing away add nothing. Ambient 0.25 plus a head-on light of 0.5 gives
                    // 0.75, stored as 191.
                    light += std::max(0.0f, -d.dot(n)) * (*colours[l])[c];
                }
                v.colour[c] = static_cast<std::uint8_t>(std::lround(std::clamp(light, 0.0f, 1.0f) * 255.0f));
            }
            v.colour[3] = 255;
        }
        device_.destroyMesh(part.mesh);
        // Zeroed before the new mesh is made, so that if createMesh throws, release won't destroy
        // the old handle a second time.
        part.mesh = 0;
        part.mesh = device_.createMesh(part.vertices, part.indices);
    }
}

void RaceMap::draw(gfx::Device& device, const float* rect, float width, float height, float aspect,
                   core::Vec3 position, core::Vec3 heading, const std::vector<Marker>& markers) const {
    // Written as a negation so that NaN is turned away along with zero and negative sizes, before
    // the divisions below.
    if (!(width > 0) || !(height > 0))
        return;
    // The angle is measured from +z towards +x and ignores the heading's height. With the position
    // at the origin and a heading along +x, the eye is at (-21000, 12000, 0).
    const float a = std::atan2(heading.x, heading.z);
    const core::Vec3 eye{position.x - kEyeBehind * std::sin(a), kEyeHeight, position.z - kEyeBehind * std::cos(a)};
    const core::Vec3 look = core::Vec3{kLookFlat * std::sin(a), kLookDown, kLookFlat * std::cos(a)}.normalised();
    const core::Mat4 view = core::Mat4::lookAt(eye, eye + look, {0, 1, 0});

    // The whole normalised picture is mapped onto the map's rectangle.
    const float l = 2 * rect[0] / width - 1, r = 2 * (rect[0] + rect[2]) / width - 1;
    // Pixels become clip coordinates with y flipped, as pixel rows count downwards. In a width of
    // 800, a rectangle from 0 to 200 gives l = -1 and r = -0.5, so x is scaled by 0.25 and shifted
    // by -0.75.
    const float t = 1 - 2 * rect[1] / height, b = 1 - 2 * (rect[1] + rect[3]) / height;
    core::Mat4 toRect;
    toRect.at(0, 0) = (r - l) / 2;
    toRect.at(0, 3) = (r + l) / 2;
    toRect.at(1, 1) = (t - b) / 2;
    toRect.at(1, 3) = (t + b) / 2;
    const core::Mat4 viewProjection = toRect * projection(aspect) * view;
    // toRect only scales and shifts, so geometry beyond the picture's edge would spill out of the
    // rectangle without this clip, given as fractions of the screen.
    const std::array<float, 4> clip{rect[0] / width, rect[1] / height, rect[2] / width, rect[3] / height};

    const auto drawPart = [&](const Part& part, const core::Mat4& model, const std::array<float, 4>& colour) {
        gfx::DrawCall call;
        call.mesh = part.mesh;
        call.indexCount = part.indexCount;
        call.albedo = part.texture;
        call.model = viewProjection * model * part.transform;
        call.tint = colour;
        call.blend = gfx::Blend;
        call.shading = part.blended ? gfx::VertexColour : gfx::Unlit;
        call.screenSpace = true;
        call.fogged = false;
        call.screen.clipRect = clip;
        device.draw(call);
    };
    for (const Part& part : mapParts_)
        drawPart(part, core::Mat4{}, part.colour);
    if (markerParts_.empty())
        return;
    for (const Marker& marker : markers) {
        // The marker's own height is ignored; all markers sit at the same level.
        const core::Mat4 model = core::Mat4::translated({marker.position.x, kMarkerHeight, marker.position.z});
        for (const Part& part : markerParts_) {
            // Parts shaded by vertex colour get twice the marker's colour, so 0.4 becomes 0.8;
            // values above 1 are passed on unclamped.
            const float k = part.blended ? 2.0f : 1.0f;
            drawPart(part, model, {k * marker.colour[0], k * marker.colour[1], k * marker.colour[2], 1});
        }
    }
}

}  // namespace scene
