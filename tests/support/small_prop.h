// A small prop model of the game built in code: a ".boh" tree under "models\" with two textured
// panels side by side, an attachment point, a tree, a property node, a node whose mesh is
// missing and a mesh with one group for each material program; its meshes, materials (some
// under "mesh\mats\") and textures, for one archive of a game folder.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

class TempDir;

struct SmallProp {
    std::string name;  // the model's name as the views give it
    // Archive entries by name ("models\signpost.boh", "mesh\sign_post.d8m", ...).
    std::map<std::string, std::vector<unsigned char>> entries;
    // The "Material Program" of the panel mesh's groups in order; group i has the material
    // "program_" + i. The last one is no program the models know.
    std::vector<std::string> programs;
};

SmallProp makeSmallProp();

// Writes the entries, stored, as the archive `archive` below the game folder.
void writeSmallProp(const TempDir& gameFolder, const SmallProp& prop, const std::string& archive = "props.dat");

}  // namespace testing_support
