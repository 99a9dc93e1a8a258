// The game's "surfaceeffects.txt": which wheel smoke, skid-mark ribbon and body sparks belong to
// each kind of ground. Blocks mean what they mean by their position in the file.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assets {

struct SurfaceEffects {
    std::string name;
    std::map<std::string, std::string> values;  // upper-cased key -> value word as written
};

// Reads the whole text; lines it does not understand are skipped, so it never fails.
std::vector<SurfaceEffects> parseSurfaceEffects(const std::string& text);

}  // namespace assets
