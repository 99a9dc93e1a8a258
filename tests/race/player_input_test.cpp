/*
 * Checks both directions of the player's controls: raw device values turned into vehicle controls
 * and gear changes, and the car's state turned into forces for a steering wheel. Both sides keep
 * state between updates, namely the limited steering position and the smoothed wheel lifts, so the
 * number and order of updates affect the results. The input side also acts on the car itself by
 * selecting gears. The expected numbers fix the curves, the limits and the speeds at which the
 * behaviour changes.
 */
#include "race/player_input.h"

#include "gamedata/car_dynamics.h"
#include "tests/support/car_dynamics_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

physics::Vehicle makeInputCar() {
    return physics::Vehicle(testing_support::roadCarDynamics(), physics::VehicleUpgrades{},
                            physics::VehicleShapes{testing_support::roadCarHull(), testing_support::roadCarHull()});
}

constexpr float kInputFrame = 1.0f / 60;

TEST(PlayerInput, PadSteeringIsCurvedAndRateLimited) {
    physics::Vehicle car = makeInputCar();
    game::PlayerInput input(0, 0.5f, false, false);
    EXPECT_FLOAT_EQ(input.exponent, 1.625f);
    EXPECT_EQ(input.gain, 1);
    game::PlayerInput::Raw raw;
    raw.steering = 0.5f;
    const float aim = std::pow(0.5f, 1.625f);
    int frames = 0;
    // The aim is about 0.324 and the steering moves outwards at 0.61 per second, or 0.0102 a
    // frame, so it arrives in the 32nd frame. It stops at the aim instead of overshooting, which
    // the exact value below depends on.
    while (input.state < aim && frames < 100) {
        input.update(raw, car, kInputFrame);
        ++frames;
    }
    EXPECT_EQ(frames, 32);
    // The returned steering is 0.83 of the stored state, about 0.269 here.
    EXPECT_FLOAT_EQ(input.update(raw, car, kInputFrame).steering, 0.83f * aim);

    raw.steering = 0;  // back towards the centre three times as fast
    input.update(raw, car, kInputFrame);
    // The state moves back by 1.83 per second, so one frame takes off 0.0305.
    EXPECT_NEAR(input.state, aim - 1.83f / 60, 1e-6f);
}

TEST(PlayerInput, SpeedDependentSteeringKeepsLessTravelWhenFast) {
    physics::Vehicle car = makeInputCar();
    car.setLocalVelocity({0, 0, 70 / 2.235f});
    game::PlayerInput input(1, 1, false, true);  // exponent 0.8
    game::PlayerInput::Raw raw;
    // Full travel is 1 under any exponent, so the 0.625 reached below comes from the speed and not
    // from the curve.
    raw.steering = 1;
    // More than three seconds of frames, so that the rate limit has no part in the final value.
    for (int i = 0; i < 200; ++i)
        input.update(raw, car, kInputFrame);
    EXPECT_NEAR(input.state, 0.625f, 1e-4f);
}

TEST(PlayerInput, WheelsSteerAtOnce) {
    physics::Vehicle car = makeInputCar();
    game::PlayerInput input(1, 0.5f, true, false);
    game::PlayerInput::Raw raw;
    raw.steering = 0.5f;
    // The full result comes from the very first update, with no rate limit. It is 0.83 x 0.75.
    EXPECT_FLOAT_EQ(input.update(raw, car, kInputFrame).steering, 0.6225f);
}

TEST(PlayerInput, PedalsAreCurvedAndChooseTheDirection) {
    physics::Vehicle car = makeInputCar();
    game::PlayerInput input(1, 0.5f, false, false);
    struct Case {
        float throttle, brake, expectedThrottle, expectedBrake;
    };
    // The throttle is squared and the brake cubed: 0.5 gives 0.25 and 0.125. The second row shows
    // that a value above 1 ends at 1.
    for (const Case c : {Case{0.5f, 0.5f, 0.25f, 0.125f}, Case{1.3f, 0, 1, 0}}) {
        game::PlayerInput::Raw raw;
        raw.throttle = c.throttle;
        raw.brake = c.brake;
        const physics::VehicleControls controls = input.update(raw, car, kInputFrame);
        EXPECT_FLOAT_EQ(controls.throttle, c.expectedThrottle);
        EXPECT_FLOAT_EQ(controls.brake, c.expectedBrake);
    }

    car.setLocalVelocity({0, 0, 0.5f});
    game::PlayerInput::Raw back;
    // The reverse pedal has the throttle's curve, 0.6 x 0.6 = 0.36, and comes out as throttle once
    // reverse is engaged.
    back.reverse = 0.6f;
    EXPECT_FLOAT_EQ(input.update(back, car, kInputFrame).throttle, 0.36f);
    EXPECT_EQ(car.gearbox.gear, 0);
    // Going forward is chosen even while rolling back at 20, whereas reverse is refused at a
    // forward speed of 5. The gear left by one step is the starting point of the next.
    car.setLocalVelocity({0, 0, -20});
    game::PlayerInput::Raw forward;
    forward.throttle = 0.3f;
    input.update(forward, car, kInputFrame);
    EXPECT_EQ(car.gearbox.gear, 2);
    car.setLocalVelocity({0, 0, 5});
    input.update(back, car, kInputFrame);  // too fast to go into reverse
    EXPECT_EQ(car.gearbox.gear, 2);
}

