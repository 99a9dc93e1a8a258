// A race's weather: the presets of "weather.toml" (atmosphere variant, effect set, camera
// effects, ambient sound, wet road) and the rain timing that alternates rain and dry spells
// from the track's atmosphere text.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace assets {
class AtmosphereFile;
}

namespace game {

struct WeatherPreset {
    std::string name;
    std::string atmosphere = "dry";
    std::string effects = "dry";
    std::vector<std::string> cameraEffects;
    std::string ambient;
    bool wet = false;
};

// One file's presets by lower-cased name.
std::map<std::string, WeatherPreset> parseWeatherPresets(const std::string& text, const std::string& source);
// Every configuration layer's "weather.toml" merged, a later layer's preset replacing an earlier one.
std::map<std::string, WeatherPreset> readWeatherPresets();

class Weather {
public:
    Weather(const assets::AtmosphereFile* atmosphere, std::uint32_t seed);

    // Advances the spells, the rain and the road by one frame; returns the road wetness.
    float update(float dt);
    // A random number from low to high.
    float draw(float low, float high);

    bool raining = true;
    float timeLeft = std::numeric_limits<float>::max();
    float rainIntensity = 1;
    float roadWetness = 1;
    float minRoadWetness = 1;
    float maxRoadWetness = 1;
    float wetnessRate = 0;
    float minRainTime = std::numeric_limits<float>::max();
    float maxRainTime = std::numeric_limits<float>::max();
    float minDryTime = std::numeric_limits<float>::max();
    float maxDryTime = std::numeric_limits<float>::max();
    std::uint32_t state = 1;
};

}  // namespace game
