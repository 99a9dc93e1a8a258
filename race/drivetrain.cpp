/*
 * Computes engine torque, gear ratios, clutch state and the torque passed between engine and
 * driven wheels. Within a step the order matters: the engine's torque goes into transmit, which
 * adds the wheels' load to it, and engineAcceleration divides the result by the inertia. Once the
 * caller has the new engine speed, lockWheels derives the driven wheels' speeds from it. Gear 0 is
 * reverse, 1 neutral and 2 upwards are forward, and neutral cuts the coupling whatever the clutch
 * does.
 */
#include "race/drivetrain.h"

#include "race/vec_math.h"

#include <algorithm>
#include <cmath>

namespace physics {
namespace {

constexpr float kReverseRatioScale = 0.6f;
constexpr int kMaxForwardGears = 6;
// The engine's drive torque is the curve's factor of MaxTorque scaled by this.
constexpr float kTorqueScale = 2.8f;
constexpr float kNitroBrakingStretch = 1.45f;
constexpr float kLockEngagement = 0.99f;
// An engaging clutch passes at most this (per driven wheel, times the ratio in forward gears).
constexpr float kForwardClutchTorque = 160.0f;
constexpr float kReverseClutchTorque = 500.0f;
// The slip ramp in transmit multiplies by 0.1, the inverse of this limit; changing just one of
// them makes the torque jump there.
constexpr float kFullClutchSlip = 10.0f;

// Neutral has ratio 0, and an inverse of 0 keeps infinities out of the products.
float inverse(float v) { return v != 0.0f ? 1.0f / v : 0.0f; }

}  // namespace

Engine::Engine(const assets::CarDynamics& dynamics)
    : maxTorque(dynamics.maxTorque),
      inertia(dynamics.engineInertia),
      powerRangeMin(dynamics.powerRangeMin),
      powerRangeMax(dynamics.powerRangeMax) {
    // Converted once to rad/s, the unit of engine speed. The power range stays in rpm, which is
    // why torque converts before calling spool.
    curveX.reserve(dynamics.torqueCurveX.size());
    for (float rpm : dynamics.torqueCurveX)
        curveX.push_back(rpm * kRpmToRadPerSecond);
    curveY = dynamics.torqueCurveY;
    // Missing factors count as 0 and surplus ones are dropped, so both lists can share an index.
    curveY.resize(curveX.size(), 0.0f);
}

// Interpolates between neighbouring points and holds the end values outside them. Between 100
// rad/s at 0.5 and 200 rad/s at 1.0, a speed of 150 gives 0.75. Points must be in rising order of
// speed.
float Engine::curveFactor(float w) const {
    if (curveX.empty())
        return 0.0f;
    const float x = std::clamp(w, curveX.front(), std::max(curveX.front(), curveX.back()));
    for (std::size_t i = 1; i < curveX.size(); ++i) {
        if (curveX[i] >= x) {
            const float span = curveX[i] - curveX[i - 1];
            const float t = span != 0.0f ? (x - curveX[i - 1]) / span : 0.0f;
            return curveY[i - 1] + (curveY[i] - curveY[i - 1]) * t;
        }
    }
    return curveY.back();
}

// Share of the boost available at this speed, fading in over the first tenth of the power range.
// For 3000 to 7000 rpm the fade ends at 3400; at 3200 it gives 3200/7000 x 0.5 = 0.23.
float Engine::spool(float rpm, float boost) const {
    if (boost == 1.0f)
        return 0.0f;
    const float s = powerRangeMax > 0.0f ? std::clamp(rpm / powerRangeMax, 0.0f, 1.0f) : 0.0f;
    const float m = powerRangeMin + 0.1f * (powerRangeMax - powerRangeMin);
    if (rpm < m) {
        const float f = powerRangeMin < m ? std::clamp((rpm - powerRangeMin) / (m - powerRangeMin), 0.0f, 1.0f) : 0.0f;
        return s * f;
    }
    return s;
}

float Engine::torque(float w, const Demand& demand) const {
    float t = 0.0f;
    if (demand.drive) {
        t = curveFactor(w) * maxTorque * demand.throttle * kTorqueScale *
            ((demand.boost - 1.0f) * spool(w * kRadPerSecondToRpm, demand.boost) + 1.0f);
        if (demand.nitro && demand.nitroLeft)
            t *= demand.nitroFactor;
    }
    // Engine braking grows with speed towards the curve's last point; a curve ending at 0 rpm
    // has no speed to measure against and brakes nothing.
    if (!curveX.empty() && curveX.back() != 0.0f) {
        const float k = demand.nitro ? kNitroBrakingStretch : 1.0f;
        // Off the throttle at half the curve's last speed this takes off exactly maxTorque. It
        // applies without drive too, and nitro weakens it.
        t -= (1.0f - demand.throttle) * (w / (k * curveX.back())) * maxTorque * 2.0f;
    }
    return t;
}

Gearbox::Gearbox(const assets::CarDynamics& dynamics)
    : ratios(dynamics.gearRatios), reverseRatio(dynamics.reverseGearRatio * kReverseRatioScale) {}

bool Gearbox::select(int wanted) {
    // Five ratios make gear 6 the top one, read from ratios[4]; with no ratios neutral is the
    // highest.
    const int top = std::min(static_cast<int>(ratios.size()), kMaxForwardGears) + 1;
    const int g = std::clamp(wanted, 0, top);
    if (g == gear)
        return false;
    previousGear = gear;
    gear = g;
    ratio = g == 1 ? 0.0f : (g == 0 ? reverseRatio : ratios[g - 2]);
    inverseRatio = inverse(ratio);
    return true;
}

// Engage wins if both flags are set. With neither, an engaging clutch carries on and a free or
// locked one stays as it is. At rate 4 and dt 0.05 engagement grows by 0.2 per call.
void Clutch::update(bool engage, bool release, float rate, float dt) {
    if (engage) {
        if (state == Locked)
            return;
        if (state == Free) {
            state = Engaging;
            engagement = 0.0f;
        }
    } else if (release) {
        state = Free;
        engagement = 0.0f;
        return;
    } else if (state != Engaging) {
        return;
    }
    engagement = std::clamp(engagement + rate * std::max(0.0f, dt), 0.0f, 1.0f);
    if (engagement > kLockEngagement)
        state = Locked;
}

// Changes both torques in place. Locked, the engine takes on the wheels' torque through the
// gearing; engaging, friction pulls the two speeds together; free, nothing passes. Engagement
// itself doesn't scale the torque, it just decides when the clutch locks.
void Coupling::transmit(const Clutch& clutch, const Gearbox& gearbox, const std::vector<DrivenWheel>& wheels,
                        float engineSpeed, const float* wheelSpeeds, float& engineTorque, float* wheelTorques) {
    if (gearbox.gear == 1)
        return;
    if (clutch.state == Clutch::Locked) {
        for (std::size_t i = 0; i < wheels.size(); ++i)
            if (wheels[i].driven)
                engineTorque += wheelTorques[i] * wheels[i].inverseFinalDrive * gearbox.inverseRatio;
    } else if (clutch.state == Clutch::Engaging) {
        const float k = gearbox.gear == 0 ? kReverseClutchTorque : kForwardClutchTorque * gearbox.ratio;
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            if (!wheels[i].driven)
                continue;
            // Slip is measured at the engine's side of the gearing. In a forward gear of ratio 3,
            // k is 480, so a slip of 5 rad/s takes 240 from the engine and gives 240 to the wheel.
            const float d = engineSpeed - std::fabs(gearbox.ratio) * wheels[i].finalDrive * wheelSpeeds[i];
            const float slip = std::fabs(d);
            const float t = sign(d) * k * (slip < kFullClutchSlip ? slip * 0.1f : 1.0f);
            engineTorque -= t;
            wheelTorques[i] += sign(gearbox.ratio) * t;
        }
    }
}

