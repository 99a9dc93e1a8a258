/*
 * Drives the car sound state by hand, one update at a time, and checks the levels, pitches and
 * event flags it leaves in public fields. A test sets up a vehicle and an engine sound, changes
 * gear, load, spool or nitro between updates, and reads the fields before the next update replaces
 * them. Gear changes, blow-offs and nitro depend on what earlier updates saw, so the order and
 * length of the steps matter. Some sounds are heard from the player's car alone, which is why
 * several tests run a second, computer-driven one.
 */
#include "session/car_sounds.h"

#include "tests/support/car_dynamics_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kCarSoundFrame = 1.0f / 60;
// 2 * pi / 60, from revolutions per minute to radians per second.
constexpr float kCarSoundRadPerRpm = 0.10471976f;

// A turbo car whose spool is its rpm / 10000 from 1000 rpm on.
physics::Vehicle makeCarSoundsVehicle() {
    physics::VehicleUpgrades upgrades;
    upgrades.boost = 1.5f;
    physics::Vehicle car(testing_support::roadCarDynamics(), upgrades, physics::VehicleShapes{});
    car.engine.powerRangeMin = 0;
    car.engine.powerRangeMax = 10000;
    return car;
}

// The vehicle keeps its engine speed in radians per second: a spool of 0.5 means 5000 rpm, or
// about 523.6.
void setSpool(physics::Vehicle& car, float spool) { car.state.engineSpeed = spool * 10000 * kCarSoundRadPerRpm; }

game::EngineSound makeCarSoundsEngine(const physics::Vehicle& car, float load) {
    game::EngineSound engine(assets::EngineSoundTables{}, car, true, 1);
    engine.volumeScale = 1;
    engine.load = load;
    // Different gains tell on-load levels from off-load ones: the transmission test expects 0.08
    // against 0.04.
    engine.onGain = 1;
    engine.offGain = 0.5f;
    return engine;
}

game::CarSounds::Parts turboParts(int stage) {
    game::CarSounds::Parts parts;
    parts.turbo = true;
    parts.turboStage = stage;
    return parts;
}

TEST(CarSounds, FirstUpdateReportsNoGearChangeAndLaterShiftsDo) {
    physics::Vehicle car = makeCarSoundsVehicle();
    car.gearbox.gear = 4;
    game::EngineSound engine = makeCarSoundsEngine(car, 1);
    game::CarSounds sounds(car, true, {}, 0, 7);
    // The first update has no earlier gear to compare with, so a car already in fourth must not
    // count as having shifted.
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_FALSE(sounds.gearUp || sounds.gearDown);
    car.gearbox.gear = 5;
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_TRUE(sounds.gearUp);
    // The flag lasts for one update: with the gear still at 5 it must clear.
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_FALSE(sounds.gearUp);
    car.gearbox.gear = 3;
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_TRUE(sounds.gearDown);

    game::CarSounds other(car, false, {}, 0, 7);
    other.update(car, engine, kCarSoundFrame);
    // Going from 3 to 4 would count as a shift up on the player's car.
    car.gearbox.gear = 4;
    other.update(car, engine, kCarSoundFrame);
    EXPECT_FALSE(other.gearUp) << "only the player's car sounds its gear changes";
}

