/*
 * Checks the chain from engine to wheels with one made-up car whose round numbers let every
 * expected torque be worked out by hand. The engine turns speed and demand into torque, the
 * gearbox supplies a ratio, the clutch state decides how torque passes, and the coupling combines
 * them for the driven wheels. Speeds are in rad/s, while the curve and the power range are in rpm.
 * The coupling test moves one gearbox and clutch through reverse, first, locked and neutral, so
 * its steps depend on their order.
 */
#include "race/drivetrain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kRpm = 0.10471976f;  // rad/s per rpm

assets::CarDynamics engineCar() {
    assets::CarDynamics d;
    // Two points make the lookup easy to follow: 3000 rpm lies halfway between them and gives
    // 0.75.
    d.torqueCurveX = {1000, 5000};
    d.torqueCurveY = {0.5f, 1.0f};
    d.maxTorque = 300;
    d.engineInertia = 0.2f;
    d.powerRangeMin = 2000;
    d.powerRangeMax = 6000;
    // Eight ratios, two more than the gearbox can select, so that its upper limit is exercised.
    d.gearRatios = {3.5f, 2.2f, 1.5f, 1.1f, 0.9f, 0.8f, 0.7f, 0.6f};
    d.reverseGearRatio = -5.0f;
    return d;
}

