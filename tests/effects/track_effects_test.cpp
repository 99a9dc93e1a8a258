/*
 * Builds the effects of a small track, with its weather and three cars, and checks which are made,
 * what they follow and in which order they are drawn. The fixture first writes the game files,
 * then sets the configuration layers and loads the track and car; only then can a test build the
 * effects. Results are read from the effects' own lists and from the draws a recording device
 * keeps. Most tests change the track, the session or the view between building and drawing, since
 * a draw picks up their current state.
 */
#include "effects/track_effects.h"

#include "core/layers.h"
#include "effects/smoke_sparks.h"
#include "race/collision_mesh.h"
#include "race/race_session.h"
#include "scene/car_model.h"
#include "scene/track_model.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/effect_race.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_fixture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::EffectText;

// The definitions the track effects of these tests find: the small track's placed "Fountain" and
// "Hum", camera effects of every kind, scattered leaves and the cars' effects.
std::vector<EffectText> sceneDefinitions(int humPoints) {
    // The count for hum is a parameter so that a test can set it to 0. FIREWORKS is a class that
    // yields no effect, and Drops2 is spelled with a capital as it is in the preset.
    return {
        {"fountain", {"BASE_TYPE SMOKE", "NUM_POINTS 4", "EMIT_INTERVAL 0.01"}},
        {"hum", {"BASE_TYPE SMOKE", "NUM_POINTS " + std::to_string(humPoints)}},
        {"rain", {"BASE_TYPE RAIN", "NUM_POINTS 4"}},
        {"rush", {"BASE_TYPE GROUNDRUSH", "NUM_POINTS 2"}},
        {"drops", {"BASE_TYPE SMEAR", "NUM_POINTS 20"}},
        {"Drops2", {"BASE_TYPE SMEAR", "NUM_POINTS 3"}},
        {"oddity", {"BASE_TYPE FIREWORKS"}},
        {"leaves", {"BASE_TYPE LEAVES", "NUM_POINTS 1"}},
        {"tracks_tarmac", {"BASE_TYPE TRACKS"}},
        {"chassis_sparks", {"BASE_TYPE SPARKS", "NUM_POINTS 2", "AGE_RANGE 1"}},
        {"wheel_spray", {"BASE_TYPE SPARKS", "NUM_POINTS 2"}},
    };
}

game::WeatherPreset stormPreset() {
    game::WeatherPreset preset;
    preset.name = "Storm";
    preset.effects = "wet";
    // The list mixes the cases: missing has no definition, oddity has an undrawable class, drops
    // and Drops2 compete for the one set of screen drops, and RUSH must find rush regardless of
    // case.
    preset.cameraEffects = {"rain", "missing", "drops", "rush", "oddity", "Drops2", "RUSH"};
    preset.wet = true;
    return preset;
}

// The small track and car on disk, the track loaded, a flat collision mesh and a race of three
// cars whose models are the small car; the track effects built over them on request.
class TrackEffectsScene : public ::testing::Test {
protected:
    // The layers are global to the process, so they are reset here; otherwise the next test would
    // look for its configuration in a deleted folder.
    void TearDown() override { core::setLayers({}); }

    // Must run before make(), which dereferences the track created here. The order inside matters
    // too: the files have to exist before the track and car models load them.
    void write(int humPoints = 4) {
        race.common = sceneDefinitions(humPoints);
        race.effectTextures = {"gen_shadow", "gen_neon", "lamp_glow", "cable_glow", "car_flare01", "car_flare02",
                               "rainsmear"};
        testing_support::writeEffectRace(game, race);
        // The key is written Docks while make() passes docks, so the leaves also show that the
        // track name is matched without regard to case.
        dir.write("program/config/scattered-effects.toml", "Docks = \"leaves\"\n");
        core::setLayers({(dir.path() / "program").string(), {}});
        track = std::make_unique<scene::TrackModel>(device, folder(), race.track.name, 0, "noon", false, "");
        model = std::make_unique<scene::CarModel>(device, folder(), race.car.name, nullptr, nullptr, false, nullptr,
                                                  nullptr);
        for (int i = 0; i < 3; ++i)
            session.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
        session.placeOnGrid(0);
        cars.session = &session;
        cars.models.assign(3, nullptr);
        cars.playerModel = model.get();
    }
    std::unique_ptr<play::TrackEffects> make(const game::WeatherPreset& preset, bool withDriver, int seed = 1) {
        // With a driver, the same model stands in for all three cars; without one, the list holds
        // a single entry and no cars are passed.
        std::vector<scene::CarModel*> models(withDriver ? 3 : 1, model.get());
        return std::make_unique<play::TrackEffects>(device, folder(), "docks", *track, preset, &ground,
                                                    withDriver ? &cars : nullptr, models, seed, true);
    }
    std::string folder() const { return game.path().string(); }