TEST(CarSounds, LiftingOffBlowsOffByTheSpoolAndRearmsAboveLoadOneFifth) {
    // At stage 3 a high spool gives the stage itself as the kind, a middling one gives -1, and a
    // low one gives 0, which means no blow-off.
    const struct {
        float spool;
        int kind;
    } cases[] = {{0.9f, 3}, {0.7f, -1}, {0.4f, 0}};
    for (const auto& c : cases) {
        physics::Vehicle car = makeCarSoundsVehicle();
        game::EngineSound engine = makeCarSoundsEngine(car, 0);
        // A new object starts armed, so a load of 0 on its first update already counts as lifting
        // off. Reusing one object would leave the later spools without a blow-off.
        game::CarSounds sounds(car, true, turboParts(3), 0, 5);
        setSpool(car, c.spool);
        sounds.update(car, engine, kCarSoundFrame);
        EXPECT_EQ(sounds.blowOffKind, c.kind) << "spool " << c.spool;
        if (c.kind != 0) {
            EXPECT_FLOAT_EQ(sounds.blowOffLevel, 0.64f);
            EXPECT_GE(sounds.blowOffPitch, 47000);
            EXPECT_LE(sounds.blowOffPitch, 49000);
        }
    }

    physics::Vehicle car = makeCarSoundsVehicle();
    game::EngineSound engine = makeCarSoundsEngine(car, 0);
    game::CarSounds sounds(car, false, turboParts(9), 0, 5);
    setSpool(car, 0.95f);
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_EQ(sounds.blowOffKind, 4) << "the stage is clamped to 4; computer cars blow off too";
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_EQ(sounds.blowOffKind, 0) << "one blow-off until the load rises again";
    engine.load = 0.2f;
    sounds.update(car, engine, kCarSoundFrame);
    engine.load = 0;
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_EQ(sounds.blowOffKind, 0) << "a load of exactly 0.2 does not rearm";
    // One update just above the limit is enough to rearm.
    engine.load = 0.25f;
    sounds.update(car, engine, kCarSoundFrame);
    engine.load = 0;
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_EQ(sounds.blowOffKind, 4);
}

TEST(CarSounds, TurboPitchFollowsTheSpoolAndOnlyThePlayerHearsTheWhine) {
    physics::Vehicle car = makeCarSoundsVehicle();
    game::EngineSound engine = makeCarSoundsEngine(car, 1);
    game::CarSounds player(car, true, turboParts(1), 0, 1);
    game::CarSounds other(car, false, turboParts(1), 0, 1);
    const struct {
        float spool;
        int pitch;
    } cases[] = {{0.5f, 49500}, {1.0f, 110000}};
    for (const auto& c : cases) {
        setSpool(car, c.spool);
        player.update(car, engine, kCarSoundFrame);
        other.update(car, engine, kCarSoundFrame);
        EXPECT_EQ(player.turboPitch, c.pitch);
        // The pitch is worked out for the computer's car too; its level of 0 is what silences it.
        EXPECT_EQ(other.turboPitch, c.pitch);
        EXPECT_FLOAT_EQ(player.turboLevel, 0.05f);
        EXPECT_EQ(other.turboLevel, 0.0f);
    }
}

TEST(CarSounds, TransmissionWhineOfThePlayersCarOnly) {
    physics::Vehicle car = makeCarSoundsVehicle();
    // Only wheels 2 and 3 are given a speed, and that is enough to drive the whine.
    car.wheels[2].speed = car.wheels[3].speed = 100;
    game::EngineSound engine = makeCarSoundsEngine(car, 1);
    game::CarSounds player(car, true, {}, 0, 1);
    player.update(car, engine, kCarSoundFrame);
    EXPECT_EQ(player.transmissionPitch, 73000);
    EXPECT_NEAR(player.transmissionOn, 0.08f, 1e-6f);
    EXPECT_NEAR(player.transmissionOff, 0.04f, 1e-6f);

    car.gearbox.gear = 0;
    car.wheels[2].speed = car.wheels[3].speed = -100;
    // The fourth argument is 1 here and 0 for the player above, so this level is not simply twice
    // the 0.08: it is 5 * 0.5 / 10, or 0.25.
    game::CarSounds reversing(car, true, {}, 1, 1);
    reversing.update(car, engine, kCarSoundFrame);
    EXPECT_NEAR(reversing.transmissionOn, 5 * 0.5f / 10, 1e-6f) << "reverse whines twice as loud";

    game::CarSounds other(car, false, {}, 0, 1);
    // The wheels still turn at -100, so the silence and the pitch of 48000 come from the car not
    // being the player's.
    other.update(car, engine, kCarSoundFrame);
    EXPECT_EQ(other.transmissionOn, 0.0f);
    EXPECT_EQ(other.transmissionPitch, 48000);
}

