/*
 * Checks the weather presets read from layered configuration and the running weather that
 * alternates rain and dry spells. Presets go from text to a map keyed by lower-cased name. The
 * weather keeps a random state, the time left in its spell, the rain intensity and the road
 * wetness; update() advances them and returns the wetness.
 */
#include "effects/weather.h"

#include "core/layers.h"
#include "scene/atmosphere_file.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(WeatherPresets, TablesBecomePresetsByLowerCasedName) {
    // Storm and storm share one key, and the second table replaces the first completely, spelling
    // included. No table sets effects, so dry there is the default, and Wet shows that keys ignore
    // case.
    const auto presets = game::parseWeatherPresets(
        "[Storm]\natmosphere = \"dry\"\n[storm]\nWet = true\natmosphere = \"wet\"\n"
        "camera-effects = \"rain_cam\"\nambient = \"rain_loop\"\n[Clear]\n",
        "config/weather.toml");
    ASSERT_EQ(presets.size(), 2u);
    const game::WeatherPreset& storm = presets.at("storm");
    EXPECT_EQ(storm.name, "storm");
    EXPECT_TRUE(storm.wet);
    EXPECT_EQ(storm.atmosphere, "wet");
    EXPECT_EQ(storm.effects, "dry");
    EXPECT_EQ(storm.cameraEffects, std::vector<std::string>{"rain_cam"});
    EXPECT_EQ(storm.ambient, "rain_loop");
    EXPECT_EQ(presets.at("clear").name, "Clear");
    EXPECT_FALSE(presets.at("clear").wet);
}

TEST(WeatherPresets, BadContentNamesTheLineAndTheFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"top = 1\n", "config/weather.toml line 1: expected a [preset]"},
        {"[a]\nwet = \"yes\"\n", "config/weather.toml line 2: wet: expected true or false"},
        {"[a]\nEffects = 3\n", "config/weather.toml line 2: effects: expected a \"name\""},
        {"[a]\nfog = true\n", "config/weather.toml line 2: unknown key fog"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(testing_support::parseErrorText([&] { game::parseWeatherPresets(text, "config/weather.toml"); }),
                  message);
}

TEST(WeatherPresets, LaterLayersReplaceWholePresets) {
    testing_support::TempDir dir;
    dir.write("program/config/weather.toml", "[wet]\nwet = true\nambient = \"rain\"\n[dusk]\neffects = \"dusk\"\n");
    dir.write("mods/m/config/weather.toml", "[Wet]\natmosphere = \"storm\"\n");
    core::Mod mod;
    mod.id = "m";
    mod.folder = (dir.path() / "mods/m").string();
    core::setLayers({(dir.path() / "program").string(), {mod}});
    const auto presets = game::readWeatherPresets();
    // Reset before the checks, because a failing ASSERT leaves the test at once and would keep the
    // layers set.
    core::setLayers({});
    ASSERT_EQ(presets.size(), 2u);
    // The mod's table sets only the atmosphere, so wet and ambient fall back to their defaults
    // instead of showing through from the program's layer.
    EXPECT_FALSE(presets.at("wet").wet);
    EXPECT_EQ(presets.at("wet").ambient, "");
    EXPECT_EQ(presets.at("wet").atmosphere, "storm");
    EXPECT_EQ(presets.at("dusk").effects, "dusk");
}

TEST(Weather, SeedsAreTakenModuloTheGeneratorsRange) {
    // The range is 2147483647. That seed leaves remainder 0, which is replaced by 1 because a
    // multiplicative generator would stay at 0 for ever; 2147483649 leaves 2.
    for (const auto& [seed, state] : {std::pair{0u, 1u}, {1u, 1u}, {2147483647u, 1u}, {2147483649u, 2u}})
        EXPECT_EQ(game::Weather(nullptr, seed).state, state) << seed;
    game::Weather weather(nullptr, 1);
    const float first = weather.draw(0, 32767);
    // One draw multiplies the state by 48271. The result uses its low 15 bits: 48271 - 32768 =
    // 15503.
    EXPECT_EQ(weather.state, 48271u);
    EXPECT_FLOAT_EQ(first, static_cast<float>(48271 & 32767));
}

TEST(Weather, WithoutAnAtmosphereItRainsForEver) {
    game::Weather weather(nullptr, 3);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(weather.update(1000), 1);
    EXPECT_TRUE(weather.raining);
    EXPECT_EQ(weather.rainIntensity, 1);
}

TEST(Weather, SpellsAlternateWithinTheirBoundsAndTheRoadOnlyGetsWetter) {
    const assets::AtmosphereFile atmosphere(
        "MinRoadWetness 0.2\nMaxRoadWetness 0.9\nRoadWetnessTime 10\nMinRainOnTime 30\nMaxRainOnTime 60\n"
        "MinRainOffTime 5\nMaxRainOffTime 8\n");
    game::Weather weather(&atmosphere, 7);
    // The first spell is rain of the maximum length. Wetness rises by 1 / 10 a second, from 0.2 to
    // 0.3, and so reaches its cap of 0.9 after 7 seconds.
    EXPECT_EQ(weather.timeLeft, 60);
    EXPECT_FLOAT_EQ(weather.roadWetness, 0.2f);
    EXPECT_FLOAT_EQ(weather.update(1), 0.3f);

    // 1 + 58.5 seconds leave 0.5 of the 60, so it still rains, and the next second crosses the
    // end.
    weather.update(58.5f);
    EXPECT_TRUE(weather.raining);
    weather.update(1);  // the first spell ends in this frame
    EXPECT_FALSE(weather.raining);
    EXPECT_GE(weather.timeLeft, 5);
    EXPECT_LE(weather.timeLeft, 8);
    const float wet = weather.roadWetness;
    weather.update(1);
    EXPECT_FLOAT_EQ(weather.rainIntensity, 0);  // 1 -> 0.5 -> 0 over the two dry seconds
    // Dry time does not dry the road.
    EXPECT_FLOAT_EQ(weather.roadWetness, wet);
    weather.update(weather.timeLeft + 0.5f);
    EXPECT_TRUE(weather.raining);
    EXPECT_GE(weather.timeLeft, 30);
    EXPECT_LE(weather.timeLeft, 60);
    EXPECT_FLOAT_EQ(weather.rainIntensity, 1);
    for (int i = 0; i < 40; ++i)
        weather.update(1);
    EXPECT_FLOAT_EQ(weather.roadWetness, 0.9f);
}

TEST(Weather, NoWetnessTimeKeepsTheRoadAtItsMinimum) {
    const assets::AtmosphereFile atmosphere("MinRoadWetness 0.4\nRoadWetnessTime 0\n");
    // A time of zero switches wetting off rather than soaking the road at once.
    game::Weather weather(&atmosphere, 1);
    EXPECT_FLOAT_EQ(weather.update(10), 0.4f);
}

}  // namespace
