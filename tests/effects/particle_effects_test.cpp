/*
 * Checks the rules that the particle effects follow: how many particles they keep, when these are
 * born or placed again, and when a draw is skipped. An effect is built from a definition and a
 * context of device, materials and world lookups, is switched on with an amount, and is advanced
 * and drawn by the same draw() call with a frame's time step and eye. The tests therefore change
 * the frame between draws and read the effect's particles, its quad batch and the recorded calls.
 * Wind, the batch itself and the picture grid are tested on their own.
 */
#include "effects/effect_materials.h"
#include "effects/particle_effect.h"
#include "effects/smoke_sparks.h"
#include "effects/weather_particles.h"

#include "tests/support/effect_game.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The name "probe" turns up again in the logged message that the factory test looks for, and the
// material "fx" is the one that the fixture writes.
assets::EffectDef definition(const std::string& className, std::int32_t points) {
    assets::EffectDef def;
    def.name = "probe";
    def.className = className;
    def.material = "fx";
    def.numPoints = points;
    return def;
}

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::EffectGame game;
        assets::PmdMaterial fx;
        fx.program = "Vert-Col Alpha Blend";
        fx.properties = {{"Texture", "fx"}};
        game.materials = {{"fx", fx}};
        game.textures = {{"fx", testing_support::solidTexture(4, 4, {255, 0, 0, 255})},
                         {"rainsmear", testing_support::solidTexture(4, 4, {0, 0, 255, 255})}};
        // The game files are written first, because the materials are loaded from that directory;
        // the context then takes a plain pointer to them.
        materials = std::make_unique<scene::EffectMaterials>(device, testing_support::writeEffectGame(dir, game).string());
        context.device = &device;
        context.materials = materials.get();
        frame.dt = 1.0f / 60;
        device.beginFrame({});
    }

    // Flat ground at height 0 everywhere, counting the looks.
    void flatGround() {
        context.groundHeight = [this](float, float, float, float& height) {
            ++groundLooks;
            height = 0;
            return true;
        };
    }

    testing_support::TempDir dir;
    testing_support::RecordingDevice device;
    std::unique_ptr<scene::EffectMaterials> materials;
    scene::EffectContext context;
    scene::EffectFrame frame;
    int groundLooks = 0;
};

TEST_F(Particles, AmountIsRaisedToTheMinimumOnlyAboveTheTrigger) {
    struct Case {
        float minimum, given, stored;
    };
    // The trigger is 0.6. An amount of 0.7 passes it and is raised to the minimum of 0.8, 0.5
    // stays as given, 0.9 is above the minimum already, and a minimum of 0 changes nothing.
    for (const Case c : {Case{0.8f, 0.7f, 0.8f}, Case{0.8f, 0.5f, 0.5f}, Case{0.8f, 0.9f, 0.9f}, Case{0.0f, 0.7f, 0.7f}}) {
        assets::EffectDef def = definition("RAIN", 4);
        def.triggerLevel = 0.6f;
        def.minAmount = c.minimum;
        scene::RainEffect rain(def, context);
        rain.setAmount(c.given);
        EXPECT_EQ(rain.amount, c.stored) << c.minimum << " " << c.given;
    }
}

// Several class words can share one type, as WHEELSPIN does with smoke. The result is null both
// for a class that the context does not allow and for an unknown one, so callers have to check it;
// the unknown one is also logged.
TEST_F(Particles, FactoryMakesTheClassTheWordNames) {
    testing_support::LogCapture log;
    EXPECT_NE(dynamic_cast<scene::SmokeEffect*>(scene::createEffect(definition("WHEELSPIN", 4), context).get()), nullptr);
    EXPECT_NE(dynamic_cast<scene::ScreenDrops*>(scene::createEffect(definition("SMEAR", 4), context).get()), nullptr);
    EXPECT_EQ(scene::createEffect(definition("GROUNDRUSH", 4), context), nullptr);
    context.allowGroundRush = true;
    EXPECT_NE(dynamic_cast<scene::GroundRushEffect*>(scene::createEffect(definition("GROUNDRUSH", 4), context).get()),
              nullptr);
    EXPECT_EQ(scene::createEffect(definition("SNOW", 4), context), nullptr);
    EXPECT_TRUE(log.has("effect probe: class SNOW not ported yet", 1));
}

