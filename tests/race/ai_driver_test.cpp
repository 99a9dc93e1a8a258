/*
 * Runs computer-driven cars over a circular route with fixed 1/60 s steps and checks the driver's
 * decisions and the race that results. A step asks the driver for controls, applies the gear rule,
 * moves the vehicle, updates the progress from the new position and lets the driver's tick say
 * whether the car wants to be put back. The randomness comes from seeds, so two runs can be
 * compared step by step. Recovery and the small helper functions are also tested by themselves,
 * without a race.
 */
#include "race/ai_driver.h"
#include "race/collision_mesh.h"

#include "tests/support/car_dynamics_text.h"
#include "tests/support/route_spline.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

namespace {

// Seconds per step, so 600 steps are ten seconds of driving.
constexpr float kStep = 1.0f / 60;

// Builds a fresh car from the test data, with the same hull for both of its shapes.
std::unique_ptr<physics::Vehicle> fixtureCar(physics::VehicleUpgrades upgrades = {}) {
    return std::make_unique<physics::Vehicle>(
        testing_support::roadCarDynamics(), upgrades,
        physics::VehicleShapes{testing_support::roadCarHull(), testing_support::roadCarHull()});
}

// One computer car on a closed loop of 64 points, stepped as the race steps it: driver, vehicle,
// progress, tick, with the race's gear rule.
struct Lap {
    physics::CollisionMesh ground = physics::flatGround(400000);
    // The second argument is -1 for this closed loop; the point-to-point test below passes 40
    // instead.
    game::ProgressLine fast{testing_support::makeCircleLine(64, 10000), -1};
    // Left empty, so a driver has no second line to change to.
    game::ProgressLine attack;
    std::unique_ptr<physics::Vehicle> car = fixtureCar({1.2f, 1.3f, 6});
    game::AiDriver driver;
    game::RaceProgress progress;
    std::vector<game::CarNearby> nearby;
    game::AiDriver::Situation situation;
    int recoveries = 0;
    float steepestSteering = 0;

    // The situation keeps pointers to this object's own members, so a Lap must stay where it was
    // built. Changes to fast or nearby made later by a test reach the driver through those
    // pointers.
    explicit Lap(std::uint32_t seed) {
        driver.dice.state = seed;
        driver.traffic.seed = seed;
        driver.rival = true;
        // Starts 0.05 rad before angle zero on the circle, at about x 9988 and z -500.
        car->place({10000 * std::cos(-0.05f), 0, 10000 * std::sin(-0.05f)}, 0);
        situation.lines[0] = &fast;
        situation.lines[1] = &attack;
        situation.progress = &progress;
        situation.nearby = &nearby;
        situation.started = true;
        situation.laps = 3;
    }

    // driver.drive() comes first because it sets the decision and the recovery state that the
    // lines after it read. Progress has to follow the vehicle's step to see the new position, and
    // tick comes last.
    void step() {
        const auto controls = driver.drive(*car, situation, kStep);
        steepestSteering = std::max(steepestSteering, std::fabs(driver.decision.steering));
        // Gear 0 is held while the recovery timer runs. Once it has run out, a car in gear 0 or 1
        // is put into gear 2, and higher gears are left to the gearbox.
        if (driver.recovery.reverseTimer > 0)
            car->setGear(0);
        else if (car->gearbox.gear <= 1)
            car->setGear(2);
        car->step(kStep, controls, &ground, {car.get()});
        // The fourth column of the placement holds the position.
        const core::Mat4 m = car->placement();
        progress.update(fast, driver.drivenLine(situation), {m.at(0, 3), m.at(1, 3), m.at(2, 3)}, 3, kStep);
        // A request to be put back is merely counted; the car stays where it is.
        if (driver.tick(*car, situation, kStep))
            ++recoveries;
    }
};

// Mixes the exact bits of the car's and the driver's values, so even the smallest rounding
// difference changes the result. The state of the dice goes in last and reveals an extra draw that
// has not yet moved the car.
std::uint64_t hashOf(const Lap& lap) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](float v) {
        h ^= std::bit_cast<std::uint32_t>(v);
        h *= 1099511628211ull;
    };
    const auto& s = lap.car->state;
    for (float v : {s.position.x, s.position.y, s.position.z, s.orientation.w, s.orientation.y, s.momentum.x,
                    s.momentum.z, s.angularMomentum.y, s.engineSpeed, lap.driver.decision.throttle,
                    lap.driver.decision.steering, lap.driver.pace.pace, lap.driver.mode.effort, lap.progress.raceDistance})
        mix(v);
    h ^= lap.driver.dice.state;
    return h;
}

