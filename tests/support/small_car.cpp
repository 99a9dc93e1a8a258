/*
 * Builds the files of a small car in memory and writes them as game archives. GroupSpec values
 * become mesh groups, which are joined into mesh files; buildCar adds the node tree, the car
 * definitions, materials and textures and returns a SmallCar. The two public makers differ in the
 * body mesh they pass to it and share the rest. A test can change the returned maps before it
 * calls writeSmallCar, which writes them as they then stand. Names in the tree and materials often
 * differ from the entry names in case, folder or extension, so a reader has to match them loosely.
 */
#include "tests/support/small_car.h"

#include <array>
#include <cstdint>

#include "core/text.h"
#include "tests/support/boh_node.h"
#include "tests/support/byte_writer.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/pmd_material.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

namespace {

using Point = std::array<float, 3>;

// One fixture vertex: a position and its colour as the file stores it (blue, green, red, alpha).
struct CarVertex {
    Point position;
    // White with alpha 255 unless set. In the body's paint blue is the dent weight and alpha the
    // damage byte, so a corner left at the default has full weight and damage byte 255.
    std::array<std::uint8_t, 4> bgra{255, 255, 255, 255};
};

// Groups whose vertices lie in the ground plane wind clockwise seen from above, the side the
// game draws.
const std::vector<std::uint16_t> kQuad = {0, 2, 1, 1, 2, 3};

// Corners go row by row, not round the edge: 0 at (x0, z0), 1 at (x1, z0), 2 at (x0, z1), 3 at
// (x1, z1). kQuad relies on this order; its two triangles share the edge from 1 to 2.
std::vector<CarVertex> quad(float x0, float z0, float x1, float z1, float y = 0) {
    return {{{x0, y, z0}}, {{x1, y, z0}}, {{x0, y, z1}}, {{x1, y, z1}}};
}

// The tables below fill this by position, so a new field belongs at the end: the shadow group
// reaches flags through the fifth place. Indices count from the group's own first vertex.
struct GroupSpec {
    std::string material;
    std::vector<CarVertex> vertices;
    std::vector<std::uint16_t> indices = kQuad;
    bool colours = true;  // a colour element in the vertex declaration
    std::uint32_t flags = 0;
    // makeGroup ends the range 1000 further on. The default gives 0 to 1000 and the body's last
    // group, with 50, gives 50 to 1050, so the two overlap from 50 to 1000.
    float rangeStart = 0;
};

// Vertices of position, normal (0, 1, 0), optional colour and texture coordinates (x / 20, z / 40).
assets::D8mGroup makeGroup(const GroupSpec& spec) {
    assets::D8mGroup group;
    group.name = spec.material;
    group.primitive = assets::Primitive::list;
    group.indexCount = static_cast<std::uint32_t>(spec.indices.size());
    group.rangeStart = spec.rangeStart;
    group.rangeEnd = spec.rangeStart + 1000;
    group.flags = spec.flags;
    // The first number of each element is its byte offset: position 0, normal 12, then colour 24
    // and texture coordinates 28, or texture coordinates 24 without a colour. The offsets must
    // follow the order in which the loop below appends the values.
    if (spec.colours)
        group.elements = {{0, 2, 0, 0}, {12, 2, 3, 0}, {24, 4, 10, 0}, {28, 1, 5, 0}};
    else
        group.elements = {{0, 2, 0, 0}, {12, 2, 3, 0}, {24, 1, 5, 0}};
    // Position 12 bytes, normal 12, texture coordinates 8, and 4 more for a colour. With a wrong
    // stride a reader would drift further off at each vertex.
    group.stride = spec.colours ? 36 : 32;
    group.vertexCount = static_cast<std::uint32_t>(spec.vertices.size());
    Bytes bytes;
    for (const CarVertex& v : spec.vertices) {
        for (float c : v.position)
            appendF32(bytes, c);
        appendF32(bytes, 0);
        appendF32(bytes, 1);
        appendF32(bytes, 0);
        if (spec.colours)
            for (std::uint8_t c : v.bgra)
                appendU8(bytes, c);
        // Scaled to the body's 20 by 40 plan, whose far corner (20, 40) gets (1, 1). Other quads
        // may leave 0 to 1: the shadow's corner at (-100, -100) gets (-5, -2.5).
        appendF32(bytes, v.position[0] / 20);
        appendF32(bytes, v.position[2] / 40);
    }
    group.vertices = bytes;
    return group;
}

// Groups and indices must be appended in the same order, since a group records how many indices it
// has but is given no start here. Two quads give 12 indices, the second six belonging to the
// second group.
Bytes meshFile(const std::vector<GroupSpec>& specs) {
    assets::D8mMesh mesh;
    mesh.header = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    for (const GroupSpec& spec : specs) {
        mesh.groups.push_back(makeGroup(spec));
        // Copied without adding the number of earlier vertices, because each group has its own
        // vertex data.
        mesh.indices.insert(mesh.indices.end(), spec.indices.begin(), spec.indices.end());
    }
    return writeD8mLayoutA(mesh);
}

// A 32-bit texture of one colour, given as blue, green, red, alpha.
Bytes solidTexture(std::uint32_t side, std::array<std::uint8_t, 4> bgra) {
    // One level only; i % 4 picks the channel, so the byte order of `bgra` is the order in the
    // file.
    assets::DdtTexture texture = makeDdtTexture(assets::DdtFormat::argb32, side, side, 1);
    for (std::size_t i = 0; i < texture.levels[0].bytes.size(); ++i)
        texture.levels[0].bytes[i] = bgra[i % 4];
    return writeDdt(texture);
}

assets::BohNode attachment(const std::string& name, float x, float y, float z) {
    return placed(makeBohMeshNode(name, "none"), x, y, z);
}

// The first and last groups name one material in different case, so both find the same material
// file. The last lies at y = 100, which tells its vertices from the near body's at y = 0.
std::vector<GroupSpec> bodyGroups() {
    std::vector<CarVertex> paint = quad(0, 0, 20, 40);
    paint[0].bgra = {255, 255, 255, 3};  // full dent weight, damage byte 3
    paint[1].bgra = {0, 255, 255, 16};   // no dent weight, damage byte 16
    return {
        {"Vexa_Body", paint},
        {"vexa_glass", quad(0, 20, 20, 40, 5), kQuad, false},
        {"vexa_chrome", quad(25, 0, 30, 5)},
        {"vexa_grille", quad(-10, 0, -5, 5)},
        {"vexa_trim", quad(-10, 10, -5, 15)},
        {"vexa_shadow", quad(-100, -100, 100, 100), kQuad, true, 2},
        {"vexa_body", quad(0, 0, 20, 40, 100), kQuad, true, 0, 50},
    };
}

// The order is neither that of the numbers nor that of the text. "decal_spons_10" also begins with
// the whole of "decal_spons_1", so comparing only the start of a name would confuse the two.
std::vector<GroupSpec> stickerGroups() {
    return {
        {"decal_spons_1", quad(10, 0, 12, 2)},
        {"decal_spons_2", quad(13, 0, 15, 2)},
        {"decal_spons_0", quad(16, 0, 18, 2)},
        {"decal_spons_10", quad(19, 0, 21, 2)},
    };
}

SmallCar buildCar(const Bytes& body) {
    SmallCar car;
    car.name = "Vexa";

    // The body covers x 0 to 20 and z 0 to 40 with the front towards +z: FBUMP is at z = 45, RBUMP
    // at -5, and the left wheels are at x = 20. Moving the body quad means moving these points
    // too.
    assets::BohNode root = makeBohMeshNode("vexa", "none");
    root.children = {
        makeBohMeshNode("vexa_chass", "vexa_body"),
        makeBohMeshNode("vexa_spons", "VEXA_SPONS"),
        makeBohMeshNode("vexa_brklight", "vexa_brake"),
        makeBohMeshNode("vexa_revlight", "vexa_reverse"),
        makeBohMeshNode("vexa_lightson", "vexa_lamps"),
        makeBohMeshNode("vexa_ghost", "Vexa_Ghost"),
        makeBohMeshNode("vexa_broken", "vexa_broken"),
        attachment("FBUMP", 10, 0, 45),
        attachment("RBUMP", 10, 0, -5),
        attachment("BONNET", 10, 2, 35),
        attachment("SPOILER", 10, 4, 2),
        attachment("SSKIRT_L", 21, 0, 20),
        attachment("SSKIRT_R", -1, 0, 20),
        attachment("DECAL", 10, 0, 20),
        attachment("EXHAUST_S", 15, 1, -6),
        attachment("EXHAUST_O", 5, 1, -6),
        attachment("WHEEL_FL", 20, 3, 32),
        attachment("WHEEL_FR", 0, 3, 32),
        attachment("WHEEL_RL", 20, 3, 8),
        attachment("WHEEL_RR", 0, 3, 8),
        placed(makeBohPropertyNode("vexa_hlighton_l", {{"LIGHTFLARE", "Car_Flare01"}}), 18, 2, 41),
        placed(makeBohPropertyNode("vexa_rbrklighton_r", {{"LIGHTFLARE", "car_flare02"}}), 2, 2, -1),
        makeBohPropertyNode("vexa_foglamp", {{"LIGHTFLARE", "car_flare01"}}),
    };
    car.stockTree = root;

    // "none" leaves a part without a standard mesh. SKIRT names one part, "vexa_skirt", while the
    // meshes are stored as a pair ending in "_l" and "_r". A CUSTOM line may end with a maker's
    // name, which the decal's line leaves out.
    car.carDefs =
        "; Midnight Blue\r\n[BeginColour]\r\nBaseColour 10 20 200\r\nMetallicColour 255 255 255 0.5\r\n"
        "PearlescentColour 0 255 0 0.25\r\n[EndColour]\r\n"
        "; Sand\r\n[BeginColour]\r\nBaseColour 220 200 150\r\n[EndColour]\r\n"
        "[BeginCar] Vexa \"Vexa GT\"\r\nSTANDARDWHEELS wheel_std\r\nSTANDARDEXHAUST exhaust_std\r\n"
        "MAXDROPHEIGHT 5\r\nSTANDARD FBUMP vexa_fbump\r\nSTANDARD RBUMP vexa_rbump\r\n"
        "STANDARD BONNET vexa_bonnet\r\nSTANDARD SPOILER none\r\nSTANDARD SKIRT vexa_skirt\r\n"
        "STANDARD DECAL none\r\nCUSTOM FBUMP vexa_fbump_b Zento\r\nCUSTOM SPOILER vexa_wing Zento\r\n"
        "CUSTOM DECAL vexa_decal_a\r\n[EndCar]\r\n";

    auto& own = car.ownEntries;
    own["mesh\\vexa_body.d8m"] = body;
    own["mesh\\vexa_spons.d8m"] = meshFile(stickerGroups());
    own["mesh\\vexa_brake.d8m"] = meshFile({{"vexa_brakelamp", quad(0, -5, 20, -1, 1)}});
    own["mesh\\vexa_reverse.d8m"] = meshFile({{"vexa_revlamp", quad(8, -5, 12, -1, 1.5f)}});
    own["mesh\\vexa_lamps.d8m"] = meshFile({{"vexa_headlamp", quad(0, 41, 20, 45, 1)}});
    // An entry that exists but is too short to be a mesh, unlike "Vexa_Ghost", which the tree
    // names and no entry supplies.
    own["mesh\\vexa_broken.d8m"] = {1, 2, 3};
    // "Car Colour" must stay equal to kSmallCarBodyColour in the header. The paint's path ends in
    // ".tga" but its entry is "textures\vexa_paint.ddt"; the scratch texture is named without a
    // folder and is found in "cartextures.dat".
    own["mesh\\mats\\vexa_body.pmd"] = writePmd(
        "Car Body", {{"Car Colour", "200 20 20"}, {"Metallic", "TRUE"}, {"Metallic Colour", "255 255 255"},
                     {"Pearlescent Colour", "0 0 255"}, {"Metallic Shininess", "12"}, {"Pearlescent Shininess", "2"},
                     {"Front Fresnel", "0.1"}, {"Side Fresnel", "0.3"}, {"Paint Work", "Textures\\Vexa_Paint.tga"},
                     {"Scratch & Reflect", "vexa_scratch.tga"}});
    own["mesh\\mats\\vexa_glass.pmd"] =
        writePmd("Car Glass", {{"Colour", "40 60 80"}, {"Front Fresnel", "0.05"}, {"Side Fresnel", "0.1"},
                               {"Base Opacity", "0.3"}, {"Texture", "vexa_glass.tga"}});
    own["mesh\\mats\\vexa_chrome.pmd"] = writePmd("Chrome", {{"Additive", "true"}});
    own["mesh\\mats\\decal_spons_1.pmd"] = writePmd("Coloured Spec ABlend", {});
    own["mesh\\mats\\decal_spons_2.pmd"] = writePmd("Coloured Spec ABlend", {});
    own["mesh\\mats\\decal_spons_0.pmd"] = writePmd("Coloured Spec ABlend", {});
    own["mesh\\mats\\decal_spons_10.pmd"] = writePmd("Coloured Spec ABlend", {});
    own["mesh\\mats\\vexa_brakelamp.pmd"] = writePmd("Unlit Opaque", {{"Colour", "255 0 0"}});
    own["mesh\\mats\\vexa_revlamp.pmd"] = writePmd("Unlit Opaque", {{"Colour", "255 255 255"}});
    own["mesh\\mats\\vexa_headlamp.pmd"] = writePmd("Unlit Opaque", {{"Colour", "255 255 0"}});
    // Material for the decal mesh in "carmesh.dat", so a mesh from a shared archive takes its
    // material from the car's own.
    own["mesh\\mats\\decal_a.pmd"] = writePmd("Coloured Spec ABlend", {});
    own["textures\\vexa_paint.ddt"] = solidTexture(4, {0, 0, 0, 0});
    own["textures\\vexa_glass.ddt"] = solidTexture(4, {0, 0, 0, 0});
    // A copy, taken after the last own entry so that both archives hold the same files. A test
    // that later changes one map has to change the other as well if both should agree.
    car.uiEntries = own;

    auto& carMesh = car.gameArchives["carmesh.dat"];
    // These seven meshes have equal contents and differ only by entry name. No material entry is
    // made for their "Vexa_Primer".
    for (const char* part : {"vexa_fbump", "vexa_fbump_b", "vexa_rbump", "vexa_bonnet", "vexa_skirt_l",
                             "vexa_skirt_r", "vexa_wing"})
        carMesh[std::string("mesh\\") + part + ".d8m"] = meshFile({{"Vexa_Primer", quad(-2, -1, 2, 1)}});
    carMesh["mesh\\vexa_decal_a.d8m"] = meshFile({{"decal_a", quad(-2, -2, 2, 2, 0.1f)}});
    carMesh["mesh\\wheel_std.d8m"] = meshFile({{"wheel_std", quad(-1, -1, 1, 1)}});
    // The group is called "rim_wrong" here and "rim_sport" in the "mesh.dat" copy, so the name in
    // a loaded mesh shows which archive it came from.
    carMesh["mesh\\rim_sport.d8m"] = meshFile({{"rim_wrong", quad(-1, -1, 1, 1)}});
    carMesh["mesh\\mats\\wheel_std.pmd"] = writePmd("Standard", {{"Colour", "30 30 30"}});
    carMesh["mesh\\mats\\rim_sport.pmd"] = writePmd("Standard", {});
    carMesh["mesh\\mats\\rim_sport_b.pmd"] = writePmd("Standard", {});
    auto& mesh = car.gameArchives["mesh.dat"];
    // The reverse of the rim: for this wheel the copy in "carmesh.dat" has the matching group name
    // and this one is marked wrong.
    mesh["wheel_std.d8m"] = meshFile({{"wheel_wrong", quad(-1, -1, 1, 1)}});
    mesh["rim_sport.d8m"] = meshFile({{"rim_sport", quad(-1, -1, 1, 1)}, {"rim_sport_b", quad(-1, -1, 1, 1, 0.2f)}});
    mesh["exhaust_std.d8m"] = meshFile({{"vexa_chrome", quad(-0.5f, -0.5f, 0.5f, 0.5f)}});
    mesh["mats\\vexa_trim.pmd"] = writePmd("Standard", {{"Colour", "10 200 10"}});
    auto& textures = car.gameArchives["textures.dat"];
    // The car's own entry of this name is 4 x 4 and all zero, this one 8 x 8 and white, so size or
    // colour tells which was loaded.
    textures["textures\\vexa_paint.ddt"] = solidTexture(8, {255, 255, 255, 255});
    textures["alpha2.ddt"] = solidTexture(4, {0, 0, 0, 0});
    auto& carTextures = car.gameArchives["cartextures.dat"];
    carTextures["textures\\vexa_scratch.ddt"] = solidTexture(4, {255, 255, 255, 0});
    // Blue 0, green 128, red 255: opaque orange. The name ends in the maker's name of the CUSTOM
    // lines, in lower case.
    carTextures["textures\\decal_zento.ddt"] = solidTexture(4, {0, 128, 255, 255});
    return car;
}

}  // namespace