TEST(Wind, CarsPushTheAirOutwardNearThemOnTopOfTheBreeze) {
    scene::EffectFrame frame;
    frame.time = 0.5f;
    // One car at the origin, moving at 10 along x, with the point 100 to its side in +x. The push
    // of 1500 therefore points along +x and adds to the breeze.
    frame.cars = {{{0, 0, 0}, {10, 0, 0}}};
    const core::Vec3 near = scene::windAt({100, 0, 0}, {}, frame);
    // The breeze is 50 strong and varies with place and time: x x 0.002 + time gives 0.2 + 0.5
    // here and 2.4 + 0.5 at x = 1200, where the car's push no longer reaches.
    EXPECT_FLOAT_EQ(near.x, 1500 + 50 * std::cos(0.2f + 0.5f));
    EXPECT_FLOAT_EQ(near.y, 0);
    EXPECT_FLOAT_EQ(near.z, 50 * std::sin(0.75f));
    const core::Vec3 far = scene::windAt({1200, 0, 0}, {}, frame);
    EXPECT_FLOAT_EQ(far.x, 50 * std::cos(2.4f + 0.5f));
    frame.cars[0].velocity = {20000, 0, 0};  // a flung car stirs nothing
    EXPECT_FLOAT_EQ(scene::windAt({100, 0, 0}, {}, frame).x, 50 * std::cos(0.2f + 0.5f));
}

