/*
 * Builds CarVisuals on a recording device and checks which effects it creates and what values they
 * hold. One fixture has cars without models and hand-made effect definitions; the other writes a
 * small game to disk and loads a track, a car model and the definitions from it. Tests put state
 * into the session's vehicles and wheels, call update, renderShadows or the draw methods, then
 * read the public fields or the recorded draws. Weather, the track's night flag and the flame
 * colour must be set before construction, which picks the effects; speeds, wheel states and lights
 * are picked up by later calls.
 */
#include "effects/car_visuals.h"

#include "effects/effect_materials.h"
#include "effects/light_flares.h"
#include "race/collision_mesh.h"
#include "race/minimal_random.h"
#include "race/race_session.h"
#include "scene/car_model.h"
#include "scene/track_model.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/effect_game.h"
#include "tests/support/effect_race.h"
#include "tests/support/race_fixture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Three cars without models in a race with effect definitions of the given class words.
struct CarVisualsRace {
    // Members initialise in declaration order, so the folder and the device exist before the
    // materials that are built on them.
    explicit CarVisualsRace(const std::vector<std::pair<std::string, std::string>>& classes)
        : race(testing_support::makeRaceSpline(), nullptr, 1, 0),
          materials(device, testing_support::writeEffectGame(dir, {}).string()) {
        for (int i = 0; i < 3; ++i)
            race.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
        // The definitions go straight into the map and skip the text parser, so nothing normalises
        // them: callers pass names in lower case and class words in upper case.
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

    // Destruction runs in reverse, so the materials are gone before the device and the folder they
    // were built on.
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
    // The first two cases differ in weather and show that rain removes the skid marks and swaps
    // sand for spray; the third keeps dry weather but gives tracks_tarmac the wrong class word,
    // which removes the marks too.
    for (const Case& c : {Case{"TRACKS", false, true, "wheel_sand"}, Case{"TRACKS", true, false, "wheel_spray"},
                         Case{"SMOKE", false, false, "wheel_sand"}}) {
        // Both wheel dirt definitions are present in every case, so the one that gets used is
        // chosen by the weather and not by what happens to be defined.
        CarVisualsRace fixture({{"tracks_tarmac", c.tracksClass},
                                {"wheel_sand", "SPARKS"},
                                {"wheel_spray", "SPARKS"},
                                {"explode_sparks", "SPARKS"},
                                {"chassis_smoke", "SMOKE"}});
        play::CarVisuals visuals(fixture.shared, &fixture.cars, {}, c.wet, 1);
        // Skid marks come one per car or not at all, hence 3 or 0.
        EXPECT_EQ(visuals.skidMarks.size(), c.skidMarks ? 3u : 0u) << c.tracksClass << c.wet;
        EXPECT_EQ(visuals.skidRenderer != nullptr, c.skidMarks);
        ASSERT_EQ(visuals.sparks.size(), 3u);
        for (const auto& car : visuals.sparks) {
            // Stops the test on an empty pointer before the next line reads through it.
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
    // With no cars the per-car lists stay empty instead of holding three empty entries, so update
    // and spray must both cope with a car index that has nothing behind it.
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
    // Engine speed is in radians per second: 3000 turns a minute times 2 pi / 60 is about 314.16.
    vehicle.state.engineSpeed = 3000.0f * 2.0f * 3.14159265f / 60.0f;
    visuals.update(1.0f / 60, 0);
    EXPECT_NEAR(visuals.sparks[1].nitroLevel, 0.308f, 0.001f);
    // Car 0 has no active nitro, so its level stays at zero although car 1 was raised in the same
    // update.
    EXPECT_EQ(visuals.sparks[0].nitroLevel, 0.0f);

    // Set after the update, since update writes the dirt levels itself. Spray clamps the value of
    // every wheel to 0..1 and takes the mean: 2, 0.5, -1 and 0.3 count as 1, 0.5, 0 and 0.3, which
    // gives 1.8 / 4 = 0.45.
    visuals.sparks[2].dirtLevel = {2.0f, 0.5f, -1.0f, 0.3f};
    EXPECT_FLOAT_EQ(visuals.spray(2), (1.0f + 0.5f + 0.0f + 0.3f) * 0.25f);
    // With three cars, 3 is the first index past the end; it and a negative index give zero rather
    // than an out-of-range read.
    EXPECT_EQ(visuals.spray(3), 0.0f);
    EXPECT_EQ(visuals.spray(-1), 0.0f);
}

}  // namespace

namespace {

// The small car and track on disk, both loaded, a flat collision mesh and a race of three cars
// that all use the small car's model; the surface file names wheel smoke for dry and wet roads.
class ModelledCarVisuals : public ::testing::Test {
protected:
    // Everything is written to disk first, because the track, the model, the materials and the
    // definitions are all loaded from that folder. The shared pointers are filled in last, once
    // the objects they point to exist.
    void SetUp() override {
        race.common = {{"tracks_tarmac", {"BASE_TYPE TRACKS"}},
                       {"tyre_smoke", {"BASE_TYPE SMOKE", "NUM_POINTS 4"}},
                       {"grass_smoke", {"BASE_TYPE SMOKE", "NUM_POINTS 4"}},
                       {"road_spray", {"BASE_TYPE SMOKE", "NUM_POINTS 4"}},
                       {"verge_spray", {"BASE_TYPE SMOKE", "NUM_POINTS 4"}},
                       {"wheel_sand", {"BASE_TYPE SPARKS", "NUM_POINTS 2"}},
                       {"wheel_spray", {"BASE_TYPE SPARKS", "NUM_POINTS 2"}},
                       {"nitro", {"BASE_TYPE SPARKS", "NUM_POINTS 2"}}};
        // Road supplies the dry road smoke and WetRoad the wet one. The wheel tests use surface 0
        // for the road and 1 for the verge, so changing the order of these blocks can break them.
        race.surfaceEffects =
            "[BeginSurfaceEffect] Road\nSKID tyre_smoke\n[EndSurfaceEffect]\n"
            "[BeginSurfaceEffect] Grass\nSKID grass_smoke\n[EndSurfaceEffect]\n"
            "[BeginSurfaceEffect] Sand\n[EndSurfaceEffect]\n"
            "[BeginSurfaceEffect] WetRoad\nSKID road_spray\n[EndSurfaceEffect]\n"
            "[BeginSurfaceEffect] WetVerge\nSKID verge_spray\n[EndSurfaceEffect]\n";
        // The order matters: the neon test indexes its own copy of these five colours with the
        // generator's result modulo 5.
        race.extraCarDefs = "[NeonColour] 200 0 0\n[NeonColour] 0 200 0\n[NeonColour] 0 0 200\n"
                            "[NeonColour] 100 100 0\n[NeonColour] 0 100 100\n";
        race.effectTextures = {"gen_shadow", "gen_neon", "headlight_b"};
        testing_support::writeEffectRace(game, race);
        track = std::make_unique<scene::TrackModel>(device, folder(), race.track.name, 0, "noon", false, "");
        model = std::make_unique<scene::CarModel>(device, folder(), race.car.name, nullptr, nullptr, false, nullptr,
                                                  nullptr);
        materials = std::make_unique<scene::EffectMaterials>(device, folder());
        // The dry set serves the wet tests as well, because make only passes a weather flag. That
        // is why the common definitions hold both the sand and the spray effects.
        defs = scene::loadEffectDefs(folder(), "dry", 1);
        for (int i = 0; i < 3; ++i)
            session.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
        session.placeOnGrid(0);
        cars.session = &session;
        // The session cars have no models of their own; the small car's model is reached through
        // playerModel and through the list that make passes in.
        cars.models.assign(3, nullptr);
        cars.playerModel = model.get();
        shared.device = &device;
        shared.gameFolder = folder();
        shared.track = track.get();
        shared.materials = materials.get();
        shared.defs = &defs;
        shared.collision = &ground;
    }
    // Builds a new CarVisuals on the same session, track and model. All three cars share one model
    // object, so its placement and lights are common to them, and changes to the session carry
    // over from one call to the next.
    std::unique_ptr<play::CarVisuals> make(bool wet, std::uint32_t seed = 1) {
        return std::make_unique<play::CarVisuals>(shared, &cars, std::vector<scene::CarModel*>(3, model.get()), wet,
                                                  seed);
    }
    std::string folder() const { return game.path().string(); }
    // Every wheel of the car on the ground, on that surface, with that smoke and skid.
    void setWheels(int car, std::int32_t surface, float smoke, float skid) {
        for (auto& wheel : session.cars[static_cast<std::size_t>(car)].effects.wheels) {
            wheel.onGround = true;
            wheel.surface = surface;
            wheel.smoke = smoke;
            wheel.skid = skid;
        }
    }
    // Speed is set through momentum, which is speed times mass, or speed divided by inverse mass.
    // With an inverse mass of 0.001, 20 m/s would need a momentum of 20000 along x.
    void setSpeed(int car, float metresPerSecond) {
        auto& vehicle = *session.cars[static_cast<std::size_t>(car)].vehicle;
        vehicle.state.momentum = {metresPerSecond / vehicle.inverseMass, 0, 0};
    }

    // Order matters in this block: the device is declared before the track, model and materials
    // that were given a reference to it, so it is destroyed after them. Those three are pointers
    // because they can be loaded only after SetUp has written the files.
    testing_support::TempDir game;
    testing_support::EffectRace race;
    testing_support::RecordingDevice device;
    std::unique_ptr<scene::TrackModel> track;
    std::unique_ptr<scene::CarModel> model;
    std::unique_ptr<scene::EffectMaterials> materials;
    assets::EffectDefs defs;
    physics::CollisionMesh ground = physics::flatGround(100000);
    game::RaceSession session{testing_support::makeRaceSpline(), nullptr, 1, 0};
    play::RaceCars cars;
    play::CarVisuals::Shared shared;
};

TEST_F(ModelledCarVisuals, ComputerCarsTakeNeonColoursFromTheListBySeed) {
    const std::array<float, 3> list[] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {100, 100, 0}, {0, 100, 100}};
    // Seeds 0 and 1 both start the generator at 7919, seed 2 at 15838.
    for (const auto& [seed, start] : {std::pair{0u, 7919u}, {1u, 7919u}, {2u, 15838u}}) {
        const auto visuals = make(false, seed);
        // One state runs through both computer cars: car 1 takes the first draw and car 2 the
        // second. If the player's car used up a draw, both expected colours would shift.
        std::uint32_t state = start;
        // The player's car has no look and so no neon.
        EXPECT_EQ(visuals->neonColours[0], (std::array<float, 3>{0, 0, 0}));
        EXPECT_EQ(visuals->decals[0]->neonCall.albedo, 0u);
        for (std::size_t car : {1u, 2u}) {
            EXPECT_EQ(visuals->neonColours[car], list[game::nextMinimal(state) % 5]) << seed << " " << car;
            EXPECT_NE(visuals->decals[car]->neonCall.albedo, 0u);
        }
    }
}

TEST_F(ModelledCarVisuals, WithoutADriverTheShownModelGetsOnlyItsFlaresWhichFollowItsLights) {
    // Declared before the visuals so that it outlives them, and put into the shared data before
    // they are constructed, which is when the flares are added.
    scene::LightFlares flares(device, *materials);
    shared.flares = &flares;
    play::CarVisuals visuals(shared, nullptr, {model.get()}, false, 1);
    EXPECT_TRUE(visuals.decals.empty());
    EXPECT_TRUE(visuals.sparks.empty());
    ASSERT_EQ(visuals.carFlares.size(), model->flareNodes.size());
    ASSERT_FALSE(visuals.carFlares.empty());
    EXPECT_EQ(flares.flares.size(), model->flareNodes.size());

    // The model is moved and its lights are switched after construction, so matching positions and
    // visibility can only come from update.
    model->setPlacement(core::Mat4::translated({500, 0, 0}));
    model->setLights(false, false, true);
    visuals.update(1.0f / 60, 0);
    for (const auto& flare : visuals.carFlares) {
        // A car flare holds two indices: node selects the model's flare node and handle the entry
        // in the shared flare list.
        const auto& node = model->flareNodes[flare.node];
        EXPECT_EQ(flares.flares[flare.handle].position, (model->placement * node.transform).translation());
        // With just the third light argument on, flares of nodes of kind 2 show and the rest stay
        // hidden.
        EXPECT_EQ(flares.flares[flare.handle].shown, node.kind == 2) << flare.node;
    }
}

TEST_F(ModelledCarVisuals, NightTracksGiveHeadlightPoolsAndNoProjectedShadows) {
    const auto day = make(false);
    for (std::size_t car = 0; car < 3; ++car) {
        EXPECT_TRUE(day->shadows[car]);
        EXPECT_FALSE(day->headlightDecals[car]);
    }
    // Must come after the day visuals are built, because the choice between shadows and headlight
    // pools is made in the constructor.
    track->night = true;
    const auto night = make(false);
    for (std::size_t car = 0; car < 3; ++car) {
        EXPECT_FALSE(night->shadows[car]);
        EXPECT_TRUE(night->headlightDecals[car]);
    }
    device.beginFrame({});
    night->drawGroundDecals(device);
    EXPECT_EQ(night->headlightDecals[2]->neonCall.tint,
              (std::array<float, 4>{98 * 2 / 255.0f, 96 * 2 / 255.0f, 124 * 2 / 255.0f, 1}));
    // At night the neon glows at full brightness.
    EXPECT_FLOAT_EQ(night->decals[1]->neonCall.tint[0] + night->decals[1]->neonCall.tint[1] +
                        night->decals[1]->neonCall.tint[2],
                    (night->neonColours[1][0] + night->neonColours[1][1] + night->neonColours[1][2]) * 2 / 255);
}

TEST_F(ModelledCarVisuals, WheelSmokeAndDirtFollowTheWheelsTheSpeedAndTheWeather) {
    struct Case {
        const char* what;
        bool wet;
        std::int32_t surface;
        float smoke, skid, showOff, speed, wheelSpeed;
        float smokeAmount, dirt;
    };
    // Rows pair up to isolate one input. Show-off time lifts the same skid from 0.4 to 1, and
    // faster wheels at the same car speed lift the verge dirt from 0.4 to 1. The wet road gives
    // smoke and dirt from speed alone, with no smoke or skid on the wheels.
    const Case cases[] = {
        {"dry skid", false, 0, 0.5f, 0.5f, 0, 0, 0, 0.4f, 0},
        {"show-off skid", false, 0, 0.5f, 0.5f, 5, 0, 0, 1, 0},
        {"dry verge", false, 1, 0, 0, 0, 2.5f, 20, 0, 0.4f},
        {"fast on a dry verge", false, 1, 0, 0, 0, 2.5f, 100, 0, 1},
        {"wet road", true, 0, 0, 0, 0, 20, 0, 0.04f, 0.34f},
    };
    for (const Case& c : cases) {
        // The visuals are new for every case but the session is not, so each input has to be
        // written again below, zeros included, or the last case would leak into this one.
        const auto visuals = make(c.wet);
        session.showOffTime = c.showOff;
        setWheels(1, c.surface, c.smoke, c.skid);
        setSpeed(1, c.speed);
        session.cars[1].vehicle->state.wheelSpeeds.fill(c.wheelSpeed);
        visuals->update(1.0f / 60, 1);
        const auto& smoke = visuals->wheelSmoke[1][0];
        ASSERT_TRUE(smoke.road && smoke.offRoad) << c.what;
        EXPECT_EQ(smoke.road->def.name, c.wet ? "road_spray" : "tyre_smoke") << c.what;
        // The wheel's surface picks the road or the off-road smoke; the other one is off.
        EXPECT_NEAR((c.surface == 0 ? smoke.road : smoke.offRoad)->amount, c.smokeAmount, 1e-5f) << c.what;
        EXPECT_EQ((c.surface == 0 ? smoke.offRoad : smoke.road)->amount, 0.0f) << c.what;
        EXPECT_NEAR(visuals->sparks[1].dirtLevel[0], c.dirt, 1e-5f) << c.what;
        EXPECT_EQ(visuals->sparks[1].wheelDirt[0]->def.name, c.wet ? "wheel_spray" : "wheel_sand");
    }
}

TEST_F(ModelledCarVisuals, NitroSparksTakeTheFlameColourAndTheSkippedCarShowsNoDecalShadowOrFlames) {
    // Set before make, because the sparks take their colours from the model when they are
    // constructed.
    model->nitroFlameColour = {1, 0.2f, 0.5f};
    gfx::DrawCall flame;
    // This handle belongs to no uploaded mesh; it tags the flame draws so that they can be counted
    // by mesh.
    flame.mesh = 999999;
    flame.model = core::Mat4::translated({0, 0, -5});
    model->exhaustFlames = {std::vector<gfx::DrawCall>{flame}, std::vector<gfx::DrawCall>{flame, flame}};
    const auto visuals = make(false);
    // Casting to a reference throws if the effect is of another type, which fails the test instead
    // of reading a wrong object.
    const auto& nitro = dynamic_cast<const scene::SparksEffect&>(*visuals->sparks[1].nitro[0]);
    // Red 1 becomes 255 and blue 0.5 becomes 127, as 127.5 is cut off. Green 0.2 comes out at 96,
    // above the 51 that plain scaling would give. Alpha runs from 191 to 0, so the sparks fade
    // out.
    EXPECT_EQ(nitro.startColour, (std::array<float, 4>{255, 96, 127, 191}));
    EXPECT_EQ(nitro.endColour, (std::array<float, 4>{255, 96, 127, 0}));

    track->hasAtmosphere = true;
    for (auto& car : session.cars) {
        car.vehicle->nitroActive = true;
        car.vehicle->state.engineSpeed = 3000.0f * 2.0f * 3.14159265f / 60.0f;
    }
    const core::Vec3 eye = session.drawnPlacement(1).translation() + core::Vec3{0, 200, 0};
    // The shadows render into their textures before the frame the decals are drawn in.
    const auto drawnFrame = [&](std::int32_t skipped) {
        visuals->skippedCar = skipped;
        visuals->renderShadows(eye, false);
        device.beginFrame({});
        // Clears what the shadow pass or an earlier frame recorded, so the counts cover this
        // frame's decals and particles alone.
        device.draws.clear();
        visuals->update(1.0f / 60, 0);
        visuals->drawGroundDecals(device);
        visuals->drawParticles(device, scene::EffectFrame{});
        return device.draws;
    };
    const auto count = [](const std::vector<gfx::DrawCall>& draws, unsigned mesh) {
        return std::count_if(draws.begin(), draws.end(), [mesh](const gfx::DrawCall& d) { return d.mesh == mesh; });
    };
    const auto all = drawnFrame(-1);
    // Every car's two exhausts burn: one flame draw on the first, two on the second.
    EXPECT_EQ(count(all, flame.mesh), 9);
    const auto shaped =
        std::find_if(all.begin(), all.end(), [&](const gfx::DrawCall& d) { return d.mesh == flame.mesh; });
    ASSERT_NE(shaped, all.end());
    // The first flame found belongs to the first exhaust of car 0. Its transform is the model's
    // placement, then the flame's own offset, then the shape held for that exhaust.
    EXPECT_EQ(shaped->model, model->placement * flame.model * visuals->sparks[0].flames[0]);
    EXPECT_GT(count(all, visuals->decals[1]->mesh), 0);
    EXPECT_GT(count(all, visuals->shadows[1]->mesh), 0);

    const auto skipped = drawnFrame(1);
    // Two cars are left with three flame draws each.
    EXPECT_EQ(count(skipped, flame.mesh), 6);
    EXPECT_EQ(count(skipped, visuals->decals[1]->mesh), 0);
    // The shadow object stays alive but its mesh is left with no indices, so there is nothing to
    // draw.
    EXPECT_EQ(visuals->shadows[1]->indexCount, 0u);
    EXPECT_EQ(count(skipped, visuals->decals[2]->mesh), count(all, visuals->decals[2]->mesh));
}

TEST_F(ModelledCarVisuals, NeonFadesAsTheCarLeans) {
    const auto visuals = make(false);
    const float red = visuals->neonColours[1][0], green = visuals->neonColours[1][1], blue = visuals->neonColours[1][2];
    // Day brightness 0.3, then the lean: full upright, half at 0.875, none from 0.75.
    for (const auto& [upright, share] : {std::pair{1.0f, 1.0f}, {0.875f, 0.5f}, {0.75f, 0.0f}, {0.5f, 0.0f}}) {
        // The quaternion has its scalar part first and turns about z by twice this angle, so the
        // placement's (1, 1) entry is the cosine of the lean. An upright value of 0.875 is a lean
        // of about 29 degrees.
        const float half = std::acos(upright) / 2;
        auto& car = session.cars[1];
        car.vehicle->state.orientation = {std::cos(half), 0, 0, std::sin(half)};
        // The last placement is brought into line with the current one so that the drawn placement
        // shows the full lean; the assertion below confirms this before any colour is compared.
        car.lastPlacement = car.vehicle->placement();
        ASSERT_NEAR(session.drawnPlacement(1).at(1, 1), upright, 1e-5f);
        visuals->drawGroundDecals(device);
        const auto& tint = visuals->decals[1]->neonCall.tint;
        // The colour is cut to whole numbers twice, after the day brightness and again after the
        // lean. A channel of 200 at upright 0.875 gives 60, then 30, and a tint of 60 / 255, about
        // 0.235.
        const std::array<float, 3> expected{std::trunc(std::trunc(red * 0.3f) * share),
                                            std::trunc(std::trunc(green * 0.3f) * share),
                                            std::trunc(std::trunc(blue * 0.3f) * share)};
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(tint[c], expected[c] * 2 / 255, 1e-6f) << upright;
    }
}

}  // namespace
