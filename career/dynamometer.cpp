/*
 * Simulates a car held in place on a flat ground and turns its motion into figures and curves.
 * step cuts the elapsed time into fixed frames; a frame picks the pedals from state, moves the
 * vehicle, holds it and then reads it. start takes state from 0 to 1, and from there the lead-in
 * timer, the gearbox and the speed move it on to 4. The caller polls one shared warning flag, so
 * two warnings between polls count as one.
 */
#include "career/dynamometer.h"

#include <algorithm>
#include <cmath>

namespace game::career {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGroundHalfSize = 20000.0f;
constexpr float kLeadIn = 4.0f;          // seconds in neutral before the run
constexpr float kLeadInThrottle = 3.0f;  // the throttle is held while more than this is left
constexpr float kShiftAt = 0.97f;        // share of the top rpm at which the run shifts up
constexpr float kShiftDelay = 2.0f;
constexpr float kStoppedSpeed = 10.0f;  // m/s
constexpr float kCoastBrake = 0.512f;
constexpr float kShiftPush = 10000.0f;  // newtons down for one step: the rollers take the shift's jolt
constexpr int kNeutral = 1;
constexpr int kThirdGear = 4;
constexpr float kMph = 2.235f;
constexpr float kKmh = 3.6f;
constexpr float kTorqueScale = 0.29f;  // the engine's torque to the rollers' lb-ft
constexpr float kNewtonMetresPerLbFt = 1.355818f;
constexpr float kRpmPerRadPerSecond = 9.5493f;
constexpr float kPowerScale = 0.00048103448f;

}  // namespace

Dynamometer::Dynamometer(const RaceCar& car, bool imperial, core::CrtRandom& random)
    : ground(std::make_unique<physics::CollisionMesh>(physics::flatGround(kGroundHalfSize))), imperial(imperial),
      random(random) {
    // No air on the rollers, and traction control keeps the wheels from spinning up.
    assets::CarDynamics dynamics = car.dynamics;
    dynamics.dragCoefficient = 0.0f;
    dynamics.asr = true;
    vehicle = std::make_unique<physics::Vehicle>(dynamics, car.upgrades, car.shapes);
    vehicle->place({0.0f, 0.0f, 0.0f}, 0.0f);
    vehicle->automatic = false;

    topRpm = vehicle->curveTopRpm();
    sampleSpan = whole(topRpm / kSampleRpm) + 10;
    // Empty chart columns below the curve's bottom.
    const float bottom = vehicle->curveBottomRpm();
    // A curve bottom of 1000 rpm gives 14 empty columns, since 13 x 74.62 = 970 is still below it;
    // the first real sample then lands in column 14, near its own rpm.
    for (int i = 0; static_cast<float>(i) * kSampleRpm < bottom; ++i) {
        torqueCurve.push_back(0.0f);
        powerCurve.push_back(0.0f);
    }
    nextSampleRpm = bottom;
}

void Dynamometer::start() {
    if (state != 0)
        return;
    state = 1;
    leadIn = kLeadIn;
    shiftDelay = 0.0f;
    clearPeaks();
}

void Dynamometer::step(float dt) {
    carry += dt;
    // A dt of 0.025 s runs one frame and leaves about 0.0083 s in carry for the next call.
    while (carry >= kFrame) {
        carry -= kFrame;
        frame();
    }
}

bool Dynamometer::takeWarning() {
    const bool due = warning;
    warning = false;
    return due;
}

std::string Dynamometer::gear() const {
    const int g = vehicle->gearbox.gear;
    if (g == 0)
        return "R";
    if (g == kNeutral)
        return "N";
    return std::to_string(g - 1);
}

std::int32_t Dynamometer::whole(float value) {
    return static_cast<std::int32_t>(std::nearbyint(value));
}

void Dynamometer::clearPeaks() {
    peakRpm = 0.0f;
    peakSpeed = 0.0f;
    peakTorque = 0.0f;
    peakPower = 0.0f;
    peakPowerRpm = 0.0f;
}

void Dynamometer::push() {
    vehicle->extraForce.y -= kShiftPush;
}