TEST(AiDriver, DrivesThreeLapsOfALoop) {
    Lap lap(12345);
    int steps = 0;
    // Gives up after 240 simulated seconds, so a car that gets stuck fails the test instead of
    // hanging it. The expected limit further down is stricter, at 150 seconds.
    while (!lap.progress.finished && steps < 60 * 240) {
        lap.step();
        ++steps;
    }
    EXPECT_TRUE(lap.progress.finished);
    // The lap counter has moved on past the third and last lap.
    EXPECT_EQ(lap.progress.lap, 4);
    EXPECT_LT(steps, 60 * 150);
    EXPECT_EQ(lap.recoveries, 0);
    EXPECT_LE(lap.steepestSteering, 0.45f);
    EXPECT_GT(lap.steepestSteering, 0.0f);
}

TEST(AiDriver, SameSeedSameRace) {
    Lap first(777), second(777);
    // The two races take turns, so any state they shared by accident would drive them apart. 1500
    // steps are 25 seconds.
    for (int i = 0; i < 1500; ++i) {
        first.step();
        second.step();
        ASSERT_EQ(hashOf(first), hashOf(second)) << i;
    }
}

TEST(AiDriver, SituationsWithoutLinesKeepThePreviousDecision) {
    auto car = fixtureCar();
    game::AiDriver driver;
    // The pedals are shaped on their way out while the stored decision stays as it is: throttle
    // 0.5 squared gives 0.25, brake 0.2 cubed gives 0.008, and steering passes unchanged.
    driver.decision = {0.5f, 0.2f, 0.3f, 1};
    game::RaceProgress progress;
    game::ProgressLine empty;
    game::AiDriver::Situation situation;
    situation.progress = &progress;
    situation.lines[0] = &empty;
    const auto controls = driver.drive(*car, situation, kStep);
    EXPECT_FLOAT_EQ(controls.throttle, 0.25f);
    EXPECT_FLOAT_EQ(controls.brake, 0.008f);
    EXPECT_FLOAT_EQ(controls.steering, 0.3f);
    EXPECT_EQ(driver.decision.throttle, 0.5f);
    EXPECT_FALSE(driver.modeStarted);

    // With an empty attack line the driver never leaves the fast line.
    Lap lap(5);
    // A nearby car gives the driver a reason to consider the other line, which is empty here.
    lap.nearby.push_back({0, 0, 1500, 1500, 100000, 5, true, 0, false, false, 1});
    for (int i = 0; i < 600; ++i) {
        lap.step();
        ASSERT_EQ(lap.driver.lineChoice.line, 0);
    }
}

TEST(AiDriver, FinishedOnAPointToPointRouteItSlowsDown) {
    Lap lap(9);
    // Assigned in place, so the pointer in the situation now leads to the new line.
    lap.fast = game::ProgressLine(testing_support::makeCircleLine(64, 10000), 40);
    lap.progress.finished = true;
    lap.situation.place = 1;
    lap.situation.carCount = 6;
    lap.situation.finishedSprint = true;
    lap.car->setLocalVelocity({0, 0, 20});
    lap.step();
    lap.step();
    EXPECT_FLOAT_EQ(lap.driver.decision.brake, 0.4f);
    float metres = 0;
    // The distance is summed just to bound the loop, in case overrun does not grow. Beyond 102 the
    // brake goes from 0.4 to 0.5.
    while (lap.driver.overrun <= 102 && metres < 1000) {
        metres += lap.car->forwardSpeed() * kStep;
        lap.step();
    }
    EXPECT_FLOAT_EQ(lap.driver.decision.brake, 0.5f);
    EXPECT_EQ(lap.driver.decision.throttle, 0.0f);
    EXPECT_GT(lap.driver.overrun, 102.0f);
    // A finished car on a point-to-point route never asks to be put back for lack of progress.
    for (int i = 0; i < 1300; ++i)
        lap.step();
    EXPECT_EQ(lap.recoveries, 0);
}

