// The game's models: ".d8m" meshes, ".boh" node trees, collision shapes and ".pmd" materials.
#include "tests/fuzz/fuzz_target.h"

#include "gamedata/boh_node.h"
#include "gamedata/collision_shape.h"
#include "gamedata/d8m_mesh.h"
#include "gamedata/pmd_material.h"
#include "tests/support/boh_node.h"
#include "tests/support/collision_shape.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/pmd_material.h"

namespace fuzzing {

std::vector<Reader> makeReaders() {
    using assets::Primitive;
    using namespace testing_support;
    // The corners of a unit square in the plane z = 0, shared by both groups.
    const std::vector<std::array<float, 3>> quad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    assets::D8mMesh mesh;
    // Both groups draw from this one list: the first six indices are two separate triangles, and
    // the last four are the same square as a strip. The counts given to the groups, 6 and 4, must
    // add up to these ten.
    mesh.indices = {0, 1, 2, 2, 1, 3, 0, 1, 2, 3};
    mesh.groups = {makeD8mGroup("body", Primitive::list, 6, quad), makeD8mGroup("glass", Primitive::strip, 4, quad)};
    // A copy, so the changed header value goes only into the layout B seed, whose vertices are
    // packed separately.
    assets::D8mMesh shared = mesh;
    shared.header[0] = 2.5f;

    auto root = makeBohPropertyNode("car", {{"mass", "1200"}});
    root.children = {makeBohMeshNode("body", "body.d8m"), makeBohMeshNode("wheel", "wheel.d8m")};

    assets::PmdMaterial material;
    material.program = "Car Paint";
    // Diffuse and Texture are the names that the reader below asks for, so the seed reaches both
    // lookups with a value present.
    material.properties = {{"Material Program", "Car Paint"}, {"Diffuse", "1 0.5 0.25"}, {"Texture", "paint.ddt"}};
    return {
        {"d8m",
         [](const Bytes& input) {
             refusing([&] {
                 const auto read = assets::parseD8m(input, "fuzz.d8m");
                 for (const auto& group : read.groups) {
                     // Needs the mesh as well as the group, because the indices lie in the mesh.
                     assets::triangleList(read, group);
                     assets::groupPositions(group);
                 }
             });
         },
         made({writeD8mLayoutA(mesh), writeD8mLayoutA(mesh, false), writeD8mLayoutB(shared, packVertices(quad))})},
        {"boh",
         [](const Bytes& input) { refusing([&] { assets::parseBoh(input, "fuzz.boh"); }); },
         made({writeBoh(root)})},
        {"collision",
         [](const Bytes& input) { refusing([&] { assets::parseCollisionShape(input, "fuzz.cld"); }); },
         made({writeCollisionShape(makeBoxCollisionShape(1, 2, 3)), writeCollisionShape(makeBoxCollisionShape(4, 1, 1), false)})},
        {"pmd",
         [](const Bytes& input) {
             // Not wrapped in refusing, unlike the other readers here, so an exception from
             // parsePmd would leave the function.
             const auto read = assets::parsePmd(input);
             float colour[3] = {};
             const float fallback[3] = {1, 1, 1};
             read.colour("Diffuse", colour, fallback);
             assets::textureBaseName(read.get("Texture", ""));
         },
         made({writePmd(material)})},
    };
}

}  // namespace fuzzing
