/*
 * Checks how an arcade race spec becomes a track session config: the time word, the weather
 * preset, the route and car, and the refusal of a race that cannot start. The race tests set the
 * weather layer and write a small game folder first, then call arcadeRaceConfig, which fills the
 * config passed in. The configuration layers are global, so a WeatherLayer must stay alive while
 * presets are looked up. Captured log lines show which fallback or refusal was taken.
 */
#include "session/arcade_race_config.h"

#include "core/layers.h"
#include "core/text.h"
#include "tests/support/dat_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_definition.h"

#include <gtest/gtest.h>

namespace {

// Makes the given "weather.toml" (none when null) the only configuration layer while it lives.
class WeatherLayer {
public:
    explicit WeatherLayer(const char* text) {
        if (text)
            dir_.write("program/config/weather.toml", text);
        // With a null text the layer still names the program folder, where no weather.toml was
        // written, so lookups fall back to the built-in presets.
        core::setLayers({(dir_.path() / "program").string(), {}});
    }
    // The body runs before dir_ is destroyed, so the layers have let go of the folder by then.
    ~WeatherLayer() { core::setLayers({}); }

private:
    testing_support::TempDir dir_;
};

// A game folder whose only track, "Docks", lists the routes "Circuit.wld" and "Loop2.wld".
std::string writeDocksGame(const testing_support::TempDir& dir) {
    // The order of the routes fixes their indices: Circuit is 0 and Loop2 is 1. The caller must
    // keep dir alive while it uses the returned path.
    assets::TrackDefinition tdf;
    tdf.name = "Docks";
    for (const char* route : {"Circuit.wld", "Loop2.wld"})
        tdf.routes.push_back({route, {}});
    testing_support::DatWriter().stored("docks.tdf", testing_support::writeTdf(tdf)).write(dir, "tracks/Docks.dat");
    return dir.path().string();
}

game::RaceSpecCar specCar(int driver, const char* name) {
    game::RaceSpecCar car;
    car.driver = driver;
    car.car = name;
    return car;
}

TEST(ArcadeRaceConfig, TimeWordsIgnoreCase) {
    // The empty word stands for a spec without a time, which gets noon.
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
    // An empty name leaves the choice to the flag: true asks for wet, false for clear.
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
    // The warning comes with each lookup, so the two calls above leave two of them.
    EXPECT_EQ(log.count("no config/weather.toml: the game's Clear and Wet without their camera effects", 2), 2);
    EXPECT_TRUE(log.has("weather: Wet", 1));
}

TEST(ArcadeRaceConfig, PresetsAreFoundByLowerCasedName) {
    WeatherLayer layer("[Wet]\nwet = true\natmosphere = \"storm\"\ncamera-effects = \"drops\"\n[Dusk]\n");
    testing_support::LogCapture log;
    const game::WeatherPreset wet = play::weatherPreset("", true);
    EXPECT_EQ(wet.atmosphere, "storm");
    // A single string in the file becomes a list of one effect.
    EXPECT_EQ(wet.cameraEffects, std::vector<std::string>{"drops"});
    // An empty table is enough to be found, and the result keeps the file's spelling, not the
    // caller's.
    EXPECT_EQ(play::weatherPreset("DUSK", false).name, "Dusk");
    // No "clear" preset: the built-in one, and the key in the warning.
    const game::WeatherPreset dry = play::weatherPreset("", false);
    EXPECT_EQ(dry.name, "Clear");
    EXPECT_TRUE(log.has("no weather preset clear in weather.toml", 2));
}

TEST(ArcadeRaceConfig, FillsTheRaceFieldsFromTheSpec) {
    WeatherLayer layer("[wet]\nwet = false\nambient = \"drizzle\"\n");
    testing_support::TempDir dir;
    const std::string folder = writeDocksGame(dir);

    game::RaceSpec spec;
    // Matches Loop2.wld whatever the case and without the extension, which gives route 1.
    spec.location = "LOOP2";
    spec.time = "Evening";
    spec.weather = "WET";
    // Driver 0 is the player. With the rival listed first, the car must be picked by driver
    // number, not by position.
    spec.cars = {specCar(2, "Rival"), specCar(0, "Racer")};
    spec.hasPaint = true;
    play::TrackSession::Config config;
    ASSERT_TRUE(play::arcadeRaceConfig(folder, spec, 12, config));
    EXPECT_EQ(config.gameFolder, folder);
    EXPECT_EQ(config.trackName, "Docks");
    EXPECT_EQ(config.route, 1u);
    EXPECT_EQ(config.timeOfDay, "eve");
    // The preset of weather.toml decides the road, not the spec's word.
    EXPECT_EQ(config.weather.ambient, "drizzle");
    EXPECT_FALSE(config.wet);
    EXPECT_EQ(config.car, "Racer");
    // The config points into the spec, here and in its spec field, so the spec must outlive the
    // config's use of it.
    EXPECT_EQ(config.paint, &spec.paint);
    EXPECT_TRUE(config.race);
    EXPECT_EQ(config.spec, &spec);
    EXPECT_EQ(config.raceIndex, 12);

    // A spec whose only car is not the player's: that car is driven, in its own colours.
    spec.cars = {specCar(2, "Rival")};
    spec.hasPaint = false;
    spec.weather = "dry";
    // The same config is filled again, so the paint pointer from the first call must be reset to
    // null. The file has no preset for dry weather, which leaves the built-in Clear.
    ASSERT_TRUE(play::arcadeRaceConfig(folder, spec, 3, config));
    EXPECT_EQ(config.car, "Rival");
    EXPECT_EQ(config.paint, nullptr);
    EXPECT_EQ(config.weather.name, "Clear");
}

TEST(ArcadeRaceConfig, ARaceThatCannotStartTouchesNothingAndSaysWhy) {
    WeatherLayer layer(nullptr);
    testing_support::TempDir dir;
    const std::string folder = writeDocksGame(dir);
    game::RaceSpec unknown;
    unknown.location = "Foo";
    unknown.cars = {specCar(0, "Racer")};
    game::RaceSpec carless;
    carless.location = "Circuit";

    // The second spec names a route that exists but brings no cars, and it is refused with the
    // same form of message.
    for (const auto& [spec, message] : {std::pair{&unknown, "arcade race 7: no route Foo"},
                                        std::pair{&carless, "arcade race 7: no route Circuit"}}) {
        // A new capture for each spec keeps one refusal's message from passing for the other's.
        testing_support::LogCapture log;
        play::TrackSession::Config config;
        // A marker value, to show that a refused call leaves the caller's fields as they were.
        config.car = "kept";
        EXPECT_FALSE(play::arcadeRaceConfig(folder, *spec, 7, config));
        EXPECT_TRUE(log.has(message, 3)) << message;
        EXPECT_EQ(config.car, "kept");
        EXPECT_TRUE(config.gameFolder.empty());
        EXPECT_EQ(config.timeOfDay, "noon");
        EXPECT_FALSE(config.race);
        EXPECT_EQ(config.spec, nullptr);
    }
}

}  // namespace