TEST(Engine, TorqueFromCurveTurboNitroAndEngineBraking) {
    const physics::Engine engine(engineCar());
    struct Case {
        float throttle;
        float boost;
        bool nitro;
        bool nitroLeft;
        float expected;
    };
    // Drive scales with the throttle and braking with the closed part of it. Boost 1.2 at spool
    // 0.5 adds 0.2 x 0.5, a tenth: 630 becomes 693. In the last row the bottle is empty, so 315 is
    // not multiplied, yet the nitro demand still divides the braking by 1.45: 315 - 124.1 = 190.9.
    const Case cases[] = {
        {1, 1, false, false, 630},       // 0.75 x 300 x 2.8
        {1, 1.2f, false, false, 693},    // spool 0.5 at 3000 rpm over 2000..6000
        {0, 1, false, false, -360},      // engine braking only: 0.6 x 300 x 2
        {1, 1, true, true, 630 * 1.5f},  // nitro multiplies the drive
        {1, 1, true, false, 630},        // an empty bottle does not
        {0.5f, 1, true, false, 315 - 0.5f * 0.6f / 1.45f * 600},  // burning nitro stretches the braking
    };
    for (const auto& c : cases) {
        physics::Engine::Demand demand;
        demand.throttle = c.throttle;
        demand.drive = true;
        demand.boost = c.boost;
        demand.nitro = c.nitro;
        demand.nitroFactor = 1.5f;
        demand.nitroLeft = c.nitroLeft;
        EXPECT_NEAR(engine.torque(3000 * kRpm, demand), c.expected, 0.05f) << c.throttle << " " << c.boost;
    }
    // The drive flag keeps its default here, and full throttle alone gives no torque.
    physics::Engine::Demand noDrive;
    noDrive.throttle = 1;
    EXPECT_EQ(engine.torque(3000 * kRpm, noDrive), 0.0f);
    EXPECT_FLOAT_EQ(engine.spool(3000, 1.2f), 0.5f);
    // Boost 1 means no turbo, so nothing spools even inside the power range.
    EXPECT_EQ(engine.spool(3000, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(engine.spool(2200, 1.2f), 2200.0f / 6000 * 0.5f);  // still spooling below 2400 rpm
    EXPECT_EQ(engine.spool(1000, 1.2f), 0.0f);
}

TEST(Engine, CurveLookupClampsToItsEnds) {
    const physics::Engine engine(engineCar());
    EXPECT_FLOAT_EQ(engine.curveFactor(0), 0.5f);
    EXPECT_FLOAT_EQ(engine.curveFactor(9000 * kRpm), 1.0f);
    EXPECT_NEAR(engine.curveFactor(3000 * kRpm), 0.75f, 1e-6f);
    auto one = engineCar();
    one.torqueCurveX = {2000};
    one.torqueCurveY = {0.8f, 5.0f};  // the extra factor is cut
    const physics::Engine single(one);
    // These are rad/s: 200 is about 1910 rpm, just below the single point, and 2000 is far above
    // it.
    for (float w : {0.0f, 200.0f, 2000.0f})
        EXPECT_EQ(single.curveFactor(w), 0.8f);
    auto none = engineCar();
    none.torqueCurveX.clear();
    const physics::Engine empty(none);
    physics::Engine::Demand idle;
    EXPECT_EQ(empty.curveFactor(100), 0.0f);
    EXPECT_EQ(empty.torque(100, idle), 0.0f);
}

TEST(Gearbox, SelectsAtMostSixForwardGears) {
    physics::Gearbox box(engineCar());
    // Gear 0 is reverse, 1 neutral and 2 first. A new box already reports first gear, but its
    // ratio stays 0 until a selection is made.
    EXPECT_EQ(box.gear, 2);
    EXPECT_EQ(box.ratio, 0.0f);
    // Requests are clamped, not refused: 9 becomes 7, whose ratio is the sixth in the list, and -3
    // becomes 0.
    EXPECT_TRUE(box.select(9));
    EXPECT_EQ(box.gear, 7);
    EXPECT_EQ(box.ratio, 0.8f);
    EXPECT_EQ(box.previousGear, 2);
    // Choosing the current gear again reports no change and keeps the previous gear, which would
    // otherwise be overwritten with 7.
    EXPECT_FALSE(box.select(7));
    EXPECT_EQ(box.previousGear, 2);
    EXPECT_TRUE(box.select(-3));
    EXPECT_EQ(box.gear, 0);
    // The car's reverse ratio is -5, but the box uses -3.
    EXPECT_FLOAT_EQ(box.ratio, -3.0f);
    EXPECT_FLOAT_EQ(box.inverseRatio, -1.0f / 3.0f);
    EXPECT_TRUE(box.select(1));
    EXPECT_EQ(box.ratio, 0.0f);
    // Neutral has an inverse of 0 instead of a division by its zero ratio.
    EXPECT_EQ(box.inverseRatio, 0.0f);

    auto noRatios = engineCar();
    noRatios.gearRatios.clear();
    physics::Gearbox bare(noRatios);
    // Starting from reverse proves that the second call does something: without forward ratios,
    // first gear is clamped to neutral.
    bare.select(0);
    bare.select(2);
    EXPECT_EQ(bare.gear, 1);
}

TEST(Clutch, EngagesAtItsRateAndLocks) {
    physics::Clutch clutch;
    int updates = 0;
    // A rate of 5 per second over 1/60 s adds 1/12 an update, so full engagement takes 12. The
    // limit of 100 stops the loop if the clutch never locks.
    while (clutch.state != physics::Clutch::Locked && updates < 100) {
        clutch.update(true, false, 5, 1.0f / 60);
        ++updates;
    }
    EXPECT_EQ(updates, 12);
    clutch.update(true, false, 5, 1.0f / 60);
    EXPECT_EQ(clutch.state, physics::Clutch::Locked);
    clutch.update(false, false, 5, 1.0f / 60);  // neither: a locked clutch stays locked
    EXPECT_EQ(clutch.state, physics::Clutch::Locked);
    clutch.update(false, true, 5, 1.0f / 60);
    EXPECT_EQ(clutch.state, physics::Clutch::Free);
    EXPECT_EQ(clutch.engagement, 0.0f);
    clutch.update(false, false, 5, 1.0f / 60);  // a free clutch does not advance by itself
    EXPECT_EQ(clutch.state, physics::Clutch::Free);
    clutch.update(true, false, 5, -1.0f);  // a negative time does not move it back
    EXPECT_EQ(clutch.state, physics::Clutch::Engaging);
    EXPECT_EQ(clutch.engagement, 0.0f);
    clutch.update(false, false, 5, 0.1f);  // an engaging clutch goes on without the pedal
    EXPECT_FLOAT_EQ(clutch.engagement, 0.5f);
}

TEST(Coupling, TorquePassesByClutchStateAndGear) {
    physics::Gearbox box(engineCar());
    // Just the first wheel is driven. Its final ratio is 4 with the inverse 0.25 beside it, and
    // its inertia is 1.5.
    std::vector<physics::DrivenWheel> wheels{{true, 4, 0.25f, 1.5f}, {false, 4, 0.25f, 1.5f}};
    physics::Clutch clutch;
    clutch.state = physics::Clutch::Engaging;
    const float wheelSpeeds[2] = {0, 0};

    // Reverse: at most 500 per driven wheel, whatever the ratio; the wheel turns backwards.
    box.select(0);
    float engineTorque = 0;
    float wheelTorques[2] = {0, 0};
    physics::Coupling::transmit(clutch, box, wheels, 300, wheelSpeeds, engineTorque, wheelTorques);
    EXPECT_EQ(engineTorque, -500.0f);
    EXPECT_EQ(wheelTorques[0], -500.0f);
    EXPECT_EQ(wheelTorques[1], 0.0f);

    // First gear with a small slip: 160 x ratio x slip / 10.
    box.select(2);
    // Cleared before the call because transmit adds to the torques it is given, as the locked case
    // shows by starting from 10.
    engineTorque = 0;
    wheelTorques[0] = 0;
    physics::Coupling::transmit(clutch, box, wheels, 5, wheelSpeeds, engineTorque, wheelTorques);
    EXPECT_FLOAT_EQ(wheelTorques[0], 160 * 3.5f * 0.5f);
    EXPECT_FLOAT_EQ(engineTorque, -160 * 3.5f * 0.5f);

    // Locked: the wheel's torque is reflected to the engine through the ratios.
    clutch.state = physics::Clutch::Locked;
    engineTorque = 10;
    wheelTorques[0] = 140;
    wheelTorques[1] = 1000;
    physics::Coupling::transmit(clutch, box, wheels, 5, wheelSpeeds, engineTorque, wheelTorques);
    // The driven wheel reflects 140 x 0.25 / 3.5 = 10, giving 20. The 1000 on the undriven wheel
    // must not reach the engine.
    EXPECT_FLOAT_EQ(engineTorque, 10 + 140 * 0.25f / 3.5f);
    // A locked clutch makes the engine carry the wheel's inertia too: 1 / (0.2 + 0.107) is about
    // 3.26, against 1 / 0.2 = 5 in neutral below.
    EXPECT_FLOAT_EQ(physics::Coupling::engineAcceleration(clutch, box, physics::Engine(engineCar()), wheels, 1),
                    1.0f / (0.2f + 1.5f / 3.5f * 0.25f));
    float speeds[2] = {1, 1};
    // Locking sets the driven wheel straight to the engine speed over both ratios, 350 / 3.5 / 4 =
    // 25.
    physics::Coupling::lockWheels(clutch, box, wheels, 350, speeds);
    EXPECT_FLOAT_EQ(speeds[0], 350 / 3.5f / 4);
    EXPECT_EQ(speeds[1], 1.0f);

    // Neutral passes nothing, and the engine turns alone.
    box.select(1);
    engineTorque = 0;
    wheelTorques[0] = 140;
    physics::Coupling::transmit(clutch, box, wheels, 5, wheelSpeeds, engineTorque, wheelTorques);
    EXPECT_EQ(engineTorque, 0.0f);
    EXPECT_FLOAT_EQ(physics::Coupling::engineAcceleration(clutch, box, physics::Engine(engineCar()), wheels, 1), 5.0f);
}

}  // namespace
