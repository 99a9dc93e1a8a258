// The "LIGHTFLARE" keys of a track node's properties or a car's light records: the textures,
// sizes and fades of one light's glow, road reflection and puddle streak, with the dry
// variants chosen when the race is dry.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace assets {

struct LightFlareDesc {
    std::string texture;
    std::string reflectionTexture;
    std::string streakTexture;
    float size = 100;
    float falloffMin = 2;   // degrees
    float falloffMax = 8;   // degrees
    float offset = 20;
    float reflectionSize = 300;
    float streakWidth = 100;
    float streakHeight = 200;
    float streakTopAlpha = 128;
    float streakBottomAlpha = 64;
};

// From a property text of "key = value" lines; nothing when it names no flare texture.
std::optional<LightFlareDesc> parseLightFlare(const std::string& text, bool wet);
// From ready key and value pairs (keys in any case).
std::optional<LightFlareDesc> parseLightFlare(const std::map<std::string, std::string>& values, bool wet);

}  // namespace assets