TEST(PlayerInput, GearButtonsOnlyWithManualGears) {
    physics::Vehicle car = makeInputCar();
    game::PlayerInput input(1, 0.5f, false, false);
    game::PlayerInput::Raw raw;
    raw.gearUp = true;
    car.automatic = true;
    input.update(raw, car, kInputFrame);
    EXPECT_EQ(car.gearbox.gear, 2);
    car.automatic = false;
    // The button is still down from the update with automatic gears, and it shifts as soon as
    // manual gears are on.
    input.update(raw, car, kInputFrame);
    EXPECT_EQ(car.gearbox.gear, 3);
    raw.gearUp = false;
    raw.gearDown = true;
    input.update(raw, car, kInputFrame);
    EXPECT_EQ(car.gearbox.gear, 2);
}

game::FeedbackCar level() {
    game::FeedbackCar car;
    // Set explicitly because the forces are released when the front wheels are off the ground.
    car.onGround = {true, true, true, true};
    return car;
}

TEST(WheelFeedback, SpringDamperAndRumbleFollowTheSpeed) {
    game::FeedbackCar car = level();
    game::WheelFeedback feedback;
    const game::WheelFeedback::Forces still = feedback.update(car, 1, kInputFrame);
    const float scale = game::feedbackScale(car, 1);
    EXPECT_EQ(still.springCoefficient, 0);
    // The coefficient is cut to whole steps of 1/10000, so the expected value has to be truncated
    // in the same way.
    EXPECT_FLOAT_EQ(still.damperCoefficient, std::min(1.0f, std::trunc(3500 * scale) / 10000));
    EXPECT_FALSE(still.rumbleOn);
    EXPECT_FALSE(still.released);

    car.speed = 10;
    EXPECT_FLOAT_EQ(feedback.update(car, 1, kInputFrame).springCoefficient, 0.9375f);

    // One wheel on this surface is enough to start the rumble. Its period gets shorter as the
    // speed rises.
    car.surface[0] = 2;
    for (const auto& [speed, period] : {std::pair{5.0f, 150.0f}, {10.0f, 110.0f}, {20.0f, 20.0f}}) {
        car.speed = speed;
        const auto forces = feedback.update(car, 1, kInputFrame);
        EXPECT_TRUE(forces.rumbleOn);
        EXPECT_EQ(forces.rumblePeriod, period) << speed;
    }
    // The speed is still 20 from the loop, where the surface gave 20. The nitro rumble takes over
    // with its own period of 30.
    car.nitroRumble = true;
    car.nitroValue = 1;
    EXPECT_EQ(feedback.update(car, 1, kInputFrame).rumblePeriod, 30);
}

TEST(WheelFeedback, KnocksAndReleasedFrontWheels) {
    game::FeedbackCar car = level();
    game::WheelFeedback feedback;
    // Far above the range, so the magnitude is limited to 1. The direction picks the kind: along z
    // gives 1, along x gives 3.
    car.knockLevel = 50;
    car.knockDirection = {0, 0, 1};
    auto forces = feedback.update(car, 1, kInputFrame);
    EXPECT_EQ(forces.knockKind, 1);
    EXPECT_EQ(forces.knockMagnitude, 1);
    car.knockLevel = 0.2f;
    car.knockDirection = {-1, 0, 0};
    forces = feedback.update(car, 1, kInputFrame);
    EXPECT_EQ(forces.knockKind, 3);
    // A sideways knock keeps a sign, so its magnitude can be negative.
    EXPECT_FLOAT_EQ(forces.knockMagnitude, -0.0051f);
    // Wheels 0 and 1 are the front ones. The rear wheels stay on the ground and do not prevent the
    // release.
    car.onGround[0] = car.onGround[1] = false;
    EXPECT_TRUE(feedback.update(car, 1, kInputFrame).released);
}

TEST(WheelFeedback, LiftsAreSmoothedAfterTheFirstUpdate) {
    game::FeedbackCar car = level();
    game::WheelFeedback feedback;
    car.lift = {10, 0, 0, 0};
    feedback.update(car, 1, kInputFrame);
    // The first update takes the lift over as it is, since there is no earlier value to smooth
    // from.
    EXPECT_EQ(feedback.wheels[0], 10);
    car.lift = {20, 0, 0, 0};
    feedback.update(car, 1, 0.01f);
    // A step of 0.01 s closes 0.15 of the gap between 10 and 20, which adds 1.5.
    EXPECT_FLOAT_EQ(feedback.wheels[0], 11.5f);
}

}  // namespace
