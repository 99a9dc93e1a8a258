/*
 * Packs an effect game's materials, textures and common definitions into three archives in one
 * folder, and makes single-colour textures to put in them. Entries are gathered in one writer per
 * archive and written at the end, so all three writes happen even when a list is empty.
 */
#include "tests/support/effect_game.h"

#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/pmd_material.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

std::filesystem::path writeEffectGame(const TempDir& dir, const EffectGame& game, const std::string& relative) {
    DatWriter mesh, textures, scripts;
    for (const auto& [name, material] : game.materials)
        mesh.stored("mats\\" + name + ".pmd", writePmd(material));
    // "smoke" is stored as "textures\smoke.ddt", while "fx\smoke.ddt" is taken as the whole entry
    // name, extension included.
    for (const auto& [name, texture] : game.textures)
        textures.stored(name.find('\\') == std::string::npos ? "textures\\" + name + ".ddt" : name, writeDdt(texture));
    for (const auto& [name, bytes] : game.rawTextures)
        textures.stored(name, bytes);
    scripts.stored("effectsdefs_com.txt", game.commonDefinitions);
    mesh.write(dir, relative + "/mesh.dat");
    textures.write(dir, relative + "/textures.dat");
    scripts.write(dir, relative + "/scripts.dat");
    return dir.path() / relative;
}

assets::DdtTexture solidTexture(std::uint32_t width, std::uint32_t height, std::array<unsigned char, 4> rgba) {
    assets::DdtTexture texture = makeDdtTexture(assets::DdtFormat::argb32, width, height, 1);
    // A reference into the texture itself, so the loop replaces the pattern bytes of the texture
    // that is returned.
    std::vector<unsigned char>& pixels = texture.levels.at(0).bytes;
    // The file keeps blue, green, red, alpha.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        // Red and blue change places: {10, 20, 30, 40} is stored as 30, 20, 10, 40.
        pixels[i] = rgba[2];
        pixels[i + 1] = rgba[1];
        pixels[i + 2] = rgba[0];
        pixels[i + 3] = rgba[3];
    }
    return texture;
}

}  // namespace testing_support