void Dynamometer::shiftUp() {
    // Gear 0 is reverse and 1 neutral, so with 6 ratios gear 6 may still go up to 7, shown as "6",
    // and the run ends there.
    if (vehicle->gearbox.gear > static_cast<int>(vehicle->gearbox.ratios.size())) {
        state = 3;
        warning = true;
        // Going straight to 4 here keeps frame from raising a second warning for the stop.
        if (vehicle->forwardSpeed() < kStoppedSpeed)
            state = 4;
        return;
    }
    push();
    vehicle->setGear(vehicle->gearbox.gear + 1);
    shiftDelay = kShiftDelay;
}

void Dynamometer::frame() {
    const float r = vehicle->rpm();
    physics::VehicleControls controls;
    switch (state) {
    case 0:
        controls.brake = 1.0f;
        break;
    case 1:
        controls.throttle = leadIn > kLeadInThrottle ? 1.0f : 0.0f;
        vehicle->setGear(kNeutral);
        break;
    case 2:
        controls.throttle = 1.0f;
        // The first upshift comes as soon as the engine nears its top, each later one after
        // two seconds near the top.
        if (r > kShiftAt * topRpm) {
            // The delay only runs down above 97 % of the top, 7760 of 8000 rpm, and keeps what is
            // left of it when the revs drop after a shift.
            if (shiftDelay > 0.0f)
                shiftDelay -= kFrame;
            if (shiftDelay <= 0.0f)
                shiftUp();
            else if (shiftDelay > kShiftDelay)
                shiftDelay = kShiftDelay;
        }
        break;
    default:
        controls.brake = kCoastBrake;
        break;
    }
    if (state == 3 && vehicle->forwardSpeed() < kStoppedSpeed) {
        state = 4;
        warning = true;
    }
    vehicle->step(kFrame, controls, ground.get(), {});
    vehicle->holdInPlace();
    readouts();
    if (state == 1) {
        leadIn -= kFrame;
        if (leadIn < 0.0f) {
            leadIn = 0.0f;
            // The vehicle has already been stepped, so this push and third gear count from the
            // next frame. The peaks are cleared again so that revving in neutral does not show in
            // them.
            push();
            vehicle->setGear(kThirdGear);
            state = 2;
            warning = true;
            shiftDelay = 0.0f;
            clearPeaks();
        }
    }
}

void Dynamometer::readouts() {
    const float r = vehicle->rpm();
    const float torque = vehicle->engineTorque;
    rpmShown = whole(r);
    if (r > peakRpm) {
        peakRpm = r;
        peakRpmShown = whole(r);
    } else {
        peakRpmShown = whole(peakRpm);
    }
    const float v = std::max(0.0f, vehicle->forwardSpeed()) * (imperial ? kMph : kKmh);
    peakSpeed = std::max(peakSpeed, v);
    speedShown = whole(v);
    peakSpeedShown = whole(peakSpeed);
    // Torque and power are only measured during the run and afterwards keep their last values.
    if (state != 2)
        return;

    float t = std::max(0.0f, kTorqueScale * torque);
    if (!imperial)
        t *= kNewtonMetresPerLbFt;
    // The noise is -2 to +1 and goes into the peak too. Power has none; only the rpm noted for its
    // peak is shifted, by -5 to +4.
    const float q = static_cast<float>(random.next() % 4) - 2.0f + t;
    torqueShown = whole(q);
    peakTorque = std::max(peakTorque, q);
    // At 3000 rpm, 314.2 rad/s, an engine torque of 1000 gives about 151; the units setting plays
    // no part.
    const float p = r / kRpmPerRadPerSecond * std::max(0.0f, torque) * kPowerScale;
    powerShown = whole(p);
    if (p > peakPower) {
        peakPower = p;
        peakPowerRpm = r + static_cast<float>(random.next() % 10) - 5.0f;
    }
    // A frame takes at most one sample, and both curves grow together. The threshold moves by a
    // fixed step and not from r, so a column keeps its place on the rpm axis.
    if (vehicle->gearbox.gear == kThirdGear && r > nextSampleRpm && !vehicle->tractionActive) {
        torqueCurve.push_back(q + static_cast<float>(random.next() % 6) - 3.0f);
        powerCurve.push_back(p + static_cast<float>(random.next() % 6) - 3.0f);
        nextSampleRpm += kSampleRpm;
    }
}

}  // namespace game::career
