/*
 * Builds the archive entries of a signpost model: a node tree, panel meshes, materials and
 * textures, all held in one map by entry name. makeSmallProp fills the map and writeSmallProp
 * stores it as one archive, so a test can add, change or remove entries between the two calls.
 * Meshes name materials and materials name textures by text alone; several of these names differ
 * from the entries in case, folder or extension, and some have no entry.
 */
#include "tests/support/small_prop.h"

#include "gamedata/boh_node.h"
#include "gamedata/pmd_material.h"
#include "tests/support/boh_node.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/pmd_material.h"

namespace testing_support {

namespace {

using Bytes = std::vector<unsigned char>;

// A 4 x 4 32-bit texture of one colour, stored blue, green, red, alpha.
Bytes solidTexture(unsigned char red, unsigned char green, unsigned char blue) {
    // One level of 4 x 4 pixels at 4 bytes each, 64 bytes. The arguments come as red, green, blue
    // and are stored the other way round.
    auto texture = makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 1);
    for (std::size_t i = 0; i < texture.levels[0].bytes.size(); i += 4) {
        texture.levels[0].bytes[i] = blue;
        texture.levels[0].bytes[i + 1] = green;
        texture.levels[0].bytes[i + 2] = red;
        texture.levels[0].bytes[i + 3] = 255;
    }
    return writeDdt(texture);
}

// An upright quad over x0..x1 and y 0..2 in the plane z = 0, its front towards -z (clockwise
// there, the side the game draws), once for each material, each its own group.
Bytes panelMesh(float x0, float x1, const std::vector<std::string>& materials) {
    // The quads of all materials lie in the same place, so they can be told apart by group but not
    // by position.
    assets::D8mMesh mesh;
    for (const auto& material : materials) {
        // The same six numbers for each group, since they count from the group's own four
        // vertices; two materials give 12 indices.
        mesh.indices.insert(mesh.indices.end(), {2, 3, 1, 2, 1, 0});
        mesh.groups.push_back(makeD8mGroup(material, assets::Primitive::list, 6, {{x0, 0, 0}, {x1, 0, 0}, {x0, 2, 0}, {x1, 2, 0}}));
    }
    return writeD8mLayoutA(mesh);
}

}  // namespace

SmallProp makeSmallProp() {
    SmallProp prop;
    prop.name = "Signpost";
    auto& e = prop.entries;

    auto root = makeBohMeshNode("Signpost", "none");
    auto board = placed(makeBohMeshNode("Board", "sign_board"), 1, 0, 0);
    // The light must be added before `board` goes into the root's list below, which takes a copy.
    // "NONE" in capitals means no mesh, just as "none" does.
    board.children.push_back(placed(makeBohMeshNode("Board_Light", "NONE"), 0, 3, 0));
    root.children = {makeBohMeshNode("Post", "sign_post"), board, makeBohMeshNode("Leaves", "sign_leaves"),
                     makeBohMeshNode("Ghost", "absent_mesh"), makeBohPropertyNode("Details", {{"Type", "Sign"}}),
                     placed(makeBohMeshNode("Panels", "sign_panels"), 0, 0, 50)};
    e["models\\signpost.boh"] = writeBoh(root);

    // The post over x -1..0, the board over 0..1 (its mesh over -1..0, placed one unit right).
    e["mesh\\sign_post.d8m"] = panelMesh(-1, 0, {"post_metal"});
    e["mesh\\sign_board.d8m"] = panelMesh(-1, 0, {"board_face"});
    // This entry has no "mesh\" folder, unlike the others, and its second group's material has no
    // entry.
    e["sign_leaves.d8m"] = panelMesh(-1, 1, {"leaves", "no_such_material"});

    e["mats\\post_metal.pmd"] = writePmd("Unlit Opaque", {{"Texture", "Textures\\Red.tga"}});
    // "Art\Green.TGA" has its entry under "textures\", and "white.tga" at the top of the archive,
    // both as ".ddt", so only the bare name agrees.
    e["mesh\\mats\\board_face.pmd"] =
        writePmd("UNLIT OPAQUE", {{"Texture", "white.tga"}, {"Alpha Texture", "Art\\Green.TGA"}, {"Colour", "255 255 255"}});
    e["mats\\leaves.pmd"] = writePmd("Tree-Sprite", {{"Diffuse 2x Min", "100 110 120"},
                                                     {"Diffuse 2x Max", "200 210 220"},
                                                     {"Min XZ Magnitude", "10"},
                                                     {"Max XZ Magnitude", "20"},
                                                     {"Min Speed", "1"},
                                                     {"Max Speed", "2"}});
    e["textures\\red.ddt"] = solidTexture(255, 0, 0);
    e["textures\\green.ddt"] = solidTexture(0, 255, 0);
    e["white.ddt"] = solidTexture(255, 255, 255);

    // The position in this list becomes the material's number: "Unlit ABlend" is "program_5" and
    // the unknown one at the end "program_17". A program added in the middle renumbers those after
    // it.
    prop.programs = {"Standard Opaque", "Specular Opaque", "SpecMap Opaque", "Building Opaque", "Unlit Opaque",
                     "Unlit ABlend", "Standard Alpha Test", "Standard Alpha Blend", "Sprite (Lit)", "Sprite (Unlit)",
                     "Coloured Spec ABlend", "Building", "Shiny Opaque", "AmbientLit", "Tree-Standard", "Tree-Sprite",
                     "Anim Alpha-Add", "Mystery Shader"};
    // Keeps the names in number order for the mesh's groups. The entry map sorts as text and would
    // put "program_10" before "program_2".
    std::vector<std::string> names;
    for (std::size_t i = 0; i < prop.programs.size(); ++i) {
        names.push_back("program_" + std::to_string(i));
        e["mats\\" + names.back() + ".pmd"] = writePmd(prop.programs[i], {});
    }
    e["mesh\\sign_panels.d8m"] = panelMesh(0, 1, names);
    return prop;
}

void writeSmallProp(const TempDir& gameFolder, const SmallProp& prop, const std::string& archive) {
    DatWriter dat;
    for (const auto& [name, bytes] : prop.entries)
        dat.stored(name, bytes);
    dat.write(gameFolder, archive);
}

}  // namespace testing_support