    testing_support::TempDir game, dir;
    testing_support::EffectRace race;
    // Members are destroyed in reverse order, so the models declared below go before the device
    // they were built on.
    testing_support::RecordingDevice device;
    std::unique_ptr<scene::TrackModel> track;
    std::unique_ptr<scene::CarModel> model;
    physics::CollisionMesh ground = physics::flatGround(100000);
    game::RaceSession session{testing_support::makeRaceSpline(), nullptr, 1, 0};
    play::RaceCars cars;
};

play::TrackEffects::View cameraAt(const core::Vec3& eye) {
    play::TrackEffects::View view;
    view.eye = eye;
    view.fovX = 1.2f;
    view.width = 640;
    view.height = 480;
    return view;
}

TEST_F(TrackEffectsScene, CameraEffectsSkipUnknownNamesAndKeepTheLastScreenDrops) {
    write();
    testing_support::LogCapture log;
    const auto effects = make(stormPreset(), true);
    EXPECT_TRUE(log.has("weather Storm: no effect missing", 2));
    // A class no effect draws is passed over; two ground rushes take the ordinals 0 and 1.
    ASSERT_EQ(effects->cameraEffects.size(), 3u);
    EXPECT_EQ(effects->cameraEffects[0]->def.name, "rain");
    // Both rushes come from the one definition and differ only in their group, so the group has to
    // follow the order of the list: 0 for the first and 1 for the second.
    for (int i : {1, 2}) {
        const auto* rush = dynamic_cast<const scene::GroundRushEffect*>(effects->cameraEffects[i].get());
        ASSERT_NE(rush, nullptr);
        EXPECT_EQ(rush->group, i - 1);
    }
    ASSERT_TRUE(effects->screenDrops);
    // There is room for one set of screen drops, and the later name replaces the earlier.
    EXPECT_EQ(effects->screenDrops->def.name, "Drops2");

    // Without a driver there is nothing around the camera, but the track's own effects stay.
    const auto alone = make(stormPreset(), false);
    EXPECT_TRUE(alone->cameraEffects.empty());
    EXPECT_FALSE(alone->screenDrops);
    EXPECT_EQ(alone->placedCount, 2u);
    EXPECT_EQ(alone->screenDropsIntensity(0.5f, 1), 0.1f);
}

TEST_F(TrackEffectsScene, PlacedEffectsAndFlaresFollowTheirMovers) {
    write();
    const auto effects = make(stormPreset(), true);
    ASSERT_EQ(effects->placedCount, 2u);
    EXPECT_EQ(effects->placedEffects[0]->position, (core::Vec3{300, 0, -300}));
    EXPECT_EQ(effects->placedEffects[0]->amount, 1.0f);
    // Only the second placed effect rides on a mover. In a follow entry, target indexes the
    // effects built here and placement the track's own list, two lists that need not line up.
    ASSERT_EQ(effects->effectFollows.size(), 1u);
    EXPECT_EQ(effects->effectFollows[0].target, 1u);
    EXPECT_EQ(effects->effectFollows[0].placement, 1u);
    // The track's three flares come first, the cable car's glow following its mover.
    ASSERT_GE(effects->lightFlares->flares.size(), 3u);
    ASSERT_EQ(effects->flareFollows.size(), 1u);
    EXPECT_EQ(effects->flareFollows[0].placement, 2u);

    // The track moves its placements first, and the draw then copies the new positions to the
    // effects and flares. In the other order they would trail by a frame.
    track->animate(1.0f);
    effects->draw(device, cameraAt({0, 200, 0}), 1.0f / 60, 0, 0, 0);
    EXPECT_EQ(effects->placedEffects[1]->position, track->placedEffects[1].transform.translation());
    EXPECT_EQ(effects->lightFlares->flares[effects->flareFollows[0].target].position,
              track->placedFlares[2].transform.translation());
}

