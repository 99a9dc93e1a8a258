// A game folder of effect files for tests: "mesh.dat" with "mats\<name>.pmd" materials,
// "textures.dat" with "textures\<name>.ddt" textures and "scripts.dat" with the common effect
// definitions.
#pragma once

#include "gamedata/ddt_texture.h"
#include "gamedata/pmd_material.h"

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class TempDir;

struct EffectGame {
    std::vector<std::pair<std::string, assets::PmdMaterial>> materials;
    // Stored as "textures\<name>.ddt" unless the name holds a backslash already.
    std::vector<std::pair<std::string, assets::DdtTexture>> textures;
    // Entries of "textures.dat" kept as given, for damaged files.
    std::vector<std::pair<std::string, std::vector<unsigned char>>> rawTextures;
    std::string commonDefinitions;
};

// Writes the game below `relative` and returns the folder.
std::filesystem::path writeEffectGame(const TempDir& dir, const EffectGame& game,
                                      const std::string& relative = "game");

// A one-level 32-bit texture of one colour, for drawing tests.
assets::DdtTexture solidTexture(std::uint32_t width, std::uint32_t height, std::array<unsigned char, 4> rgba);

}  // namespace testing_support
