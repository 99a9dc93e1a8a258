#include "effects/car_visuals.h"

#include "effects/effect_materials.h"
#include "race/race_session.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/effect_game.h"
#include "tests/support/race_fixture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Three cars without models in a race with effect definitions of the given class words.
struct CarVisualsRace {
    explicit CarVisualsRace(const std::vector<std::pair<std::string, std::string>>& classes)
        : race(testing_support::makeRaceSpline(), nullptr, 1, 0),
          materials(device, testing_support::writeEffectGame(dir, {}).string()) {
        for (int i = 0; i < 3; ++i)
            race.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
        for (const auto& [name, word] : classes) {
            assets::EffectDef def;
            def.name = name;
            def.className = word;
            defs.definitions[name] = def;
        }
        cars.session = &race;
        cars.models.assign(3, nullptr);
        shared.device = &device;
        shared.gameFolder = (dir.path() / "game").string();
        shared.materials = &materials;
        shared.defs = &defs;
    }

    testing_support::TempDir dir;
    testing_support::RecordingDevice device;
    game::RaceSession race;
    scene::EffectMaterials materials;
    assets::EffectDefs defs;
    play::RaceCars cars;
    play::CarVisuals::Shared shared;
};

TEST(CarVisuals, TheEffectSetFollowsTheWeatherAndTheDefinitionsClassWords) {
    struct Case {
        std::string tracksClass;
        bool wet;
        bool skidMarks;
        const char* dirt;
    };
    for (const Case& c : {Case{"TRACKS", false, true, "wheel_sand"}, Case{"TRACKS", true, false, "wheel_spray"},
                         Case{"SMOKE", false, false, "wheel_sand"}}) {
        CarVisualsRace fixture({{"tracks_tarmac", c.tracksClass},
                                {"wheel_sand", "SPARKS"},
                                {"wheel_spray", "SPARKS"},
                                {"explode_sparks", "SPARKS"},
                                {"chassis_smoke", "SMOKE"}});
        play::CarVisuals visuals(fixture.shared, &fixture.cars, {}, c.wet, 1);
        EXPECT_EQ(visuals.skidMarks.size(), c.skidMarks ? 3u : 0u) << c.tracksClass << c.wet;
        EXPECT_EQ(visuals.skidRenderer != nullptr, c.skidMarks);
        ASSERT_EQ(visuals.sparks.size(), 3u);
        for (const auto& car : visuals.sparks) {
            ASSERT_TRUE(car.wheelDirt[0]);
            EXPECT_EQ(car.wheelDirt[0]->def.name, c.dirt);
            EXPECT_TRUE(car.explodeSparks);
            EXPECT_FALSE(car.chassisSmoke);  // only SPARKS definitions make sparks effects
        }
        // Cars without a model get no decal, shadow or flare.
        EXPECT_EQ(visuals.decals.size(), 3u);
        for (const auto& decal : visuals.decals)
            EXPECT_FALSE(decal);
        EXPECT_TRUE(visuals.carFlares.empty());
        EXPECT_EQ(visuals.crashBursts(), std::vector<bool>(3, false));
    }
}

TEST(CarVisuals, WithoutADriverOnlyTheFlaresAreMade) {
    CarVisualsRace fixture({{"tracks_tarmac", "TRACKS"}, {"wheel_sand", "SPARKS"}});
    play::CarVisuals visuals(fixture.shared, nullptr, {}, false, 1);
    EXPECT_TRUE(visuals.skidMarks.empty());
    EXPECT_TRUE(visuals.sparks.empty());
    EXPECT_TRUE(visuals.decals.empty());
    EXPECT_TRUE(visuals.wheelSmoke.empty());
    visuals.update(1.0f / 60, 0);
    EXPECT_EQ(visuals.spray(0), 0.0f);
}

TEST(CarVisuals, NitroLevelFollowsTheEngineSpeedAndSprayAddsClampedDirt) {
    CarVisualsRace fixture(std::vector<std::pair<std::string, std::string>>{{"wheel_sand", "SPARKS"}});
    play::CarVisuals visuals(fixture.shared, &fixture.cars, {}, false, 1);
    auto& vehicle = *fixture.race.cars[1].vehicle;
    vehicle.nitroActive = true;
    vehicle.state.engineSpeed = 3000.0f * 2.0f * 3.14159265f / 60.0f;
    visuals.update(1.0f / 60, 0);
    EXPECT_NEAR(visuals.sparks[1].nitroLevel, 0.308f, 0.001f);
    EXPECT_EQ(visuals.sparks[0].nitroLevel, 0.0f);

    visuals.sparks[2].dirtLevel = {2.0f, 0.5f, -1.0f, 0.3f};
    EXPECT_FLOAT_EQ(visuals.spray(2), (1.0f + 0.5f + 0.0f + 0.3f) * 0.25f);
    EXPECT_EQ(visuals.spray(3), 0.0f);
    EXPECT_EQ(visuals.spray(-1), 0.0f);
}

}  // namespace