TEST_F(TrackEffectsScene, AnEffectWithoutParticlesIsNeitherMadeNorFollowed) {
    // With no points, hum is left out altogether. The fountain remains as the single placed
    // effect, and no follow entry may point at the missing one.
    write(0);
    const auto effects = make(stormPreset(), true);
    EXPECT_EQ(effects->placedCount, 1u);
    EXPECT_TRUE(effects->effectFollows.empty());
}

TEST_F(TrackEffectsScene, LeavesFallOnTheSamePointsOfTheRacingLineForASeed) {
    write();
    auto& fast = track->spline.lines["FAST"];
    fast.clear();
    // 32 points lie 100 units apart along x at z = 50, so each leaf's x tells which point was
    // chosen: 300 is point 3.
    for (int i = 0; i < 32; ++i)
        fast.push_back({static_cast<float>(i) * 100, 0, 50, 8, 1});
    const auto leavesAt = [&](int seed) {
        const auto effects = make(stormPreset(), true, seed);
        std::vector<float> xs;
        // The track's own effects fill the first placedCount entries, and the scattered leaves
        // come after them.
        for (std::size_t i = effects->placedCount; i < effects->placedEffects.size(); ++i) {
            EXPECT_EQ(effects->placedEffects[i]->def.name, "leaves");
            xs.push_back(effects->placedEffects[i]->position.x);
        }
        return xs;
    };
    // Seed 1 starts the generator at 104729; seed 0 counts as 1; another seed scatters elsewhere.
    const std::vector<float> expected{300, 500, 1000, 1500, 2300};
    EXPECT_EQ(leavesAt(1), expected);
    EXPECT_EQ(leavesAt(1), expected);
    EXPECT_EQ(leavesAt(0), expected);
    EXPECT_NE(leavesAt(2), expected);

    // Below the detail that shows them the leaves stay made but are not drawn, and come back at once.
    const auto effects = make(stormPreset(), true);
    // The last effect is the leaf at x = 2300, so the camera is placed at that spot, 200 units off
    // in height, to have it in view.
    const auto& leaves = dynamic_cast<const scene::LeavesEffect&>(*effects->placedEffects.back());
    const auto view = cameraAt({2300, 200, 50});
    const auto leavesDrawn = [&](bool all) {
        device.draws.clear();
        effects->allEffects = all;
        effects->draw(device, view, 1.0f / 60, 0, 0, 0);
        int n = 0;
        // The comparison adds 1 for each draw that uses the leaves' mesh, so draws of other
        // effects do not count.
        for (const auto& call : device.draws)
            n += call.mesh == leaves.batch().mesh();
        return n;
    };
    device.beginFrame({});
    EXPECT_EQ(leavesDrawn(true), 1);
    EXPECT_EQ(leavesDrawn(false), 0);
    EXPECT_EQ(leavesDrawn(true), 1);
}

TEST_F(TrackEffectsScene, WithoutAnEntryOrALeavesDefinitionNoLeavesFall) {
    write();
    for (const char* entry : {"hills = \"leaves\"\n", "docks = \"fountain\"\n", "docks = \"gone\"\n"}) {
        // The entries name another track, a definition that is not of the leaves class, and one
        // that does not exist. Each leaves just the two effects placed by the track. The file is
        // rewritten before make(), which reads it.
        dir.write("program/config/scattered-effects.toml", entry);
        EXPECT_EQ(make(stormPreset(), true)->placedEffects.size(), 2u) << entry;
    }
}