float Coupling::engineAcceleration(const Clutch& clutch, const Gearbox& gearbox, const Engine& engine,
                                   const std::vector<DrivenWheel>& wheels, float engineTorque) {
    // A locked clutch makes the engine turn the driven wheels as well: a wheel of inertia 2 behind
    // ratio 2 and final drive 4 adds 0.25.
    float inertia = engine.inertia;
    if (clutch.state == Clutch::Locked && gearbox.gear != 1)
        for (const auto& wheel : wheels)
            if (wheel.driven)
                inertia += wheel.inertia * std::fabs(gearbox.inverseRatio) * wheel.inverseFinalDrive;
    return inertia != 0.0f ? engineTorque / inertia : 0.0f;
}

// Overwrites the driven wheels' speeds, so it has to follow the engine speed's update. At 300
// rad/s with ratio 3 and final drive 4 a wheel turns at 25 rad/s.
void Coupling::lockWheels(const Clutch& clutch, const Gearbox& gearbox, const std::vector<DrivenWheel>& wheels,
                          float engineSpeed, float* wheelSpeeds) {
    if (clutch.state != Clutch::Locked || gearbox.gear == 1)
        return;
    for (std::size_t i = 0; i < wheels.size(); ++i)
        if (wheels[i].driven)
            wheelSpeeds[i] = engineSpeed * gearbox.inverseRatio * wheels[i].inverseFinalDrive;
}

}  // namespace physics
