/*
 * Settles a simulated car on flat ground for one second, then checks figures the race code derives
 * from it: smoke, skid and knocks, the drag of soft ground, and tyre and brake wear. The effects,
 * drag and wear objects keep state between calls, so the number of updates matters. The wear test
 * writes wheel figures into the effects by hand, and the wear step then changes the grip values
 * held in the car.
 */
#include "race/car_effects.h"
#include "race/collision_mesh.h"

#include "tests/support/car_dynamics_text.h"
#include "tests/support/track_collision.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr float kEffectsStep = 1.0f / 60;

std::unique_ptr<physics::Vehicle> settledCar(const physics::CollisionMesh& ground) {
    auto car = std::make_unique<physics::Vehicle>(
        testing_support::roadCarDynamics(), physics::VehicleUpgrades{},
        physics::VehicleShapes{testing_support::roadCarHull(), testing_support::roadCarHull()});
    car->place({0, 0, 0}, 0);
    for (int i = 0; i < 60; ++i)
        car->step(kEffectsStep, {}, &ground, {car.get()});
    return car;
}

TEST(CarEffects, ACarAtRestMakesNoSmokeOrSkid) {
    const auto ground = physics::flatGround(20000);
    auto car = settledCar(ground);
    game::CarEffects effects;
    // With random at 7 the offset must be non-zero and within 4000 either way, which puts
    // rollPitch at rest between 26000 and 34000, give or take 10.
    effects.random = 7;
    for (int i = 0; i < 10; ++i) {
        car->step(kEffectsStep, {}, &ground, {car.get()});
        effects.update(*car, kEffectsStep, true);
    }
    for (const auto& wheel : effects.wheels) {
        EXPECT_TRUE(wheel.onGround);
        EXPECT_EQ(wheel.smoke, 0.0f);
        EXPECT_EQ(wheel.skid, 0.0f);
        EXPECT_EQ(wheel.lateral, 0.0f);
    }
    EXPECT_NE(effects.pitchOffset, 0.0f);
    EXPECT_GE(effects.pitchOffset, -4000.0f);
    EXPECT_LE(effects.pitchOffset, 4000.0f);
    // The creep stop leaves the car rocking at a few centimetres a second.
    EXPECT_NEAR(effects.rollPitch, 30000 + effects.pitchOffset, 10);
    EXPECT_FALSE(effects.offRoad);
    EXPECT_EQ(effects.impactCount, 0);
}

TEST(CarEffects, KnocksAgainstCarsCountFourTimes) {
    const auto ground = physics::flatGround(20000);
    float strengths[2] = {};
    for (int withCar = 0; withCar < 2; ++withCar) {
        auto car = settledCar(ground);
        auto other = settledCar(ground);
        game::CarEffects effects;
        effects.update(*car, kEffectsStep, false);
        // Adding half the mass as momentum changes the speed along z by 0.5. The expected strength
        // is 100 for that change, or 400 when the hit names another car.
        car->state.momentum.z += car->mass * 0.5f;
        car->addBodyHit({0, 30, 210}, {0, 0, -1}, 1, 1, 1, withCar ? other.get() : nullptr);
        effects.update(*car, kEffectsStep, false);
        strengths[withCar] = effects.impactStrength;
        EXPECT_EQ(effects.impactCount, 1);
        EXPECT_EQ(effects.impactSize, 0);
    }
    EXPECT_NEAR(strengths[0], 100, 1);
    EXPECT_FLOAT_EQ(strengths[1], 4 * strengths[0]);
}

TEST(OffroadDrag, RampsToTheSurfaceFloor) {
    auto grass = testing_support::makeFlatSquare(20000);
    grass.surfaces[0].kind = 1;
    const physics::CollisionMesh ground(grass, 20000);
    auto car = settledCar(ground);
    ASSERT_EQ(car->wheels[0].surface, 1);
    game::OffroadDrag drag;
    int steps = 0;
    // The ramp covers 19.9 in about 50 steps, near 0.4 a step or 0.83 seconds. The limit of 200
    // ends the loop if the drag stalls, and the step count then fails the check.
    while (drag.drag > -19.9f && steps < 200) {
        drag.apply(*car, kEffectsStep, false);
        ++steps;
    }
    EXPECT_NEAR(steps, 50, 1);
    for (int i = 0; i < 20; ++i)
        drag.apply(*car, kEffectsStep, false);
    EXPECT_NEAR(drag.drag, -20, 0.5f);
    // Mild (wet) ground drags less: its floor for this surface is -10.
    game::OffroadDrag mild;
    for (int i = 0; i < 100; ++i)
        mild.apply(*car, kEffectsStep, true);
    EXPECT_NEAR(mild.drag, -10, 0.5f);
}

TEST(CarWear, TyresAndBrakesWearWithinTheirLimits) {
    const auto ground = physics::flatGround(20000);
    auto car = settledCar(ground);
    game::CarWear wear;
    const auto [tyre, brake] = game::CarWear::bases(testing_support::roadCarDynamics(), testing_support::roadCarDynamics());
    EXPECT_EQ(tyre, 1.1f);
    EXPECT_EQ(brake, 1500.0f);
    wear.tyreBase = tyre;
    wear.brakeBase = brake;

    game::CarEffects effects;
    effects.wheels[0].onGround = true;
    struct Case {
        float skid;
        bool showOff;
        bool wears;
    };
    // Outside show-off runs a tyre wears above skid + smoke + extra = 0.125.
    for (const auto& c : {Case{0.10f, false, false}, Case{0.12f, false, true}, Case{0.06f, true, true}}) {
        // With smoke 0.01 and the 0.005 passed to the step, the first two sums are 0.115 and
        // 0.135, either side of the limit. The third is only 0.075 and still wears, because
        // show-off runs start lower.
        effects.wheels[0].skid = c.skid;
        effects.wheels[0].smoke = 0.01f;
        const float before = wear.tyreWear;
        wear.step(*car, effects, 0.005f, 1.0f, c.showOff, false);
        EXPECT_EQ(wear.tyreWear > before, c.wears) << c.skid;
    }
    EXPECT_FLOAT_EQ(car->tyreContacts[0].tyre.lateralMu, (1 - 0.1f * wear.tyreWear) * tyre);

    car->brake = 1;
    // Three long steps with the brake held must leave the wear at exactly 1, and full wear halves
    // the grip: 1500 becomes 750.
    for (int i = 0; i < 3; ++i)
        wear.step(*car, effects, 0, 100.0f, false, true);
    EXPECT_EQ(wear.brakeWear, 1.0f);
    EXPECT_EQ(car->wheels[2].brakeMu, brake / 2);
}

}  // namespace
