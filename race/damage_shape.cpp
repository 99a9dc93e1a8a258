/*
 * Walks a car's model tree from the root down, multiplying transforms on the way, and turns the
 * recognised nodes into lists of points. Attachment points get their mesh name from the car
 * definitions' standard parts, while chassis and sponsor-like nodes name their mesh themselves.
 * Both routes end in one routine that reads, parses and shifts the mesh. The walk writes straight
 * into the caller's shape, so an exception partway leaves the meshes already added in place.
 */
#include "race/damage_shape.h"

#include "core/log.h"
#include "core/text.h"
#include "gamedata/boh_node.h"
#include "gamedata/car_defs.h"
#include "gamedata/d8m_mesh.h"

#include <exception>
#include <optional>

namespace game {
namespace {

constexpr int kFront = 0;
constexpr int kRear = 1;
constexpr int kBonnet = 2;
constexpr int kNoGroup = -1;

// Without a car definition (car is null) the standard parts come back empty and add skips them;
// nodes with their own mesh still load.
struct Walk {
    core::GameFiles& files;
    const assets::CarDef* car = nullptr;
    DamageShape& shape;

    void node(const assets::BohNode& boh, const core::Mat4& parent);
    std::string standard(const std::string& slot) const;
    void add(int group, const std::string& meshName, core::Vec3 position);
};

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A node's mesh is shifted by the translation column of the accumulated transform alone. Rotation
// and scale therefore move the child nodes but leave the mesh's own points unturned and unscaled.
void Walk::node(const assets::BohNode& boh, const core::Mat4& parent) {
    core::Mat4 own;
    own.m = boh.transform;
    const core::Mat4 m = parent * own;
    const core::Vec3 position{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    if (boh.type == 0) {
        if (boh.isAttachmentPoint()) {
            // Attachment points are matched by their exact names.
            if (boh.name == "SSKIRT_L" || boh.name == "SSKIRT_R") {
                // Dropping six letters from "SSKIRT_L" leaves "_L", so a part "abc" loads "abc_L".
                // The empty check must come first, because the suffix alone would pass add's own
                // check for an empty name.
                const std::string skirt = standard("SKIRT");
                if (!skirt.empty())
                    add(kNoGroup, skirt + boh.name.substr(6), position);
            } else if (boh.name == "BONNET") {
                // Set before the part is looked up, so the flag tells that the model has the
                // attachment point, even if no mesh follows.
                shape.hasBonnet = true;
                add(kBonnet, standard("BONNET"), position);
            } else if (boh.name == "FBUMP") {
                shape.hasFront = true;
                add(kFront, standard("FBUMP"), position);
            } else if (boh.name == "RBUMP") {
                shape.hasRear = true;
                add(kRear, standard("RBUMP"), position);
            }
        } else {
            const std::string lower = core::toLower(boh.name);
            if (lower.size() >= 6 && (endsWith(lower, "_chass") || endsWith(lower, "_spons")))
                add(kNoGroup, boh.mesh, position);
        }
    }
    for (const auto& child : boh.children)
        node(child, m);
}

// Gives an empty name for an unknown car, a slot the car lacks or a part called "none" in any
// case.
std::string Walk::standard(const std::string& slot) const {
    if (car == nullptr)
        return {};
    const auto found = car->standardParts.find(slot);
    if (found == car->standardParts.end() || core::toLower(found->second) == "none")
        return {};
    return found->second;
}

void Walk::add(int group, const std::string& meshName, core::Vec3 position) {
    if (meshName.empty())
        return;
    DamageShape::Mesh mesh;
    mesh.group = group;
    const std::string name = core::toLower(meshName);
    std::optional<std::vector<unsigned char>> bytes = files.read("mesh\\" + name + ".d8m");
    if (!bytes)
        bytes = files.read(name + ".d8m");
    // If neither path has the file, the mesh is still added with its group and no points.
    if (bytes) {
        // A mesh that cannot be read still counts, with the points gathered so far.
        try {
            const auto d8m = assets::parseD8m(*bytes, meshName);
            for (const auto& g : d8m.groups) {
                const auto xyz = assets::groupPositions(g);
                // Stops before an incomplete triple: 7 floats give 2 points.
                for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
                    mesh.points.push_back({xyz[i] + position.x, xyz[i + 1] + position.y, xyz[i + 2] + position.z});
            }
        } catch (const std::exception& error) {
            core::log(2, std::string("damage shape: ") + error.what());
        }
    }
    shape.meshes.push_back(std::move(mesh));
}

}  // namespace

DamageShape loadDamageShape(core::GameFiles& files, const std::string& carName) {
    const std::string name = core::toLower(carName);
    std::optional<assets::CarDefs> defs;
    // Parsed outside the try block below, so a parse error here reaches the caller instead of
    // being logged.
    if (const auto text = files.read("cardefs.txt"))
        defs = assets::parseCarDefs(*text);
    DamageShape shape;
    const std::string modelPath = "models\\" + name + "_stock.boh";
    const auto model = files.read(modelPath);
    if (!model)
        return shape;
    try {
        const auto root = assets::parseBoh(*model, modelPath);
        Walk walk{files, defs ? defs->find(name) : nullptr, shape};
        walk.node(root, core::Mat4{});
    } catch (const std::exception& error) {
        core::log(2, std::string("damage shape: ") + error.what());
    }
    return shape;
}

}  // namespace game
