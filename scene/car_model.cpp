/*
 * Builds a drawable car from game archives: it walks the car's node tree, loads a mesh for each
 * body node and fitted part, resolves materials and textures, and gathers draw calls. Light
 * switching, wheel poses and placement then act on those draw calls without loading anything.
 * Dents change vertex copies in memory, which reach the device when flushed. A rebuild of the same
 * car can take meshes, textures and definitions from an earlier model; each handle has one owner
 * at a time, and a failed build gives back what it borrowed.
 */
#include "scene/car_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "core/log.h"
#include "core/text.h"
#include "core/timing.h"
#include "gamedata/d8m_mesh.h"
#include "gamedata/ddt_texture.h"
#include "gamedata/pmd_material.h"
#include "scene/gpu_upload.h"

namespace scene {

namespace {

// The game's shared archives, mounted before the car's own; later mounts are searched first.
constexpr const char* kSharedArchives[] = {"scripts.dat", "textures.dat", "cartextures.dat", "mesh.dat",
                                           "carmesh.dat"};

constexpr std::uint32_t kSilhouetteFlag = 2;  // a group's flags bit for the shadow silhouette
constexpr std::uint8_t kUsageColour = 10;     // Direct3D 9 vertex usage of a colour element
constexpr float kGrey[3] = {0.55f, 0.57f, 0.6f};
constexpr float kMetallicDarkening = 0.8f;
constexpr float kDecalDepthBias = 0.4f;
constexpr float kFlareTilt = 5.0f * 3.14159265358979f / 180.0f;
const std::string kStickerPrefix = "decal_spons_";
// Size of the zone table in each dentable mesh; zone numbers outside it are ignored.
constexpr int kZoneCount = 256;

// The car "abc" gives "cars/abc.dat", or "cars/abc_ui.dat" for the ui variant.
std::string ownArchive(const std::string& car, bool ui) { return "cars/" + car + (ui ? "_ui" : "") + ".dat"; }

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Alpha-tested calls do not count as blended, so they are drawn among the opaque ones.
bool blended(const gfx::DrawCall& call) { return call.blend == gfx::Blend || call.blend == gfx::AlphaAdd; }

// Writes just the four entries that differ; the rest come from the default matrix, which is used
// as the identity throughout.
core::Mat4 rotationX(float a) {
    core::Mat4 r;
    r.at(1, 1) = std::cos(a);
    r.at(1, 2) = -std::sin(a);
    r.at(2, 1) = std::sin(a);
    r.at(2, 2) = std::cos(a);
    return r;
}

core::Mat4 rotationY(float a) {
    core::Mat4 r;
    r.at(0, 0) = std::cos(a);
    r.at(0, 2) = std::sin(a);
    r.at(2, 0) = -std::sin(a);
    r.at(2, 2) = std::cos(a);
    return r;
}

core::Mat4 withoutTranslation(core::Mat4 m) {
    m.at(0, 3) = m.at(1, 3) = m.at(2, 3) = 0;
    return m;
}

// A ".pmd" value as the material steps read it.
bool isWord(const assets::PmdMaterial& pmd, const std::string& key, const char* word) {
    // The file's value is lower-cased and the given word is not, so callers must pass it in lower
    // case.
    return core::toLower(pmd.get(key, "")) == word;
}

// The fallback is text as well and goes through the same conversion; a value that is not a number
// reads as 0.
float number(const assets::PmdMaterial& pmd, const std::string& key, const char* fallback) {
    return std::strtof(pmd.get(key, fallback).c_str(), nullptr);
}

void readColour(const assets::PmdMaterial& pmd, const std::string& key, float* out, std::array<float, 3> fallback) {
    pmd.colour(key, out, fallback.data());
}

// The first match wins, so the order is the rule: additive before blending, the program's name
// before the texture properties, and an alpha test texture before an alpha texture.
gfx::BlendMode blendModeFor(const assets::PmdMaterial& pmd) {
    const std::string program = core::toLower(pmd.program);
    if (isWord(pmd, "Additive", "true") || contains(program, "alpha-add") || contains(program, "additive"))
        return gfx::AlphaAdd;
    if (contains(program, "ablend") || contains(program, "alpha blend") || contains(program, "glass"))
        return gfx::Blend;
    if (contains(program, "alpha test") || contains(program, "atest") || contains(program, "tree") ||
        contains(program, "sprite"))
        return gfx::AlphaTest;
    if (!pmd.get("Alpha Test Texture", "").empty())
        return gfx::AlphaTest;
    if (!pmd.get("Alpha Texture", "").empty())
        return gfx::Blend;
    return gfx::Opaque;
}

// The sticker number after "decal_spons_": its leading digits, 0 when none follow, -1 when they
// do not fit an int (which names no sticker).
int stickerNumber(const std::string& key) {
    // Held in a wider type so that the limit can be checked after each digit, before anything
    // overflows. "decal_spons_3" gives 3.
    long long n = 0;
    for (std::size_t i = kStickerPrefix.size(); i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) {
        n = n * 10 + (key[i] - '0');
        if (n > std::numeric_limits<int>::max())
            return -1;
    }
    return static_cast<int>(n);
}

// The dent noise: five values in [0, 1) drawn from a vertex's rounded position sum, the same for
// every vertex with that sum.
float dentNoise(std::uint32_t s, std::uint32_t a1, std::uint32_t a2, std::uint32_t b1, std::uint32_t b2) {
    // The top 23 bits of the hash become the mantissa of a float in [1, 2), and subtracting 1
    // moves that to [0, 1).
    const std::uint32_t h = std::rotl(s * a1 + a2, 13) + std::rotl(s * b1 + b2, 9);
    return std::bit_cast<float>((h >> 9) | 0x3F800000u) - 1.0f;
}

// The rounded sum a vertex's noise is drawn from: ties to even, limited to the 32-bit integers in
// floating point before the conversion, NaN as 0.
std::int32_t dentSeed(const gfx::Vertex& v) {
    // A tenth of the coordinate sum: 12 becomes 1.2 and rounds to 1. Vertices in the same place
    // therefore draw the same noise, even in different meshes.
    const float sum = (v.position[0] + v.position[1] + v.position[2]) * 0.1f;
    if (std::isnan(sum))
        return 0;
    // The upper limit is the largest float below 2^31; converting anything bigger to a 32-bit
    // integer would be undefined.
    const float rounded = std::nearbyint(std::clamp(sum, -2147483648.0f, 2147483520.0f));
    return static_cast<std::int32_t>(rounded);
}

// The damage byte of a hit: damage x 15 limited to 0 to 255 in floating point, NaN as 0.
int damageByte(float damage) {
    // Damage 2 gives 30, and anything from 17 up gives 255.
    const float scaled = damage * 15.0f;
    if (!(scaled > 0))
        return 0;
    return static_cast<int>(std::min(scaled, 255.0f));
}

}  // namespace

// The look is copied, while the paint is kept as a pointer and must stay valid during the build.
// An earlier model is used only if it is the same car, and a successful build leaves it without
// the meshes and textures it had made.
CarModel::CarModel(gfx::Device& device, const std::string& gameFolder, const std::string& carName,
                   const assets::Paint* paintGiven, const assets::CarLook* lookGiven, bool ui, PreRead preRead,
                   CarModel* earlierModel)
    : device(device), files(gameFolder), car(core::toLower(carName)), paint(paintGiven) {
    if (earlierModel && earlierModel->car == car)
        earlier = earlierModel;
    if (lookGiven)
        look = *lookGiven;
    try {
        build(ui, std::move(preRead));
    } catch (...) {
        // The destructor does not run for a half-built model.
        undoBuild();
        throw;
    }
}

CarModel::~CarModel() { release(); }

// Destroys the handles this model owns and empties the lists, so a second call does nothing.
// madeMeshes is just cleared, because its handles are also in meshes.
void CarModel::release() {
    for (unsigned mesh : meshes)
        device.destroyMesh(mesh);
    meshes.clear();
    madeMeshes.clear();
    for (const auto& [key, mesh] : takenMeshes)
        device.destroyMesh(mesh);
    takenMeshes.clear();
    for (const auto& [name, texture] : textures)
        if (texture.first)
            device.destroyTexture(texture.first);
    textures.clear();
    for (const auto& [name, texture] : takenTextures)
        if (texture.first)
            device.destroyTexture(texture.first);
    takenTextures.clear();
}

// Gives everything borrowed back first, so that the release at the end destroys only what this
// model made or took over itself.
void CarModel::undoBuild() {
    if (earlier) {
        // The earlier model stays as it was: the meshes and textures it lent go back to it.
        for (const auto& [key, handle] : borrowedMeshes_) {
            // The handle leaves this model's lists before it joins the earlier model's; otherwise
            // both would destroy it.
            std::erase(meshes, handle);
            std::erase_if(madeMeshes, [h = handle](const auto& entry) { return entry.second == h; });
            earlier->madeMeshes.emplace(key, handle);
            earlier->meshes.push_back(handle);
        }
        for (const std::string& name : borrowedTextures_)
            if (auto it = textures.find(name); it != textures.end()) {
                earlier->textures[name] = it->second;
                textures.erase(it);
            }
        if (borrowedDefs_) {
            earlier->carDefs = std::move(carDefs);
            // carDef points into carDefs, so it has to be looked up again once the table has moved
            // back.
            earlier->carDef = earlier->carDefs.find(car);
        }
        earlier = nullptr;
    }
    release();
}

// Starts reading the car's own archive before a model exists. The result belongs to the
// constructor call with the same car and ui choice, since build mounts it under that archive's
// name.
CarModel::PreRead CarModel::readAhead(const std::string& gameFolder, const std::string& carName, bool ui) {
    core::GameFiles own(gameFolder);
    return own.readAhead(ownArchive(core::toLower(carName), ui));
}

void CarModel::build(bool ui, PreRead preRead) {
    static core::Section& loading = core::section("load: a car model");
    (void)loading;

    for (const char* archive : kSharedArchives)
        files.mount(archive);
    files.mount(ownArchive(car, ui), std::move(preRead));

    // Moving the parsed definitions saves reading the text again. The earlier model's pointer is
    // cleared because its table is now empty.
    if (earlier) {
        carDefs = std::move(earlier->carDefs);
        earlier->carDefs = {};
        earlier->carDef = nullptr;
        borrowedDefs_ = true;
    } else if (auto text = files.read("cardefs.txt")) {
        carDefs = assets::parseCarDefs(*text);
    }
    carDef = carDefs.find(car);
    // Without an entry the build goes on, with the body from the tree but no fitted parts or
    // wheels.
    if (!carDef)
        core::log(2, "cardefs.txt has no entry for " + car + "; no stock parts");

    const std::string tree = "models\\" + car + "_stock.boh";
    const auto treeBytes = files.read(tree);
    // The node tree is the one file the build cannot do without; missing meshes, materials and
    // textures are logged or skipped.
    if (!treeBytes)
        throw std::runtime_error("cars/" + car + ".dat has no " + tree);
    const assets::BohNode root = assets::parseBoh(*treeBytes, tree);
    addNode(root, core::Mat4{});

    // Blended draws last, so glass and other see-through parts are drawn over what lies behind.
    std::stable_sort(drawCalls.begin(), drawCalls.end(),
                     [](const gfx::DrawCall& a, const gfx::DrawCall& b) { return !blended(a) && blended(b); });

    // The wheels remember positions in drawCalls, so these can be collected only after the sort
    // above. A wheel's meshes are the range from first to end, and a call belongs to it when its
    // mesh lies in there.
    for (Wheel& wheel : wheels)
        for (std::size_t i = 0; i < drawCalls.size(); ++i)
            if (std::find(meshes.begin() + static_cast<std::ptrdiff_t>(wheel.first),
                          meshes.begin() + static_cast<std::ptrdiff_t>(wheel.end),
                          drawCalls[i].mesh) != meshes.begin() + static_cast<std::ptrdiff_t>(wheel.end))
                wheel.drawCalls.push_back(i);
    // The same matching for the light groups, again by position after sorting.
    for (std::size_t group = 0; group < lightMeshes.size(); ++group)
        for (std::size_t i = 0; i < drawCalls.size(); ++i)
            if (std::find(lightMeshes[group].begin(), lightMeshes[group].end(), drawCalls[i].mesh) !=
                lightMeshes[group].end())
                lightDraws[group].push_back(i);

    if (earlier) {
        // What the earlier model made and this one did not reuse is kept as stock for a later
        // rebuild, with all of its remaining textures.
        for (const auto& [key, handle] : earlier->madeMeshes) {
            // Leaves the earlier model's list so that its destructor does not destroy a mesh this
            // one now holds.
            std::erase(earlier->meshes, handle);
            takenMeshes.emplace(key, handle);
        }
        earlier->madeMeshes.clear();
        takenTextures = std::move(earlier->textures);
        earlier->textures.clear();
        // From here on nothing can fail back to the earlier model, so the pointer and the lists
        // kept for undoing are dropped.
        earlier = nullptr;
        borrowedMeshes_.clear();
        borrowedTextures_.clear();
        borrowedDefs_ = false;
    }

    // Needs the finished light groups and sizes the hidden list to the draw calls. The brake,
    // reverse and lights-on parts start hidden.
    setLights(false, false, false);
    setPlacement(core::Mat4{});
    core::log(0, "car " + car + ": " + std::to_string(drawCalls.size()) + " draw calls, " +
                     std::to_string(materials.size()) + " materials, " + std::to_string(textures.size()) +
                     " textures, " + std::to_string(lightDraws[0].size()) + "/" +
                     std::to_string(lightDraws[1].size()) + "/" + std::to_string(lightDraws[2].size()) +
                     " brake/reverse/lights-on draw calls");
}

// Depth first: each node's transform is taken relative to its parent, and the children receive the
// result. The order of the tree is therefore the order in which meshes are added.
void CarModel::addNode(const assets::BohNode& node, const core::Mat4& parent) {
    core::Mat4 local;
    local.m = node.transform;
    const std::string lower = core::toLower(node.name);
    if (look && carDef && lower.size() > 6 && endsWith(lower, "_chass")) {
        // The look lowers the chassis by a share of the car's largest drop.
        const float drop = carDef->maxDropHeight * look->rideHeight;
        // The drop replaces the node's own translation. With a largest drop of 0.1 and rideHeight
        // 0.5 the chassis sits at -0.05, and everything below it in the tree moves along.
        local.at(0, 3) = 0;
        local.at(1, 3) = -drop;
        local.at(2, 3) = 0;
    }
    const core::Mat4 world = parent * local;

    if (node.type == 2) {
        addFlareNode(node, world);
    } else if (node.isAttachmentPoint()) {
        addAttachment(node.name, world);
    } else if (node.type == 0) {
        // Tells addMesh whether to keep a dentable copy: 1 for the body, 2 for stickers, 0 for
        // none. It is reset right after, so that later meshes do not inherit it.
        partKind = endsWith(lower, "_chass") ? 1 : endsWith(lower, "_spons") ? 2 : 0;
        // Marks where this node's meshes begin, since one mesh file can add several groups.
        const std::size_t before = meshes.size();
        addMesh(node.mesh, world, true, CarMesh, false);
        partKind = 0;
        const int group = endsWith(lower, "_brklight") ? 0 : endsWith(lower, "_revlight") ? 1
                          : endsWith(lower, "lightson")  ? 2
                                                         : -1;
        if (group >= 0)
            lightMeshes[static_cast<std::size_t>(group)].insert(lightMeshes[static_cast<std::size_t>(group)].end(),
                                                                 meshes.begin() + static_cast<std::ptrdiff_t>(before),
                                                                 meshes.end());
    }
    for (const assets::BohNode& child : node.children)
        addNode(child, world);
}

// Hangs the fitted parts on their named points. The names are compared exactly, including case,
// and each point asks partMesh, the look or the car's definition which mesh belongs there.
void CarModel::addAttachment(const std::string& name, const core::Mat4& world) {
    // Exhaust points are stored before the check for a definition, so they are set even for a car
    // without one.
    if (name == "EXHAUST_S")
        exhaustS = world;
    if (name == "EXHAUST_O")
        exhaustO = world;
    if (!carDef)
        return;

    // While this is set, addMesh gives the parts the body's paint in place of their primer.
    addingPart = true;
    if (name == "FBUMP" || name == "RBUMP" || name == "BONNET" || name == "SPOILER") {
        const int category = name == "FBUMP" ? 0 : name == "RBUMP" ? 1 : name == "BONNET" ? 2 : 3;
        // The spoiler gets 0 and so cannot be dented; the bumpers and the bonnet count as body.
        partKind = category == 3 ? 0 : 1;
        const std::string mesh = partMesh(category);
        if (!mesh.empty())
            addMesh(mesh, world, false, CarMesh, false);
    } else if (name == "SSKIRT_L" || name == "SSKIRT_R") {
        partKind = 1;
        const std::string mesh = partMesh(4);
        // One choice serves both sides: the point's name from its seventh character on, "_L" or
        // "_R", completes the mesh name.
        if (!mesh.empty())
            addMesh(mesh + name.substr(6), world, false, CarMesh, false);
    } else if (name == "DECAL") {
        partKind = 2;
        const std::string mesh = partMesh(8);
        if (!mesh.empty()) {
            const std::string lower = core::toLower(mesh);
            const auto at = lower.find("decal");
            // The mesh name from "decal" onwards is the material's name: "abc_decal_01" gives
            // "decal_01". It must be set before addMesh, because material compares against it
            // while loading.
            decalMaterial = at == std::string::npos ? "" : lower.substr(at);
            addMesh(mesh, world, false, CarMesh, false);
        }
    }
    addingPart = false;
    partKind = 0;

    if (name == "EXHAUST_S" || name == "EXHAUST_O") {
        const std::string mesh =
            look && !look->exhaustName.empty() ? look->exhaustName : carDef->standardExhaust;
        if (!mesh.empty()) {
            addingPart = true;
            // The exhaust at EXHAUST_O is the same mesh mirrored in x.
            addMesh(mesh, world, true, PartMesh, name == "EXHAUST_O");
            addingPart = false;
        }
    }

    if (name.size() >= 6 && name.compare(0, 6, "WHEEL_") == 0) {
        std::string mesh;
        MeshSource source = CarMesh;
        if (look && !look->wheelName.empty()) {
            mesh = look->wheelName;
            source = PartMesh;
            // Must be known before addMesh, since the wheel colour is applied to materials whose
            // names begin with this one. The stock wheels leave it empty and are not recoloured.
            wheelMaterial = core::toLower(mesh);
        } else {
            mesh = carDef->standardWheels;
        }
        if (mesh.empty())
            return;
        // Names other than the three tested fall to the last place.
        const std::size_t index = name == "WHEEL_FL" ? 0 : name == "WHEEL_FR" ? 1 : name == "WHEEL_RL" ? 2 : 3;
        Wheel& wheel = wheels[index];
        core::Mat4 transform = world;
        wheel.mirrored = name == "WHEEL_FR" || name == "WHEEL_RR";
        if (wheel.mirrored) {
            // A half turn about the wheel's vertical axis.
            core::Mat4 turn;
            turn.at(0, 0) = -1;
            turn.at(2, 2) = -1;
            transform = world * turn;
        }
        // The range of meshes added for this wheel. build uses it later to find the matching draw
        // calls.
        wheel.first = meshes.size();
        addMesh(mesh, transform, true, source, false);
        wheel.end = meshes.size();
        // Rotation and position are kept apart, so that setWheelPose can put steering and spin
        // between them and the wheel turns about its own centre.
        wheel.base = withoutTranslation(transform);
        wheel.centre = transform.translation();
    }
}

// The mesh name for a part category, or empty for none. A choice of -1 means stock; any other
// number outside the list fits no part at all, not even the stock one.
std::string CarModel::partMesh(int category) const {
    if (!carDef)
        return {};
    const assets::PartList list = assets::partList(*carDef, category);
    if (look && category >= 0 && category < static_cast<int>(look->partChoices.size()) &&
        look->partChoices[static_cast<std::size_t>(category)] != -1) {
        const std::int32_t choice = look->partChoices[static_cast<std::size_t>(category)];
        return choice >= 0 && static_cast<std::size_t>(choice) < list.names.size()
                   ? list.names[static_cast<std::size_t>(choice)]
                   : std::string{};
    }
    return list.hasStandard ? list.names.front() : std::string{};
}

// Flares only record a node, its transform and its kind; no mesh is loaded and no draw call is
// made for them.
void CarModel::addFlareNode(const assets::BohNode& node, const core::Mat4& world) {
    const std::string lower = core::toLower(node.name);
    std::uint32_t kind = 0;
    if (contains(lower, "_hlighton_")) {
        kind = 2;
    } else if (contains(lower, "_rbrklighton_")) {
        kind = 0;
    } else {
        core::log(2, car + ": light node " + node.name + " is not a head- or brake light; skipped");
        return;
    }
    FlareNode flare;
    flare.properties = node.properties;
    flare.transform = world;
    flare.kind = kind;
    // The 5 degree tilt is multiplied on the right, so it turns the flare about its own x axis.
    if (auto it = node.properties.find("LIGHTFLARE");
        it != node.properties.end() && core::toLower(it->second) == "car_flare01")
        flare.transform = world * rotationX(kFlareTilt);
    flareNodes.push_back(std::move(flare));
}

// Turns each group of a mesh file into a device mesh with a draw call, or into a silhouette. A
// missing or unreadable file adds nothing and does not stop the build.
void CarModel::addMesh(const std::string& name, const core::Mat4& transform, bool warnIfMissing,
                       MeshSource source, bool mirror) {
    const std::string n = core::toLower(name);
    const std::string inMeshFolder = "mesh\\" + n + ".d8m";
    const std::string bare = n + ".d8m";
    // The source decides only which place is searched first; the other one is tried next.
    std::string path = source == CarMesh ? inMeshFolder : bare;
    auto bytes = files.read(path);
    if (!bytes) {
        path = source == CarMesh ? bare : inMeshFolder;
        bytes = files.read(path);
    }
    if (!bytes || bytes->empty()) {
        if (warnIfMissing)
            core::log(2, "mesh not found: " + name);
        return;
    }
    assets::D8mMesh mesh;
    try {
        mesh = assets::parseD8m(*bytes, path);
    } catch (const std::exception& error) {
        core::log(2, error.what());
        return;
    }

    for (std::size_t k = 0; k < mesh.groups.size(); ++k) {
        const assets::D8mGroup& group = mesh.groups[k];
        const bool silhouette = (group.flags & kSilhouetteFlag) != 0;
        // Only the nearest detail level of the car is drawn.
        if (!silhouette && group.hasRange && group.rangeStart > 0)
            continue;
        std::vector<gfx::Vertex> vertices =
            convertVertices(group.elements, group.stride, group.vertexCount, group.vertices.data(),
                            group.vertices.size());
        std::vector<std::uint16_t> indices = assets::triangleList(mesh, group);
        if (indices.empty())
            continue;

        std::string materialName;
        // Stays null only for silhouettes, which leave the loop before it is read.
        const Material* made = nullptr;
        if (!silhouette) {
            materialName = group.name;
            // Fitted parts are painted like the body.
            if (addingPart && core::toLower(materialName) == car + "_primer")
                materialName = car + "_body";
            made = &material(materialName);
            const bool hasColours = std::any_of(group.elements.begin(), group.elements.end(),
                                                [](const assets::VertexElement& e) { return e.usage == kUsageColour; });
            // The paint and glass programs read the alpha byte as damage: a group without colours
            // starts undamaged.
            if ((made->shading == gfx::CarPaint || made->shading == gfx::CarGlass) && !hasColours)
                for (gfx::Vertex& v : vertices)
                    v.colour[3] = 0;
        }
        // Mirroring in x turns every triangle inside out, so two of its corners are swapped to
        // keep the front faces in front. The half turn of the right wheels does not need this.
        if (mirror) {
            for (gfx::Vertex& v : vertices) {
                v.position[0] = -v.position[0];
                v.normal[0] = -v.normal[0];
            }
            for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
                std::swap(indices[i + 1], indices[i + 2]);
        }

        // The key must name the exact contents, because a later model reuses the mesh by it.
        // Mirrored vertices, a cleared damage byte and silhouettes each add a letter:
        // "abc.d8m#0mz" is a mirrored first group whose damage starts at 0.
        std::string key = path + "#" + std::to_string(k);
        if (mirror)
            key += "m";
        if (!vertices.empty() && vertices.front().colour[3] == 0)
            key += "z";
        if (silhouette)
            key += "c";
        unsigned handle = takeMesh(key);
        if (!handle)
            handle = device.createMesh(vertices, indices);
        // A key already present keeps its first handle. The second copy of a wheel is therefore
        // found only in meshes and stays with this model until release.
        madeMeshes.emplace(key, handle);
        meshes.push_back(handle);

        gfx::DrawCall call;
        call.mesh = handle;
        call.firstIndex = 0;
        call.indexCount = static_cast<std::uint32_t>(indices.size());
        call.model = transform;
        // Silhouettes go to a list of their own and leave here, so they count neither for the
        // bounds nor for dents or lights.
        if (silhouette) {
            call.shading = gfx::Unlit;
            call.twoSided = true;
            call.fogged = false;
            call.altLights = false;
            silhouettes.push_back(call);
            continue;
        }

        // Grows the car's box in its own space, which setPlacement later carries into the world.
        for (const gfx::Vertex& v : vertices) {
            const core::Vec3 p = transform.transformPoint({v.position[0], v.position[1], v.position[2]});
            modelMin = {std::min(modelMin.x, p.x), std::min(modelMin.y, p.y), std::min(modelMin.z, p.z)};
            modelMax = {std::max(modelMax.x, p.x), std::max(modelMax.y, p.y), std::max(modelMax.z, p.z)};
        }
        if (partKind != 0) {
            DentMesh dentable;
            dentable.mesh = handle;
            dentable.body = partKind == 1;
            // Only the translation is kept, for finding a vertex's zone in the car's space.
            dentable.origin = transform.translation();
            // base is copied before current takes the vertices over; reversing these lines would
            // leave the undamaged shape empty. It also has to follow the bounds loop.
            dentable.base = vertices;
            dentable.current = std::move(vertices);
            dentable.indices = std::move(indices);
            dentMeshes.push_back(std::move(dentable));
        }

        const Material& m = *made;
        call.albedo = m.texture;
        call.albedoSampler = m.sampler;
        call.detail = m.secondTexture;
        call.blend = m.blend;
        call.shading = m.shading;
        call.twoSided = m.twoSided;
        call.tint = m.colour;
        call.depthBias = m.depthBias;
        call.glass.glassFresnel = {m.glassFront, m.glassSide};
        call.glass.glassFadeStart = m.fadeStart;
        call.glass.glassFadeEnd = m.fadeEnd;
        call.glass.glassOpacity = m.baseOpacity;
        call.paint.paintMetallic = {m.metallic[0], m.metallic[1], m.metallic[2], m.metallicShine};
        call.paint.paintPearl = {m.pearl[0], m.pearl[1], m.pearl[2], m.pearlShine};
        call.paint.paintFresnel = {m.paintFront, m.paintSide};
        call.fogged = true;
        call.altLights = true;
        drawCalls.push_back(call);
    }
}

// Hands over a matching mesh from the earlier model, or returns 0 so that the caller makes one.
// The handle leaves the earlier model at once and is noted for undoBuild, so that each mesh keeps
// a single owner.
unsigned CarModel::takeMesh(const std::string& key) {
    if (!earlier)
        return 0;
    if (auto it = earlier->madeMeshes.find(key); it != earlier->madeMeshes.end()) {
        const std::uint32_t handle = it->second;
        earlier->madeMeshes.erase(it);
        std::erase(earlier->meshes, handle);
        borrowedMeshes_.emplace_back(key, handle);
        return handle;
    }
    if (auto it = earlier->takenMeshes.find(key); it != earlier->takenMeshes.end()) {
        const std::uint32_t handle = it->second;
        // These handles are not in the earlier model's meshes list, so there is nothing to remove
        // from it.
        earlier->takenMeshes.erase(it);
        borrowedMeshes_.emplace_back(key, handle);
        return handle;
    }
    return 0;
}

// Loads a material once and returns the stored one afterwards. The look, wheelMaterial and
// decalMaterial are applied at that first request, so they must be set before it.
CarModel::Material& CarModel::material(const std::string& name) {
    const std::string key = core::toLower(name);
    if (auto it = materials.find(key); it != materials.end())
        return it->second;

    Material m;
    auto bytes = files.read("mesh\\mats\\" + key + ".pmd");
    if (!bytes)
        bytes = files.read("mats\\" + key + ".pmd");
    // A missing file is stored as a plain grey too, so it is searched for and logged only once.
    if (!bytes) {
        m.colour = {kGrey[0], kGrey[1], kGrey[2], 1};
        core::log(1, "material without file (shown grey): " + name);
        return materials.emplace(key, m).first->second;
    }
    const assets::PmdMaterial pmd = assets::parsePmd(*bytes);
    const std::string program = core::toLower(pmd.program);

    m.blend = blendModeFor(pmd);
    // Either property is enough to show both sides.
    m.twoSided = isWord(pmd, "Double-sided", "true") || isWord(pmd, "Single-sided", "false");
    m.depthBias = number(pmd, "Z-Bias", "0");
    readColour(pmd, "Colour", m.colour.data(), {1, 1, 1});

    if (program == "car glass") {
        // Read again because glass without a colour is mid grey, not the white used for other
        // materials.
        readColour(pmd, "Colour", m.colour.data(), {0.5f, 0.5f, 0.5f});
        m.blend = gfx::Blend;
        m.shading = gfx::CarGlass;
        m.glassFront = number(pmd, "Front Fresnel", "1");
        m.glassSide = number(pmd, "Side Fresnel", "1");
        m.baseOpacity = number(pmd, "Base Opacity", "0");
        // Only the car's own glass takes the look's tint: black, with the tint as its opacity.
        if (look && key == car + "_glass") {
            m.colour[0] = m.colour[1] = m.colour[2] = 0;
            m.baseOpacity = look->windowTint;
        }
        m.fadeStart = number(pmd, "Start Fade", "0");
        m.fadeEnd = number(pmd, "End Fade", "0");
        m.texture = texture(assets::textureBaseName(pmd.get("Texture", "")), m.sampler);
        // The draw call carries one sampler, that of the first texture, so the second one's is
        // dropped.
        gfx::Sampler unused;
        m.secondTexture = texture(assets::textureBaseName(pmd.get("Scratch", "")), unused);
    } else if (program == "car body") {
        readColour(pmd, "Car Colour", m.colour.data(), {1, 1, 1});
        std::array<float, 3> metallicColour{};
        readColour(pmd, "Metallic Colour", metallicColour.data(), {0, 0, 0});
        readColour(pmd, "Pearlescent Colour", m.pearl.data(), {0, 0, 0});
        // The look's paint applies to the car's own body material alone. Other paint materials use
        // the constructor's paint, or the file's colours when that is null.
        const bool lookPaint = look && key == car + "_body";
        const assets::Paint* overriding = lookPaint ? &look->paint : paint;
        if (overriding) {
            std::copy(overriding->base.begin(), overriding->base.end(), m.colour.begin());
            metallicColour = overriding->metallic;
            m.pearl = overriding->pearl;
        }
        // The effects take the body's colour as the paint shows it in the file, before darkening.
        if (!bodyColourSet) {
            bodyColour = {m.colour[0], m.colour[1], m.colour[2]};
            bodyColourSet = true;
        }
        // Only metallic paint is darkened and given a metallic colour; for the rest the colour
        // read above is not passed on.
        if (isWord(pmd, "Metallic", "true")) {
            for (int c = 0; c < 3; ++c)
                m.colour[static_cast<std::size_t>(c)] *= kMetallicDarkening;
            m.metallic = metallicColour;
        }
        m.metallicShine = number(pmd, "Metallic Shininess", "0");
        m.pearlShine = number(pmd, "Pearlescent Shininess", "0");
        // The look's powers replace the file's shininess. Metallic power 0 gives 30 and 1 gives 5,
        // so more power means a lower value; pearl runs from 0.01 to 6.01.
        if (lookPaint) {
            m.metallicShine = 30 - 25 * look->paint.metallicPower;
            m.pearlShine = 0.01f + 6 * look->paint.pearlPower;
        }
        m.paintFront = number(pmd, "Front Fresnel", "0");
        m.paintSide = number(pmd, "Side Fresnel", "0");
        m.texture = texture(assets::textureBaseName(pmd.get("Paint Work", "")), m.sampler);
        gfx::Sampler unused;
        m.secondTexture = texture(assets::textureBaseName(pmd.get("Scratch & Reflect", "")), unused);
        m.blend = gfx::Opaque;
        m.shading = gfx::CarPaint;
    } else {
        // The wheel's material may carry one of three endings, and all of them take the same
        // colour.
        if (look && look->wheelColoured && !wheelMaterial.empty() &&
            (key == wheelMaterial || key == wheelMaterial + "_bs" || key == wheelMaterial + "_b" ||
             key == wheelMaterial + "_lod"))
            std::copy(look->wheelColour.begin(), look->wheelColour.end(), m.colour.begin());
        const bool decal = !decalMaterial.empty() && key == decalMaterial;
        if (look && decal && program == "coloured spec ablend")
            std::copy(look->decalColour.begin(), look->decalColour.end(), m.colour.begin());
        // Decals lie on the body's surface: pulled toward the viewer so they win the depth test.
        if (decal && m.depthBias == 0)
            m.depthBias = kDecalDepthBias;
        if (program == "chrome") {
            m.blend = gfx::Opaque;
            m.shading = gfx::Shiny;
        } else if (program == "unlit opaque" || program == "unlit ablend") {
            m.shading = gfx::Unlit;
        } else if (program.compare(0, 8, "vert-col") == 0) {
            m.shading = gfx::VertexColour;
            m.colour[0] = m.colour[1] = m.colour[2] = 2;
            m.twoSided = true;
        }
        // The first property that yields a texture wins; one whose file is missing lets the next
        // be tried.
        for (const char* property :
             {"Texture", "Opaque Texture", "Alpha Test Texture", "Alpha Texture", "Base Texture"}) {
            const std::string value = pmd.get(property, "");
            if (value.empty())
                continue;
            m.texture = texture(assets::textureBaseName(value), m.sampler);
            if (m.texture)
                break;
        }
        if (look && key.compare(0, kStickerPrefix.size(), kStickerPrefix) == 0) {
            const int n = stickerNumber(key);
            // Sticker n is entry n - 1, so "decal_spons_3" shows stickers[2]. Numbers outside 1 to
            // 9 and empty entries fall back to "alpha2".
            const std::string sticker = n >= 1 && n <= 9 ? look->stickers[static_cast<std::size_t>(n - 1)] : "";
            const std::string textureName = sticker.empty() ? "alpha2" : "decal_" + core::toLower(sticker);
            m.texture = texture(textureName, m.sampler);
            if (!sticker.empty() && program == "coloured spec ablend")
                std::copy(look->stickerColour.begin(), look->stickerColour.end(), m.colour.begin());
        }
    }
    return materials.emplace(key, m).first->second;
}

// Returns the handle and writes the sampler that goes with it. The order is this model's table,
// the earlier model's stock, then the files.
unsigned CarModel::texture(const std::string& name, gfx::Sampler& sampler) {
    if (auto it = textures.find(name); it != textures.end()) {
        sampler = it->second.second;
        return it->second.first;
    }
    if (earlier) {
        // The entry moves out of the earlier model, so that two models do not destroy the same
        // texture, and its name is kept for undoBuild.
        for (auto* stock : {&earlier->textures, &earlier->takenTextures})
            if (auto it = stock->find(name); it != stock->end()) {
                const auto entry = it->second;
                stock->erase(it);
                textures.emplace(name, entry);
                borrowedTextures_.push_back(name);
                sampler = entry.second;
                return entry.first;
            }
    }
    auto bytes = files.read("textures\\" + name + ".ddt");
    if (!bytes)
        bytes = files.read(name + ".ddt");
    if (!bytes) {
        core::log(2, "texture not found: " + name);
        // The failure is stored as handle 0, which saves further searches and log lines; release
        // skips such entries. The sampler stays as the caller passed it.
        textures.emplace(name, std::make_pair(0u, sampler));
        return 0;
    }
    const assets::DdtTexture ddt = assets::parseDdt(*bytes, name + ".ddt");
    const gfx::Sampler own = samplerFor(ddt);
    const unsigned handle = uploadTexture(device, ddt);
    textures.emplace(name, std::make_pair(handle, own));
    sampler = own;
    return handle;
}

void CarModel::setPlacement(const core::Mat4& newPlacement) {
    placement = newPlacement;
    core::Vec3 low{1e30f, 1e30f, 1e30f};
    core::Vec3 high{-1e30f, -1e30f, -1e30f};
    // The three bits of i choose the corner: i = 5 takes the largest x, the smallest y and the
    // largest z. The world box encloses all eight turned corners, so it may be larger than the car
    // itself.
    for (int i = 0; i < 8; ++i) {
        const core::Vec3 corner{(i & 1) ? modelMax.x : modelMin.x, (i & 2) ? modelMax.y : modelMin.y,
                                i < 4 ? modelMin.z : modelMax.z};
        const core::Vec3 p = placement.transformPoint(corner);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    worldMin = low;
    worldMax = high;
}

void CarModel::setWheelPose(int wheel, float lift, float steer, float spin) {
    if (wheel < 0 || wheel > 3)
        return;
    const Wheel& w = wheels[static_cast<std::size_t>(wheel)];
    // The right wheels are half turned, so their spin runs the other way in their own frame.
    const float s = w.mirrored ? -spin : spin;
    // Read from right to left: spin about the axle, the wheel's base rotation, steering about the
    // vertical, then the move to the lifted centre. Each call starts from the stored base, so
    // poses do not add up.
    const core::Mat4 pose =
        core::Mat4::translated(w.centre + core::Vec3{0, lift, 0}) * rotationY(steer) * w.base * rotationX(s);
    for (std::size_t i : w.drawCalls)
        drawCalls[i].model = pose;
}

// The list is reset first, so draw calls outside the light groups stay visible.
void CarModel::setLights(bool brake, bool reverse, bool lightsOn) {
    hidden.assign(drawCalls.size(), false);
    lightStates = {brake, reverse, lightsOn};
    for (std::size_t group = 0; group < lightDraws.size(); ++group)
        for (std::size_t i : lightDraws[group])
            hidden[i] = !lightStates[group];
}

void CarModel::draw(gfx::Device& target) const {
    for (std::size_t i = 0; i < drawCalls.size(); ++i) {
        if (i < hidden.size() && hidden[i])
            continue;
        // Works on a copy, because the stored transform is relative to the car and must not
        // collect placements.
        gfx::DrawCall call = drawCalls[i];
        call.model = placement * call.model;
        target.draw(call);
    }
}

void CarModel::drawSilhouette(gfx::Device& target) const {
    for (const gfx::DrawCall& silhouette : silhouettes) {
        gfx::DrawCall call = silhouette;
        call.model = placement * call.model;
        target.draw(call);
    }
}

void CarModel::drawReflection(gfx::Device& target, const core::Mat4& mirror) const {
    const core::Mat4 mirrored = mirror * placement;
    for (std::size_t i = 0; i < drawCalls.size(); ++i) {
        if (i < hidden.size() && hidden[i])
            continue;
        gfx::DrawCall call = drawCalls[i];
        call.model = mirrored * call.model;
        // A reflection reverses the winding of the triangles, and the flag is flipped to match.
        call.mirrored = !call.mirrored;
        target.draw(call);
    }
}

// Sorts the vertices into damage zones by their undamaged positions in the car's space. It must
// run before dent has an effect, and running it again rebuilds the lists. A vertex whose zone is
// out of range is never moved.
void CarModel::enableDents(const std::function<int(core::Vec3)>& zoneOf) {
    for (DentMesh& dentable : dentMeshes) {
        dentable.zones.assign(kZoneCount, {});
        for (std::size_t i = 0; i < dentable.base.size(); ++i) {
            const auto& p = dentable.base[i].position;
            const int zone = zoneOf(core::Vec3{p[0], p[1], p[2]} + dentable.origin);
            if (zone >= 0 && zone < kZoneCount)
                dentable.zones[static_cast<std::size_t>(zone)].push_back(static_cast<std::uint32_t>(i));
        }
    }
}

// Moves a zone's vertices along the hit and marks body vertices with the damage. Only the copies
// in memory change; flushDents makes them visible, so several hits can share one upload.
void CarModel::dent(int zone, core::Vec3 direction, float amount, float damage) {
    if (zone < 0 || zone >= kZoneCount || !(amount > 0))
        return;
    const int b = damageByte(damage);
    for (DentMesh& dentable : dentMeshes) {
        // True for meshes that enableDents has not prepared, whose zone table is still empty.
        if (dentable.zones.size() != kZoneCount)
            continue;
        for (std::uint32_t i : dentable.zones[static_cast<std::size_t>(zone)]) {
            gfx::Vertex& v = dentable.current[i];
            float c = amount;
            if (dentable.body) {
                // Only a stronger hit changes the byte, and its bits are merged in: 8 with 20
                // becomes 28. The value can therefore grow but not fall.
                if (b > v.colour[3])
                    v.colour[3] = static_cast<std::uint8_t>(v.colour[3] | b);
                // The blue byte says how far a body vertex gives way: 0 holds it in place and 128
                // takes about half the amount.
                const int weight = v.colour[2];
                if (weight == 0)
                    continue;
                c = static_cast<float>(weight) / 255.0f * amount;
            }
            // Drawn from the current position, so a vertex that has moved far enough gets new
            // noise at the next hit.
            const auto s = static_cast<std::uint32_t>(dentSeed(v));
            const float normalX = dentNoise(s, 0x55C3E8F9u, 0x8EC4CFBEu, 0xFD3069C5u, 0xA2E163B1u);
            const float normalY = dentNoise(s, 0xE5681065u, 0xA95CBF59u, 0x210F5FC1u, 0x81D203F0u);
            const float x = dentNoise(s, 0x79536DE1u, 0x30095178u, 0x7AF1368Du, 0x06E0CD63u);
            const float y = dentNoise(s, 0xE8E7A62Du, 0x4721AB4Bu, 0xE11463E9u, 0x25CC697Au);
            const float z = dentNoise(s, 0x29F06709u, 0x1D314442u, 0x6330F295u, 0xC29B76E5u);

            auto& n = v.normal;
            // The normal shifts by at most 0.025 in x and y and is then brought back to unit
            // length, which roughens the light on the dent.
            n[0] += 0.05f * (normalX - 0.5f);
            n[1] += 0.05f * (normalY - 0.5f);
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1.1920929e-7f;
            n = {n[0] / length, n[1] / length, n[2] / length};

            // Each axis moves by a random share, from 0 to just under 1, of the hit's direction
            // times c, so a vertex does not go past the hit.
            v.position[0] += x * direction.x * c;
            v.position[1] += y * direction.y * c;
            v.position[2] += z * direction.z * c;
            dentable.dirty = true;
        }
    }
}

// Replaces each changed mesh by a new one. The draw calls and the mesh list are switched over
// before the old handle is destroyed, so nothing keeps pointing at a mesh that is gone.
void CarModel::flushDents() {
    for (DentMesh& dentable : dentMeshes) {
        if (!dentable.dirty)
            continue;
        const unsigned fresh = device.createMesh(dentable.current, dentable.indices);
        dentable.dirty = false;
        for (gfx::DrawCall& call : drawCalls)
            if (call.mesh == dentable.mesh)
                call.mesh = fresh;
        std::replace(meshes.begin(), meshes.end(), static_cast<std::uint32_t>(dentable.mesh), fresh);
        // A dented mesh is never handed on to a later model.
        std::erase_if(madeMeshes, [old = dentable.mesh](const auto& entry) { return entry.second == old; });
        device.destroyMesh(dentable.mesh);
        dentable.mesh = fresh;
    }
}

// Puts back the undamaged vertices, including the damage bytes, and uploads at once. Every
// dentable mesh is made anew, dented or not.
void CarModel::repairDents() {
    for (DentMesh& dentable : dentMeshes)
        if (!dentable.base.empty() && dentable.base.size() == dentable.current.size()) {
            dentable.current = dentable.base;
            dentable.dirty = true;
        }
    flushDents();
}

// Reads only the shared definitions, without building a car. A missing file or an exception
// derived from std::exception gives an empty list.
std::vector<assets::Paint> loadPaints(const std::string& gameFolder) {
    try {
        core::GameFiles files(gameFolder);
        files.mount("scripts.dat");
        const auto text = files.read("cardefs.txt");
        if (!text)
            return {};
        return assets::parseCarDefs(*text).paints;
    } catch (const std::exception& error) {
        core::log(2, error.what());
        return {};
    }
}

}  // namespace scene
