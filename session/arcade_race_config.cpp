/*
 * Turns a race specification into the race part of a session's configuration. arcadeRaceConfig()
 * looks up the route and the car before it writes anything, so a failure leaves the configuration
 * as it was. It then gets the time word and the weather from the two helpers, which can also be
 * used alone and always return something usable.
 */
#include "session/arcade_race_config.h"

#include "core/log.h"
#include "core/text.h"
#include "race/race_track.h"

#include <optional>
#include <string>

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
    // The presets are read again on each call. The built-in values set above stand unless a preset
    // is found.
    const auto presets = game::readWeatherPresets();
    if (presets.empty()) {
        core::log(2, "no config/weather.toml: the game's Clear and Wet without their camera effects");
    } else {
        // An empty name with `wet` set looks up "wet".
        const std::string key = core::toLower(name.empty() ? result.name : name);
        if (const auto found = presets.find(key); found != presets.end())
            result = found->second;
        else
            core::log(2, "no weather preset " + key + " in weather.toml");
    }
    core::log(1, "weather: " + result.name);
    return result;
}

bool arcadeRaceConfig(const std::string& gameFolder, const game::RaceSpec& spec, int index,
                      TrackSession::Config& config) {
    const std::optional<game::RouteLocation> location = game::findRoute(gameFolder, spec.location);
    const game::RaceSpecCar* car = spec.player();
    if (!car && !spec.cars.empty())
        car = &spec.cars.front();
    if (!location || !car) {
        // An error, not a warning: no race starts, and the player's log should say why.
        core::log(3, "arcade race " + std::to_string(index) + ": no route " + spec.location);
        return false;
    }
    config.gameFolder = gameFolder;
    config.trackName = location->track;
    config.route = static_cast<std::uint64_t>(location->routeIndex);
    config.timeOfDay = timeOfDay(spec);
    config.weather = weatherPreset("", core::toLower(spec.weather) == "wet");
    // Taken from the preset rather than from the spec's word, so the track's wetness agrees with
    // the weather in use.
    config.wet = config.weather.wet;
    config.car = car->car;
    // Null means the spec brings no paint of its own.
    config.paint = spec.hasPaint ? &spec.paint : nullptr;
    config.race = true;
    config.spec = &spec;
    config.raceIndex = index;
    return true;
}

}  // namespace play
