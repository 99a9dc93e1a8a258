/*
 * Fills a LightFlareDesc from loosely spelled property keys. The text overload only collects pairs
 * into a map and passes them to the map overload, which does the real work. That one folds the
 * keys to upper case, then looks each field up through one shared lookup that knows about dry
 * variants. Fields without a key keep the defaults of the struct.
 */
#include "gamedata/light_flare.h"

#include "core/text.h"

#include <cstdlib>

namespace assets {

std::optional<LightFlareDesc> parseLightFlare(const std::string& text, bool wet) {
    std::map<std::string, std::string> values;
    core::forEachKeyValue(text, [&values](const std::string& key, const std::string& value) { values[key] = value; });
    return parseLightFlare(values, wet);
}

std::optional<LightFlareDesc> parseLightFlare(const std::map<std::string, std::string>& given, bool wet) {
    std::map<std::string, std::string> values;
    // Spellings that differ only in case fall together here. The map is walked in ascending order,
    // so the one sorting last wins: "Lightflare_Size" over "LIGHTFLARE_SIZE".
    for (const auto& [key, value] : given)
        values[core::toUpper(key)] = value;
    // A dry race takes a key's dry variant when it has one; a wet race only the main keys.
    const auto lookup = [&](const char* key, const char* dryKey) -> const std::string* {
        // A dry key wins by being present, even with an empty value; only its absence falls
        // through to the main key.
        if (!wet && dryKey) {
            if (const auto found = values.find(dryKey); found != values.end())
                return &found->second;
        }
        const auto found = values.find(key);
        return found == values.end() ? nullptr : &found->second;
    };
    const auto text = [&](std::string& field, const char* key, const char* dryKey = nullptr) {
        if (const std::string* value = lookup(key, dryKey))
            field = *value;
    };
    // strtod gives 0 for a value that does not begin with a number, and that 0 replaces the
    // default.
    const auto number = [&](float& field, const char* key, const char* dryKey = nullptr) {
        if (const std::string* value = lookup(key, dryKey))
            field = static_cast<float>(std::strtod(value->c_str(), nullptr));
    };
    LightFlareDesc flare;
    text(flare.texture, "LIGHTFLARE");
    // A missing key and an empty value end the same way, before the other keys are looked at.
    if (flare.texture.empty())
        return std::nullopt;
    text(flare.reflectionTexture, "LIGHTFLARE_REFLECTION");
    text(flare.streakTexture, "LIGHTFLARE_YREFLECTION", "LIGHTFLARE_DRYYREFLECTION");
    number(flare.size, "LIGHTFLARE_SIZE");
    number(flare.falloffMin, "LIGHTFLARE_FALLOFF_MIN");
    number(flare.falloffMax, "LIGHTFLARE_FALLOFF_MAX");
    number(flare.offset, "LIGHTFLARE_OFFSET");
    number(flare.reflectionSize, "LIGHTFLARE_REFLECTION_SIZE");
    // With 80 under the main key and 50 under the dry one, a wet race gets 80 and a dry race 50;
    // with neither key the width stays 100.
    number(flare.streakWidth, "LIGHTFLARE_YREFLECT_SIZE_X", "LIGHTFLARE_DRYYREFLECT_SIZE_X");
    number(flare.streakHeight, "LIGHTFLARE_YREFLECT_SIZE_Y", "LIGHTFLARE_DRYYREFLECT_SIZE_Y");
    number(flare.streakTopAlpha, "LIGHTFLARE_YREFLECT_ALPHA_TOP", "LIGHTFLARE_DRYYREFLECT_ALPHA_TOP");
    number(flare.streakBottomAlpha, "LIGHTFLARE_YREFLECT_ALPHA_BOTTOM", "LIGHTFLARE_DRYYREFLECT_ALPHA_BOTTOM");
    return flare;
}

}  // namespace assets
