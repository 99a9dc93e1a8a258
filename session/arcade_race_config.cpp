#include "session/arcade_race_config.h"

#include "core/log.h"
#include "core/text.h"

namespace play {

std::string timeOfDay(const game::RaceSpec& spec) {
    const std::string word = core::toLower(spec.time);
    if (word == "night")
        return "night";
    if (word == "morning")
        return "morn";
    if (word == "evening")
        return "eve";
    return "noon";
}

game::WeatherPreset weatherPreset(const std::string& name, bool wet) {
    game::WeatherPreset result;
    result.name = wet ? "Wet" : "Clear";
    result.atmosphere = wet ? "wet" : "dry";
    result.effects = result.atmosphere;
    result.wet = wet;
    const auto presets = game::readWeatherPresets();
    if (presets.empty()) {
        core::log(2, "no config/weather.toml: the game's Clear and Wet without their camera effects");
    } else {
        const std::string key = core::toLower(name.empty() ? result.name : name);
        if (const auto found = presets.find(key); found != presets.end())
            result = found->second;
        else
            core::log(2, "no weather preset " + key + " in weather.toml");
    }
    core::log(1, "weather: " + result.name);
    return result;
}

}  // namespace play