SmallCar makeSmallCar() { return buildCar(meshFile(bodyGroups())); }

// Materials repeat after five groups, so group 5 is "vexa_body" again. The vertex count must be a
// multiple of 3, and at most 65536 because indices have 16 bits.
SmallCar makeLargeCar(unsigned groups, unsigned vertices) {
    const char* materials[] = {"vexa_body", "vexa_glass", "vexa_chrome", "vexa_trim", "vexa_grille"};
    std::vector<GroupSpec> specs;
    for (unsigned g = 0; g < groups; ++g) {
        GroupSpec spec;
        spec.material = materials[g % 5];
        // A new GroupSpec starts with kQuad's six indices; left in, they would precede the ones
        // added below.
        spec.indices.clear();
        for (unsigned v = 0; v < vertices; ++v) {
            // Rows of 40 vertices half a unit apart, each group moved one unit along z. Vertex 85
            // of group 2 is in column 5 of row 2, so x = 2.5, z = 1 + 2 = 3 and y = 85 % 3 = 1.
            const float x = static_cast<float>(v % 40) * 0.5f;
            const float z = static_cast<float>(v / 40) * 0.5f + static_cast<float>(g);
            spec.vertices.push_back({{x, static_cast<float>(v % 3), z}});
            spec.indices.push_back(static_cast<std::uint16_t>(v));
        }
        specs.push_back(std::move(spec));
    }
    return buildCar(meshFile(specs));
}

