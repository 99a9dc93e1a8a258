/*
 * Plays a scripted show in which parked cars rev, roll and drive away while the camera moves
 * through timed shots. step cuts elapsed time into fixed frames, and each frame runs the car
 * scripts and physics, then the camera, then the fade. Cars and camera keep separate countdowns,
 * and select cuts both short. Once the last shot is reached the picture stays faded out.
 */
#include "career/test_drive_scene.h"

#include <algorithm>
#include <array>

namespace game::career {

namespace {

constexpr float kDriveFrame = 1.0f / 60.0f;
constexpr float kCarStep = 0.0125f;  // each car's physics step, taken once per car each frame
constexpr float kDriveGroundHalfSize = 20000.0f;
constexpr int kDriveNeutral = 1;
constexpr int kLastShot = 4;
constexpr float kFewCarsCloser = 300.0f;  // one or two cars stand this much nearer the camera

constexpr std::array<core::Vec3, 4> kPlaces = {
    core::Vec3{0.0f, 1.0f, 400.0f}, core::Vec3{824.0f, 1.0f, 400.0f}, core::Vec3{824.0f, 1.0f, -200.0f},
    core::Vec3{0.0f, 1.0f, -200.0f}};

// The length of phase p + 1, given when phase p ends.
constexpr std::array<float, 7> kPhaseLengths = {1.0f, 1.0f, 0.4f, 0.2f, 1.0f, 0.5f, 10.0f};
// From this phase on, script uses its default case and engineLevel drops.
constexpr std::int32_t kDrivingAway = 7;

}  // namespace

TestDriveScene::TestDriveScene(const std::vector<const RaceCar*>& raceCars)
    : ground(physics::flatGround(kDriveGroundHalfSize)), eye{1800.0f, 75.0f, 2000.0f} {
    for (std::size_t i = 0; i < raceCars.size(); ++i) {
        const RaceCar& raceCar = *raceCars[i];
        Car car;
        car.vehicle = std::make_unique<physics::Vehicle>(raceCar.dynamics, raceCar.upgrades, raceCar.shapes);
        // Cars beyond the fourth wrap round to the first place again.
        core::Vec3 place = kPlaces[i % kPlaces.size()];
        if (raceCars.size() <= 2)
            place.z -= kFewCarsCloser;
        car.vehicle->place(place, 0.0f);
        car.vehicle->automatic = false;
        // The cars start their show a second apart.
        car.phaseTime = 7.0f + static_cast<float>(i);
        cars.push_back(std::move(car));
    }
}

// Time short of a whole frame is carried over: 0.04 s runs two frames and leaves about 0.007 s for
// the next call.
void TestDriveScene::step(float dt) {
    carry += dt;
    while (carry >= kDriveFrame) {
        carry -= kDriveFrame;
        frame();
    }
}

// Negative timers make the next frame end the current shot and each car's current phase. From shot
// 3 on, it goes straight to the end instead.
void TestDriveScene::select() {
    if (shot >= 3) {
        shot = kLastShot;
        return;
    }
    shotTime = -1.0f;
    for (Car& car : cars)
        car.phaseTime = -1.0f;
}

// Follows the first car alone, and stays at full level when there are no cars.
float TestDriveScene::engineLevel() const {
    if (cars.empty() || cars.front().phase < kDrivingAway)
        return 1.0f;
    return 0.3f;
}

void TestDriveScene::frame() {
    for (Car& car : cars) {
        script(car, kDriveFrame);
        // Every car is stepped after each car's script, so physics time depends on the number of
        // cars: with three, each advances 0.0375 s per frame.
        for (Car& moved : cars)
            moved.vehicle->step(kCarStep, moved.controls, &ground, {});
    }
    camera(kDriveFrame);
    // The shown value is taken before the decay, so a full fade is seen for a frame and then
    // clears over about a second.
    fadeShown = std::clamp(fade, 0.0f, 1.0f);
    fade = std::clamp(fade - kDriveFrame, 0.0f, 1.0f);
}

// Controls keep their values between frames, so a phase sets only what it needs. Pulling away, for
// instance, relies on phase 4 having released the brake and handbrake.
void TestDriveScene::script(Car& car, float dt) {
    physics::Vehicle& v = *car.vehicle;
    physics::VehicleControls& c = car.controls;
    switch (car.phase) {
    case 0:  // standing
        c.throttle = 0.0f;
        c.brake = 1.0f;
        v.automatic = false;
        break;
    case 1:  // revving against the brake
        c.throttle = 1.0f;
        c.brake = 1.0f;
        v.setGear(kDriveNeutral);
        v.automatic = false;
        break;
    case 2:
        c.throttle = 0.0f;
        c.brake = 1.0f;
        v.automatic = false;
        // Clears the speed so that the roll in the next phase starts from rest.
        car.rollSpeed = 0.0f;
        break;
    case 3:  // rolling forward in neutral
        c.throttle = 0.0f;
        c.brake = 0.0f;
        c.handbrake = 0.0f;
        c.steering = 0.0f;
        v.automatic = false;
        v.setGear(kDriveNeutral);
        // The speed is imposed each frame rather than driven by the engine. It grows by 1 per
        // second, reaching about 0.4 in this 0.4 s phase.
        v.setLocalVelocity({0.0f, 0.0f, car.rollSpeed});
        car.rollSpeed = std::clamp(car.rollSpeed + dt, 0.0f, 1.0f);
        break;
    case 4:  // a last blip while still rolling
        c.brake = 0.0f;
        c.handbrake = 0.0f;
        // The throttle is the square of the time left, so with a 0.2 s phase it starts near 0.04
        // and falls to 0.
        c.throttle = car.phaseTime >= 1.0f ? 1.0f : car.phaseTime * car.phaseTime;
        v.automatic = false;
        v.setGear(kDriveNeutral);
        v.setLocalVelocity({0.0f, 0.0f, car.rollSpeed});
        break;
    case 5:  // pulling away
        c.throttle = 0.25f;
        v.automatic = true;
        c.steering = 0.0f;
        break;
    case 6:
        c.throttle = 0.16f;
        v.automatic = true;
        c.steering = 0.0f;
        break;
    default:  // driving away
        c.throttle = 1.0f;
        v.automatic = true;
        c.steering = 0.0f;
        break;
    }
    car.phaseTime -= dt;
    if (car.phaseTime < 0.0f) {
        // Phase 6 hands out the last length. After phase 7 the timer stays negative and the phase
        // number rises every frame, still in the default case.
        const std::int32_t ended = car.phase++;
        if (ended >= 0 && ended < static_cast<std::int32_t>(kPhaseLengths.size()))
            car.phaseTime = kPhaseLengths[static_cast<std::size_t>(ended)];
    }
}

void TestDriveScene::camera(float dt) {
    if (shot == kLastShot) {
        // Set again each frame to undo the decay in frame().
        fade = 1.0f;
        return;
    }
    if (shot > kLastShot)
        return;
    if (shot >= 1) {
        if (shot == 1) {
            target = {0.0f, 0.0f, 0.0f};
            eye.x += 450.0f * dt;
        } else if (shot == 2) {
            target = {0.0f, 50.0f, 100.0f};
            eye.x -= 25.0f * dt;
        } else {
            target = {0.0f, 0.0f, 0.0f};
            // Over its 8 seconds this shot lifts the eye by about 1200, from 75 to 1275.
            eye.y += 150.0f * dt;
        }
        // Fade out over the shot's last second.
        if (shotTime < 1.0f)
            fade = 1.0f - shotTime;
    }
    // The move and the fade come before the countdown, so a new shot's eye position is shown
    // unmoved for its first frame.
    shotTime -= dt;
    if (shotTime >= 0.0f)
        return;
    switch (shot) {
    case 0:
        shot = 1;
        shotTime = 5.0f;
        eye = {-3800.0f, 150.0f, 3000.0f};
        break;
    case 1:
        shot = 2;
        shotTime = 5.0f;
        eye = {600.0f, 70.0f, 250.0f};
        break;
    case 2:
        shot = 3;
        shotTime = 8.0f;
        eye = {250.0f, 75.0f, 700.0f};
        fade = 1.0f;
        break;
    default:
        shot = kLastShot;
        break;
    }
}

}  // namespace game::career