TEST(CarSounds, NitroHeldUnderItsStartTimeNeverLoops) {
    physics::Vehicle car = makeCarSoundsVehicle();
    game::EngineSound engine = makeCarSoundsEngine(car, 1);
    game::CarSounds::Parts parts;
    parts.nitro = true;
    game::CarSounds sounds(car, true, parts, 0, 1);
    car.nitroActive = true;
    // Steps of 0.1 s and 0.05 s make a hold of 0.15 s, which raises the start flag once but does
    // not reach the loop.
    sounds.update(car, engine, 0.1f);
    EXPECT_TRUE(sounds.nitroStart);
    sounds.update(car, engine, 0.05f);
    EXPECT_FALSE(sounds.nitroStart);
    EXPECT_FALSE(sounds.nitroLoop);
    car.nitroActive = false;
    sounds.update(car, engine, 0.05f);
    EXPECT_TRUE(sounds.nitroStop);
    EXPECT_FALSE(sounds.nitroLoop);

    // The hold time starts again with this press. Had the earlier 0.15 s been carried over, the
    // second step would stand at 0.35 s, past the 0.3 s at which the loop is expected below.
    car.nitroActive = true;
    sounds.update(car, engine, 0.1f);
    sounds.update(car, engine, 0.1f);
    EXPECT_FALSE(sounds.nitroLoop);
    sounds.update(car, engine, 0.1f);
    EXPECT_TRUE(sounds.nitroLoop);
    EXPECT_FLOAT_EQ(sounds.nitroLevel, 1.0f);
}

TEST(CarSounds, SeedZeroActsAsSeedOne) {
    physics::Vehicle car = makeCarSoundsVehicle();
    game::CarSounds zero(car, true, {}, 0, 0);
    game::CarSounds one(car, true, {}, 0, 1);
    // 2^31 - 1 is the generator's modulus, so this seed reduces to 0 and is replaced by 1 like
    // seed 0.
    game::CarSounds wrapped(car, true, {}, 0, 2147483647u);
    // The three generators advance in step, so each round compares the same draw of each sequence.
    for (int i = 0; i < 3; ++i) {
        const float a = one.random01();
        EXPECT_EQ(zero.random01(), a);
        EXPECT_EQ(wrapped.random01(), a);
    }
    // The first state from seed 1 is 48271, and 1 is taken off before dividing by 2^31.
    EXPECT_FLOAT_EQ(game::CarSounds(car, true, {}, 0, 1).random01(), 48270.0f / 2147483648.0f);
}

TEST(CarSounds, RoadLevelBySpeedAndSurface) {
    physics::Vehicle car = makeCarSoundsVehicle();
    // Momentum over mass is the velocity, here 18.5 along z.
    car.state.momentum = {0, 0, 18.5f * car.mass};
    game::EngineSound engine = makeCarSoundsEngine(car, 1);
    game::CarSounds sounds(car, false, {}, 0, 1);
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_NEAR(sounds.roadLevel, 0.6f, 1e-5f);
    EXPECT_FALSE(sounds.looseSurface);
    // One touching wheel on surface 2 makes the surface loose, and at an unchanged speed the level
    // rises from 0.6 to 1.
    car.wheels[1].touching = true;
    car.wheels[1].surface = 2;
    sounds.update(car, engine, kCarSoundFrame);
    EXPECT_TRUE(sounds.looseSurface);
    EXPECT_NEAR(sounds.roadLevel, 1.0f, 1e-5f);
}

TEST(CarSounds, PerformanceExhaustSplutters) {
    physics::Vehicle car = makeCarSoundsVehicle();
    setSpool(car, 0.5f);  // 5000 rpm
    game::EngineSound engine = makeCarSoundsEngine(car, 1);
    game::CarSounds::Parts parts;
    parts.exhaust = true;
    game::CarSounds sounds(car, true, parts, 0, 3);
    int splutters = 0;
    for (int i = 0; i < 200; ++i) {
        // Each round is one press and one lift. The load is set by hand along with the throttle,
        // so both show the change in the same update.
        car.throttle = 1;
        engine.load = 1;
        sounds.update(car, engine, kCarSoundFrame);
        EXPECT_EQ(sounds.splutter, 0);
        car.throttle = 0;
        engine.load = 0;
        sounds.update(car, engine, kCarSoundFrame);
        EXPECT_GE(sounds.splutter, 0);
        EXPECT_LE(sounds.splutter, 2);
        splutters += sounds.splutter != 0;
    }
    // One in five of 200 lifts is about 40, well inside the bounds of 10 and 80. The fixed seed 3
    // makes the count the same on each run.
    EXPECT_GT(splutters, 10) << "about one lift in five splutters";
    EXPECT_LT(splutters, 80);
}

}  // namespace
