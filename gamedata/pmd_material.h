// The game's materials (".pmd"): key = value lines naming the shader program, textures,
// colours and switches; and the base name under which a material's texture is looked up.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assets {

struct PmdMaterial {
    std::string program;                           // the value of "Material Program"
    std::map<std::string, std::string> properties;  // every key of the file, case-sensitive

    // The value stored under exactly this key, or the fallback.
    std::string get(const std::string& key, const std::string& fallback) const;
    // Three blank-separated integers of the value divided by 255 (not clamped) into out, or the
    // fallback's three values when the key is missing or does not hold three integers.
    void colour(const std::string& key, float out[3], const float fallback[3]) const;
};

// Reads a ".pmd" text; lines without "=" are ignored, so it never fails.
PmdMaterial parsePmd(const std::vector<unsigned char>& bytes);

// The lower-case file name of a texture reference without folders and its last extension:
// "Textures\Car_Body.TGA" gives "car_body".
std::string textureBaseName(const std::string& reference);

}  // namespace assets