TEST(QuadBatch, DrawsOnceAndSendsOnlyChangedQuads) {
    testing_support::RecordingDevice device;
    device.beginFrame({});
    {
        scene::QuadBatch batch(device);
        batch.begin();
        // Called on an empty batch on purpose: there is no last quad to change, and the draw after
        // it must create neither a call nor a mesh.
        batch.setLastUvs(1, 1, 1, 1, 1, 1, 1, 1);
        batch.draw(device, {});
        EXPECT_TRUE(device.draws.empty());
        EXPECT_TRUE(device.meshes.empty());

        batch.add({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 3, 4}, 0, 0, 1, 1);
        batch.add({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 3, 4}, 0, 0, 1, 1);
        gfx::DrawCall call;
        call.tint = {3, 3, 3, 3};
        batch.draw(device, call);
        // A second draw without begin() repeats the same two quads, 12 indices each time, rather
        // than adding to them.
        batch.draw(device, call);
        ASSERT_EQ(device.draws.size(), 2u);
        EXPECT_EQ(device.draws[0].mesh, batch.mesh());
        EXPECT_EQ(device.draws[0].indexCount, 12u);
        EXPECT_EQ(device.draws[0].tint, call.tint);
        const auto& mesh = device.meshes.at(batch.mesh());
        // Each quad is two triangles that share the edge between its corners 1 and 2; the second
        // quad repeats the pattern with 4 added.
        EXPECT_EQ(mesh.indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
        // Corner 0 takes the low u with the high v, and corner 3 the opposite pair.
        EXPECT_EQ(mesh.vertices[0].uv, (std::array<float, 2>{0, 1}));
        EXPECT_EQ(mesh.vertices[3].uv, (std::array<float, 2>{1, 0}));
        EXPECT_EQ(mesh.vertices[0].normal, (std::array<float, 3>{0, 1, 0}));

        batch.begin();
        // 20000 quads would need 80000 vertices. The batch takes 16384 and drops the rest, because
        // a further quad would not fit 16-bit indices.
        for (int i = 0; i < 20000; ++i)
            batch.add({}, {}, {}, {}, {}, 0, 0, 1, 1);
        EXPECT_EQ(batch.vertices().size(), 65536u);  // the last index is 65535
    }
    // Leaving the block destroyed the batch, and its mesh must have gone from the device with it.
    EXPECT_EQ(device.meshes.size(), 0u);
}

TEST(PictureGrid, FourToARowAndAsManyRowsAsNeeded) {
    struct Case {
        int pictures, picture;
        scene::PictureRect rect;
    };
    // A single picture fills the whole texture. Beyond that there are four columns: picture 5 of 8
    // is in column 1 of row 1, so u runs from 0.25 to 0.5 and v from 0.5 to 1. Five pictures
    // already need two rows, which halves the height of the first row too.
    const Case cases[] = {
        {1, 0, {0, 0, 1, 1}},       {4, 3, {0.75f, 0, 1, 1}},         {8, 5, {0.25f, 0.5f, 0.5f, 1}},
        {5, 4, {0, 0.5f, 0.25f, 1}}, {5, 1, {0.25f, 0, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        const scene::PictureRect r = scene::pictureOf(c.picture, c.pictures);
        EXPECT_FLOAT_EQ(r.uLow, c.rect.uLow) << c.pictures << ":" << c.picture;
        EXPECT_FLOAT_EQ(r.vLow, c.rect.vLow) << c.pictures << ":" << c.picture;
        EXPECT_FLOAT_EQ(r.uHigh, c.rect.uHigh) << c.pictures << ":" << c.picture;
        EXPECT_FLOAT_EQ(r.vHigh, c.rect.vHigh) << c.pictures << ":" << c.picture;
    }
}

TEST_F(Particles, RainDrawsItsShareOfStreaks) {
    scene::RainEffect rain(definition("RAIN", 400), context);
    // The amount is a share of the 400 points and is capped at 1, so 1.5 gives 400. At 0.001 the
    // share is 0.4 of a streak, which gives none and no draw call; that is why only two draws are
    // counted below.
    for (const auto& [amount, streaks] : {std::pair{0.5f, 200u}, {1.5f, 400u}, {0.001f, 0u}}) {
        rain.setAmount(amount);
        rain.draw(device, frame);
        EXPECT_EQ(rain.batch().quads(), streaks) << amount;
    }
    EXPECT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].albedo, materials->get("fx").albedo);
}

TEST_F(Particles, SplashesArePlacedAnewAfterTheCameraJumps) {
    flatGround();
    assets::EffectDef def = definition("SPLASH", 10);
    def.numTextures = 4;
    scene::RainSplashes splashes(def, context);
    splashes.setAmount(1);
    splashes.draw(device, frame);
    const int first = groundLooks;
    EXPECT_GE(first, 10);  // the first draw places every splash
    groundLooks = 0;
    // A step of 10 keeps splashes where they are, so fewer than ten looks are made. The later jump
    // of 1500 leaves them all behind, and each is placed again with exactly one look.
    frame.eye = {10, 0, 0};
    splashes.draw(device, frame);
    EXPECT_LT(groundLooks, 10);
    groundLooks = 0;
    frame.eye = {1510, 0, 0};
    splashes.draw(device, frame);
    EXPECT_EQ(groundLooks, 10);
    for (const auto& splash : splashes.splashes) {
        EXPECT_TRUE(splash.onGround);
        // Splashes sit 2 below the reported ground height of 0.
        EXPECT_EQ(splash.y, -2);
    }
}

TEST_F(Particles, SplashesWithoutGroundAreNotDrawn) {
    // The context has no ground lookup here, so no splash finds a place and nothing may be drawn.
    scene::RainSplashes splashes(definition("SPLASH", 10), context);
    splashes.setAmount(1);
    splashes.draw(device, frame);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(Particles, ScreenDropsRebornOnlyWithinTheIntensityShare) {
    assets::EffectDef def = definition("SMEAR", 40);
    scene::ScreenDrops drops(def, context);
    // Half of 40 drops may be reborn. All are past age 1 and due, but only the first 20 start
    // again; the others keep their age and stay out.
    drops.intensity = 0.5f;
    for (auto& drop : drops.drops)
        drop.age = 1.5f;
    frame.screenSize = {640, 480};
    drops.draw(device, frame);
    for (std::size_t i = 0; i < drops.drops.size(); ++i)
        EXPECT_EQ(drops.drops[i].age < 1, i < 20) << i;
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_TRUE(device.draws[0].screenSpace);
    EXPECT_EQ(device.draws[0].blend, gfx::Blend);
    EXPECT_EQ(device.draws[0].shading, gfx::VertexColour);
    EXPECT_EQ(device.draws[0].albedoSampler.addressU, gfx::Clamp);

    frame.screenSize = {0, 480};  // no screen: no movement, no draw
    const auto before = drops.drops[0].position;
    drops.draw(device, frame);
    EXPECT_EQ(drops.drops[0].position, before);
    EXPECT_EQ(device.draws.size(), 1u);
}

TEST_F(Particles, ScreenDropGeneratorStartsFromTheGivenSeed) {
    scene::ScreenDrops drops(definition("SMEAR", 0), context);
    // One step of the standard minimal generator from seed 1 gives 48271; subtracting its smallest
    // value, 1, and dividing by the range gives the expected number. With no drops to place, this
    // is the first number taken from it.
    EXPECT_FLOAT_EQ(drops.random01(), (48271.0f - 1) / 2147483648.0f);
}

TEST_F(Particles, LeavesStepAtMostSixTimesAFrame) {
    flatGround();
    assets::EffectDef def = definition("LEAVES", 1);
    def.emitInterval = 2;  // every step places the leaf anew
    scene::LeavesEffect leaves(def, context);
    leaves.placeAll();
    ASSERT_TRUE(leaves.pieces[0].placed);
    // Pieces are placed 2 above the ground, which is at height 0.
    EXPECT_EQ(leaves.pieces[0].position.y, 2);
    groundLooks = 0;
    // 0.2 s holds twelve steps of 1/60 s, but only six are made, one ground look each. The backlog
    // ends at a single step, so the rest of the time is dropped and does not pile up into later
    // frames.
    frame.dt = 0.2f;
    leaves.draw(device, frame);
    EXPECT_EQ(groundLooks, 6);
    EXPECT_FLOAT_EQ(leaves.backlog, 1.0f / 60);
    EXPECT_EQ(leaves.batch().quads(), 1u);

    frame.eye = {2500, 0, 0};  // beyond LOD_OFF_MUL 1 x 6,000,000
    // 2500 squared is 6,250,000, just past the limit. The effect then skips its steps as well as
    // its quads, so no ground look is made.
    leaves.def.lodOffMul = 1;
    groundLooks = 0;
    leaves.draw(device, frame);
    EXPECT_EQ(groundLooks, 0);
    EXPECT_EQ(leaves.batch().quads(), 0u);
}

TEST_F(Particles, SmokeEmitsAtMostTwelvePuffsAFrameAndLivesItsLifetime) {
    assets::EffectDef def = definition("SMOKE", 50);
    def.emitInterval = 0.05f;
    scene::SmokeEffect smoke(def, context);
    // Without a lifetime in the definition, a puff lives as long as it takes to emit them all: 50
    // points x 0.05 s = 2.5 s. A given lifetime replaces that.
    EXPECT_FLOAT_EQ(smoke.life(), 2.5f);
    def.lifetime = 2;
    EXPECT_FLOAT_EQ(scene::SmokeEffect(def, context).life(), 2);

    smoke.setAmount(1);
    // Two seconds at one puff every 0.05 s make 40 puffs due, and the cap lets 12 out.
    frame.dt = 2;
    smoke.draw(device, frame);
    int alive = 0;
    for (const auto& p : smoke.particles)
        alive += p.age >= 0;
    EXPECT_EQ(alive, 12);
    EXPECT_EQ(smoke.batch().quads(), 12u);

    smoke.setAmount(0);  // below the trigger: no more puffs, the timer holds
    const float timer = smoke.timer;
    frame.dt = 0.1f;
    smoke.draw(device, frame);
    EXPECT_EQ(smoke.timer, timer);
}

TEST_F(Particles, SparksBurstForTheirAgeRangeOfClockTime) {
    assets::EffectDef def = definition("SPARKS", 8);
    def.ageRange = 0.001f;  // 0.5 clock seconds
    scene::SparksEffect sparks(def, context);
    frame.dt = 0.1f;
    sparks.setAmount(0.5f);  // at or below the trigger level: nothing
    sparks.draw(device, frame);
    EXPECT_TRUE(device.draws.empty());

    sparks.setAmount(1);
    int frames = 0;
    // The loop is bounded at 30 so that a burst that does not end fails the count instead of
    // hanging the test.
    for (int i = 0; i < 30; ++i) {
        sparks.draw(device, frame);
        if (!sparks.active)
            break;
        ++frames;
    }
    // The clock moves by at most 0.04 s a frame although dt is 0.1. Frames at 0, 0.04 and so on up
    // to 0.48 make 13; the next would be at 0.52, past the 0.5 s, so the effect turns itself off
    // and resets its amount.
    EXPECT_EQ(frames, 13);  // the first frame at clock 0, then 0.04 s a frame up to 0.48
    EXPECT_EQ(device.draws.size(), 13u);
    EXPECT_EQ(sparks.amount, 0);
}

TEST_F(Particles, SparksFadeFromTheStartColourToTheEnd) {
    assets::EffectDef def = definition("SPARKS", 1);
    def.ageRange = 1;
    def.emitSpeed = 1;
    scene::SparksEffect sparks(def, context);
    sparks.setColours({255, 0, 0, 255}, {255, 255, 0, 255});
    sparks.setAmount(1);
    sparks.draw(device, frame);
    EXPECT_EQ(sparks.batch().vertices()[0].colour, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // A spark's period depends on its own first value, so it is read back to find the middle of
    // the fade.
    const float period = sparks.sparks[0][0] + 1;
    frame.dt = 0.04f;
    // Steps of 0.04 stop the clock within 0.02 of half the period. Red is 255 at both ends, so
    // only green moves, from 0 towards 255, and should be near 128; the tolerance covers the
    // leftover step.
    while (sparks.clock < 0.5f * period - 0.02f)
        sparks.draw(device, frame);
    EXPECT_NEAR(sparks.batch().vertices()[0].colour[1], 128, 8);
}

TEST_F(Particles, GroundRushShowsOnlyCardsOfItsGroupByAWall) {
    context.allowGroundRush = true;
    context.groundSurface = [](float, float, float, float& height, int& surface) {
        height = 5;
        surface = 1;  // group 1
        return true;
    };
    // Each probe hits a wall at its midpoint, so finding a wall is not what decides whether a card
    // shows; only the surface's group is.
    context.wallHit = [](const core::Vec3& from, const core::Vec3& to, core::Vec3& point) {
        point = (from + to) / 2;
        return true;
    };
    assets::EffectDef def = definition("GROUNDRUSH", 800);
    def.randomDrift = 100;
    def.bounciness = 20;
    scene::GroundRushEffect rush(def, context);
    // The number of cards is held between 0 and 500, so 800 points give 500 and a negative count
    // gives none instead of a huge allocation.
    EXPECT_EQ(rush.cards.size(), 500u);
    EXPECT_EQ(scene::GroundRushEffect(definition("GROUNDRUSH", -3), context).cards.size(), 0u);

    for (int group : {1, 2}) {
        rush.group = group;
        frame.eye = {0, 0, 0};
        rush.draw(device, frame);  // the first draw scatters: nothing shows
        EXPECT_EQ(rush.batch().quads(), 0u);
        frame.eye = {0, 0, 500};  // every card is left behind and placed ahead by a wall
        rush.draw(device, frame);
        // One comparison covers both rounds: with group 1, which the ground reports, cards must
        // show, and with group 2 none may.
        EXPECT_EQ(rush.batch().quads() > 0, group == 1);
        if (group == 1) {
            // Cards are set 12 below the ground height of 5.
            EXPECT_FLOAT_EQ(rush.cards[0].position.y, 5 - 12);
        }
    }
}

}  // namespace
