#include "session/arcade_race_config.h"

#include "core/layers.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Makes the given "weather.toml" (none when null) the only configuration layer while it lives.
class WeatherLayer {
public:
    explicit WeatherLayer(const char* text) {
        if (text)
            dir_.write("program/config/weather.toml", text);
        core::setLayers({(dir_.path() / "program").string(), {}});
    }
    ~WeatherLayer() { core::setLayers({}); }

private:
    testing_support::TempDir dir_;
};

TEST(ArcadeRaceConfig, TimeWordsIgnoreCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"MORNING", "morn"}, {"evening", "eve"}, {"Night", "night"}, {"afternoon", "noon"}, {"", "noon"},
    };
    for (const auto& [word, expected] : cases) {
        game::RaceSpec spec;
        spec.time = word;
        EXPECT_EQ(play::timeOfDay(spec), expected) << word;
    }
}

TEST(ArcadeRaceConfig, WithoutWeatherFileTheBuiltInPresetsRun) {
    WeatherLayer layer(nullptr);
    testing_support::LogCapture log;
    const game::WeatherPreset wet = play::weatherPreset("", true);
    EXPECT_EQ(wet.name, "Wet");
    EXPECT_EQ(wet.atmosphere, "wet");
    EXPECT_EQ(wet.effects, "wet");
    EXPECT_TRUE(wet.wet);
    EXPECT_TRUE(wet.cameraEffects.empty());
    const game::WeatherPreset dry = play::weatherPreset("", false);
    EXPECT_EQ(dry.name, "Clear");
    EXPECT_EQ(dry.atmosphere, "dry");
    EXPECT_FALSE(dry.wet);
    EXPECT_EQ(log.count("no config/weather.toml: the game's Clear and Wet without their camera effects", 2), 2);
    EXPECT_TRUE(log.has("weather: Wet", 1));
}

TEST(ArcadeRaceConfig, PresetsAreFoundByLowerCasedName) {
    WeatherLayer layer("[Wet]\nwet = true\natmosphere = \"storm\"\ncamera-effects = \"drops\"\n[Dusk]\n");
    testing_support::LogCapture log;
    const game::WeatherPreset wet = play::weatherPreset("", true);
    EXPECT_EQ(wet.atmosphere, "storm");
    EXPECT_EQ(wet.cameraEffects, std::vector<std::string>{"drops"});
    EXPECT_EQ(play::weatherPreset("DUSK", false).name, "Dusk");
    // No "clear" preset: the built-in one, and the key in the warning.
    const game::WeatherPreset dry = play::weatherPreset("", false);
    EXPECT_EQ(dry.name, "Clear");
    EXPECT_TRUE(log.has("no weather preset clear in weather.toml", 2));
}

}  // namespace