TEST(Recovery, BacksOutOfAWallAndAsksWhenStuck) {
    auto car = fixtureCar();
    // Nose on a wall: body contacts ahead of the centre of gravity.
    car->addBodyHit({0, 50, 210}, {0, 0, -1}, 2, 1, 1, nullptr);
    game::Recovery recovery;
    int steps = 0;
    // The contact has to last before reversing begins: 18 steps of 1/60 s make 0.3 s. The bound of
    // 60 steps stops the loop if it does not begin.
    while (recovery.reverseTimer == 0 && steps < 60) {
        recovery.update(*car, 5000, false, false, kStep);
        ++steps;
    }
    EXPECT_NEAR(steps, 18, 1);  // 0.3 s
    EXPECT_FLOAT_EQ(recovery.reverseTimer, 2.7f);
    EXPECT_EQ(recovery.steerOut(0.3f, kStep), -1.0f);  // full opposite lock
    EXPECT_EQ(recovery.steerOut(-0.3f, kStep), 1.0f);
    EXPECT_EQ(recovery.steerOut(0.1f, kStep), 0.1f);  // wanting little steering ends it at once
    EXPECT_EQ(recovery.reverseTimer, 0.0f);

    game::Recovery stalled;
    auto free = fixtureCar();
    int asked = -1;
    // Progress stays at 500 throughout, so the car counts as stalled. The loop keeps the index of
    // the first step that asks for help.
    for (int i = 0; i < 700 && asked < 0; ++i)
        if (stalled.update(*free, 500, false, false, kStep))
            asked = i;
    EXPECT_NEAR(asked, 600, 1);  // the first 10 s check
    game::Recovery finished;
    for (int i = 0; i < 700; ++i)
        EXPECT_FALSE(finished.update(*free, 500, true, false, kStep));
    // The fourth argument overrides the finished flag: the same car that was refused 700 times is
    // now put back at once.
    EXPECT_TRUE(finished.update(*free, 500, true, true, kStep));  // fallen below the line
}

TEST(AiDriver, ReversingCarsSteerOppositeWithThreeQuarterThrottle) {
    Lap lap(3);
    // Turned well off the line, so that the driver wants to steer hard.
    lap.car->place({10000, 0, 0}, 1.2f);
    // Starts the reversing directly, without a wall. After one step 2.7 has dropped by 1/60 to
    // about 2.68, so it is still going on.
    lap.driver.recovery.reverseTimer = 2.7f;
    lap.step();
    EXPECT_FLOAT_EQ(lap.driver.decision.throttle, 0.75f);
    EXPECT_FLOAT_EQ(std::fabs(lap.driver.decision.steering), 0.45f);
    EXPECT_LT(lap.driver.decision.steering * lap.driver.headingError, 0.0f);  // the opposite lock
    EXPECT_EQ(lap.car->gearbox.gear, 0);
    EXPECT_GT(lap.driver.recovery.reverseTimer, 2.6f);
}

TEST(DriverHelpers, CornerSpeedsPedalsAndShapes) {
    EXPECT_EQ(game::cornerSpeed(0.19f, 0.3f, 13.41f), 500.0f);
    EXPECT_FLOAT_EQ(game::cornerSpeed(1, 1, 13.41f), 13.41f);
    EXPECT_NEAR(game::cornerSpeed(0.6f, 0.5f, 13.41f), 24.18f, 0.01f);
    struct Case {
        float speed, target, throttle, brake;
    };
    // Five rows for the ranges of speed against target: far below gives full throttle, 5 below
    // gives a third, 0.5 below coasts, 2 above brakes at 0.2 and 10 above at 0.95.
    for (const auto& c : {Case{10, 30, 1, 0}, Case{20, 10, 0, 0.95f}, Case{20, 25, 1.0f / 3, 0}, Case{20, 20.5f, 0, 0},
                          Case{12, 10, 0, 0.2f}}) {
        const auto pedals = game::speedControl(c.speed, c.target);
        EXPECT_FLOAT_EQ(pedals.throttle, c.throttle) << c.speed << " " << c.target;
        EXPECT_FLOAT_EQ(pedals.brake, c.brake) << c.speed << " " << c.target;
    }
    // The results fit x(1 + |x|) / 2, which softens small inputs and keeps the sign: 0.5 gives
    // 0.375 and 0.2 gives 0.12.
    EXPECT_FLOAT_EQ(game::steeringShape(0.5f), 0.375f);
    EXPECT_FLOAT_EQ(game::steeringShape(-0.5f), -0.375f);
    EXPECT_FLOAT_EQ(game::steeringShape(0.2f), 0.12f);
    // A quarter turn from +z towards +x is positive, and towards -x negative.
    EXPECT_NEAR(game::headingError({0, 0, 1}, {1, 0, 0}), 1.5707964f, 1e-6f);
    EXPECT_NEAR(game::headingError({0, 0, 1}, {-1, 0, 0}), -1.5707964f, 1e-6f);
}

}  // namespace