// Names inside an archive use backslashes, paths below the game folder forward slashes. Without
// the stock tree both car archives are still written, with their other entries.
void writeSmallCar(const TempDir& gameFolder, const SmallCar& car) {
    const std::string lower = core::toLower(car.name);
    const Bytes tree = writeBoh(car.stockTree);
    const std::string treeName = "models\\" + lower + "_stock.boh";
    DatWriter own;
    if (car.hasStockTree)
        own.stored(treeName, tree);
    for (const auto& [name, bytes] : car.ownEntries)
        own.stored(name, bytes);
    own.write(gameFolder, "cars/" + lower + ".dat");
    DatWriter ui;
    if (car.hasStockTree)
        ui.stored(treeName, tree);
    for (const auto& [name, bytes] : car.uiEntries)
        ui.stored(name, bytes);
    ui.write(gameFolder, "cars/" + lower + "_ui.dat");
    DatWriter scripts;
    scripts.stored("cardefs.txt", car.carDefs);
    scripts.write(gameFolder, "scripts.dat");
    // Each key is used as the file's path. "scripts.dat" must not be among them, as it would go to
    // the path just written above.
    for (const auto& [archive, entries] : car.gameArchives) {
        DatWriter other;
        for (const auto& [name, bytes] : entries)
            other.stored(name, bytes);
        other.write(gameFolder, archive);
    }
}

}  // namespace testing_support