TEST_F(TrackEffectsScene, TunnelsStopTheRainAndTheDropsEvenBehindASprayingCar) {
    write();
    const auto effects = make(stormPreset(), true);
    EXPECT_FLOAT_EQ(effects->screenDropsIntensity(0.5f, 1), 0.1f);
    auto& player = session.cars[0];
    player.slipstreamCar = 2;
    effects->carVisuals->sparks[2].dirtLevel = {1, 1, 1, 1};
    struct Case {
        float gap, wetness, expected;
    };
    // The spray adds 0.8 x (1 - gap) x wetness to the base of 0.1. For a gap and wetness of 0.5
    // that is 0.8 x 0.5 x 0.5 = 0.2, and at a gap of 1 nothing is added.
    for (const Case& c : {Case{0, 1, 0.1f + 0.8f}, Case{0.5f, 0.5f, 0.1f + 0.2f}, Case{1, 1, 0.1f}})
        EXPECT_FLOAT_EQ((player.slipstreamGap = c.gap, effects->screenDropsIntensity(0.5f, c.wetness)), c.expected)
            << c.gap << " " << c.wetness;
    // Closes the gap again, because the loop ended at 1, where the spray has no share and the last
    // check could not exceed 0.1.
    player.slipstreamGap = 0;

    device.beginFrame({});
    auto view = cameraAt({0, 200, 0});
    view.inTunnel = true;
    // The tunnel must win over both sources at once: rain at 0.5 and a dirty car right ahead.
    effects->draw(device, view, 0, 0, 0.5f, 1);
    EXPECT_EQ(effects->cameraEffects[0]->amount, 0.0f);
    EXPECT_EQ(effects->screenDrops->intensity, 0.0f);
    view.inTunnel = false;
    effects->draw(device, view, 0, 0, 0.5f, 1);
    EXPECT_EQ(effects->cameraEffects[0]->amount, 0.5f);
    EXPECT_FLOAT_EQ(effects->screenDrops->intensity, effects->screenDropsIntensity(0.5f, 1));
    EXPECT_GT(effects->screenDrops->intensity, 0.1f);
}

TEST_F(TrackEffectsScene, AFrameDrawsTheCarsGroundCameraPlacedCarParticlesSunFlaresAndDrops) {
    write();
    auto preset = stormPreset();
    preset.cameraEffects = {"rain", "drops"};
    preset.wet = false;
    const auto effects = make(preset, true);
    ASSERT_TRUE(track->sun);
    session.cars[1].effects.impact = 1;  // body sparks on car 1
    device.beginFrame({});
    // Under the street lamps, which shine down.
    const auto view = cameraAt({0, -200, 5});
    // Particles need time to appear, so twenty frames run first. Their draws are then dropped, and
    // only the next frame is examined.
    for (int frame = 0; frame < 20; ++frame)
        effects->draw(device, view, 1.0f / 60, static_cast<float>(frame) / 60, 1, 1);
    device.draws.clear();
    effects->draw(device, view, 1.0f / 60, 20.0f / 60, 1, 1);

    // Each draw's stage, by the mesh it draws; the screen drops' mesh is their own, so the draws
    // of no known mesh must all come last.
    enum Stage { Ground, Camera, Placed, CarParticles, Sun, Flares, Drops };
    std::map<unsigned, Stage> stages;
    for (const auto& decal : effects->carVisuals->decals)
        stages[decal->mesh] = Ground;
    // A shadow entry may be null, so it is tested before its mesh is read.
    for (const auto& shadow : effects->carVisuals->shadows)
        if (shadow)
            stages[shadow->mesh] = Ground;
    stages[dynamic_cast<const scene::RainEffect&>(*effects->cameraEffects[0]).batch().mesh()] = Camera;
    // The index tells the class: smoke below placedCount, leaves from there on. A wrong guess
    // throws, since these casts are to references.
    for (std::size_t i = 0; i < effects->placedEffects.size(); ++i)
        stages[i < effects->placedCount
                   ? dynamic_cast<const scene::SmokeEffect&>(*effects->placedEffects[i]).batch().mesh()
                   : dynamic_cast<const scene::LeavesEffect&>(*effects->placedEffects[i]).batch().mesh()] = Placed;
    stages[dynamic_cast<const scene::SparksEffect&>(*effects->carVisuals->sparks[1].chassisSparks).batch().mesh()] =
        CarParticles;
    stages[track->sun->flareMesh] = Sun;
    for (const auto& batch : effects->lightFlares->batches)
        stages[batch.meshes[0]] = Flares;
    std::vector<Stage> order;
    for (const auto& call : device.draws) {
        const auto found = stages.find(call.mesh);
        const Stage stage = found == stages.end() ? Drops : found->second;
        // Runs of the same stage shrink to one entry. A stage that came back later would appear
        // twice and fail the comparison, so this proves that the stages do not interleave.
        if (order.empty() || order.back() != stage)
            order.push_back(stage);
    }
    EXPECT_EQ(order, (std::vector<Stage>{Ground, Camera, Placed, CarParticles, Sun, Flares, Drops}));
}

}  // namespace
