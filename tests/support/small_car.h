// A small complete car of the game built in code, named as the game names a car's files: the
// car's own archive and its front-end archive with the stock model tree (every node kind the car
// model knows), meshes with paint, glass, chrome, decal, sticker, light and silhouette groups and a
// far detail level, materials and textures; "scripts.dat" with the car's "cardefs.txt" entry and
// two paints; and the shared mesh and texture archives, some names in two of them. And a
// generator of a car of realistic size.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gamedata/boh_node.h"

namespace testing_support {

class TempDir;

struct SmallCar {
    std::string name;  // as the game writes it; the archives use it in lower case
    // The stock model tree, written as "models\" + lower-case name + "_stock.boh".
    assets::BohNode stockTree;
    bool hasStockTree = true;  // false leaves the tree out of both car archives
    // "cardefs.txt" of "scripts.dat".
    std::string carDefs;
    // Entries of "cars/<name>.dat" and "cars/<name>_ui.dat", besides the stock tree.
    std::map<std::string, std::vector<unsigned char>> ownEntries;
    std::map<std::string, std::vector<unsigned char>> uiEntries;
    // The shared archives ("textures.dat", "cartextures.dat", "mesh.dat", "carmesh.dat"; not
    // "scripts.dat"), entries by name.
    std::map<std::string, std::map<std::string, std::vector<unsigned char>>> gameArchives;
};

// The car "Vexa". Its body ("vexa_chass", mesh "vexa_body", groups in this order): paint with
// vertex colours at (0,0,0) blue 255 alpha 3, (20,0,0) blue 0 alpha 16, (0,0,40) and (20,0,40);
// glass without vertex colours above the rear half (y = 5); chrome asking for additive blending; a group
// whose material has no file; a group whose material is under "mats\"; a silhouette group; a far
// detail level. Trim ("vexa_spons"): stickers 1, 2, 0 and 10, one vertex at (10,0,0). Brake,
// reverse and lights-on nodes with an unlit lamp each; body parts on FBUMP, RBUMP, BONNET,
// SSKIRT_L/R and DECAL; exhausts; four wheels; head, brake and fog light flare nodes; a node whose
// mesh is missing and one whose mesh is corrupt.
SmallCar makeSmallCar();

// The same car with a body of `groups` paint groups of `vertices` vertices each (a multiple of 3).
SmallCar makeLargeCar(unsigned groups, unsigned vertices);

// The car's maker name that its sticker texture "decal_zento" shows.
inline constexpr const char* kSmallCarSticker = "Zento";
// The paint colour of the car's body material ("Car Colour"), as bytes.
inline constexpr unsigned char kSmallCarBodyColour[3] = {200, 20, 20};

// Writes "cars/<name>.dat" and "cars/<name>_ui.dat" (stock tree plus their entries, stored),
// "scripts.dat" with "cardefs.txt", and the shared archives below the game folder.
void writeSmallCar(const TempDir& gameFolder, const SmallCar& car);

}  // namespace testing_support
