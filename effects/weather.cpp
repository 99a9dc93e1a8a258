/*
 * Turns preset tables into weather settings and runs a race's rain as a clock of alternating wet
 * and dry spells. The parser rejects unknown keys and wrong value types, and the reader lays the
 * configuration layers over one another by lower-cased name. The constructor takes the spell
 * lengths and wetness limits from the atmosphere. After that, one update a frame counts the spell
 * down, ramps the rain and then wets the road from that rain, so the order inside update matters.
 */
#include "effects/weather.h"

#include "core/config.h"
#include "core/game_files.h"
#include "core/text.h"
#include "race/minimal_random.h"
#include "scene/atmosphere_file.h"

#include <algorithm>

namespace game {
std::map<std::string, WeatherPreset> parseWeatherPresets(const std::string& text, const std::string& source) {
    const toml::table table = core::parseConfig(text, source);
    std::map<std::string, WeatherPreset> presets;
    for (const auto& [name, node] : table) {
        const toml::table* entries = node.as_table();
        if (!entries)
            core::configError(node, source, "expected a [preset]");
        WeatherPreset preset;
        preset.name = std::string(name.str());
        for (const auto& [rawKey, value] : *entries) {
            const std::string key = core::toLower(std::string(rawKey.str()));
            if (key == "wet") {
                const auto* flag = value.as_boolean();
                if (!flag)
                    core::configError(value, source, "wet: expected true or false");
                preset.wet = flag->get();
            } else if (key == "atmosphere" || key == "effects" || key == "ambient") {
                const auto* word = value.as_string();
                if (!word)
                    core::configError(value, source, key + ": expected a \"name\"");
                (key == "atmosphere" ? preset.atmosphere : key == "effects" ? preset.effects : preset.ambient) =
                    word->get();
            } else if (key == "camera-effects") {
                preset.cameraEffects = core::configList(value);
            } else {
                core::configError(value, source, "unknown key " + key);
            }
        }
        presets[core::toLower(preset.name)] = std::move(preset);
    }
    return presets;
}

std::map<std::string, WeatherPreset> readWeatherPresets() {
    std::map<std::string, WeatherPreset> presets;
    // A later layer replaces a whole preset, so a key it leaves out falls back to the struct's
    // default, not to the earlier layer's value.
    for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers("weather.toml"))
        for (auto& [name, preset] : parseWeatherPresets(layer.text, layer.source))
            presets[name] = std::move(preset);
    return presets;
}

Weather::Weather(const assets::AtmosphereFile* atmosphere, std::uint32_t seed) {
    state = minimalSeed(seed);
    // Without an atmosphere the defaults stand: full rain on a fully wet road, in a spell too long
    // to end.
    if (!atmosphere)
        return;
    const auto read = [atmosphere](const char* key, auto&& apply) {
        if (atmosphere->has(key))
            apply(atmosphere->number(key, 0));
    };
    read("MinRoadWetness", [this](float v) { roadWetness = minRoadWetness = v; });
    read("MaxRoadWetness", [this](float v) { maxRoadWetness = v; });
    read("RoadWetnessTime", [this](float v) { wetnessRate = v == 0 ? 0 : 1 / v; });
    read("MinRainOnTime", [this](float v) {
        minRainTime = v;
        if (raining)
            timeLeft = std::max(timeLeft, v);
    });
    // The first spell starts at the largest float, so this minimum cuts it to exactly the longest
    // rain time, unless the shortest one read before is missing or smaller, which changes nothing.
    read("MaxRainOnTime", [this](float v) {
        maxRainTime = v;
        if (raining)
            timeLeft = std::min(timeLeft, v);
    });
    read("MinRainOffTime", [this](float v) { minDryTime = v; });
    read("MaxRainOffTime", [this](float v) { maxDryTime = v; });
}

// Both ends can be reached: the low 15 bits run from 0 to 32767, so 0 gives low and 32767 gives
// high.
float Weather::draw(float low, float high) {
    nextMinimal(state);
    return static_cast<float>(state & 32767) * (high - low) / 32767.0f + low;
}

float Weather::update(float dt) {
    timeLeft -= dt;
    if (timeLeft < 0) {
        raining = !raining;
        timeLeft = raining ? draw(minRainTime, maxRainTime) : draw(minDryTime, maxDryTime);
    }
    // Rain fades at half a unit a second, so a change of spell takes two seconds to go fully from
    // dry to full rain or back.
    rainIntensity = std::clamp(rainIntensity + (raining ? 0.5f : -0.5f) * dt, 0.0f, 1.0f);
    roadWetness = std::min(maxRoadWetness, std::max(minRoadWetness, roadWetness + rainIntensity * wetnessRate * dt));
    return roadWetness;
}

}  // namespace game
