/*
 * Shapes raw driving actions into vehicle controls and derives a steering wheel's force levels
 * from the car's state. PlayerInput::update settles the gear first, because the gear decides which
 * action acts as the throttle, and keeps the steering position between frames.
 * WheelFeedback::update smooths the wheel lifts, derives a common scale from them and applies it
 * to most of the forces.
 */
#include "race/player_input.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// These match the gearbox's numbering, where 1 is neutral.
constexpr int kReverse = 0;
constexpr int kFirst = 2;
// Steering moves back towards the centre three times faster than it turns out.
constexpr float kReturnRate = 1.83f;
// Per second: full deflection takes about 1.64 seconds to build and 0.55 to undo.
constexpr float kTurnRate = 0.61f;

// Grip is 1 with no smoke or skid on the first two wheels and 0 with both at 1. Equal lifts give
// balance 0.75 and factor 1, so strength 0.5 yields a scale of 1. The factor runs from 0.5 to 1.9.
float scaleFrom(const FeedbackCar& car, const std::array<float, 4>& w, float strength) {
    const float grip = ((2 - car.smoke[0] - car.skid[0]) + (2 - car.smoke[1] - car.skid[1])) * 0.25f;
    const float balance = ((w[0] + w[1]) * 0.5f + 10 - (w[2] + w[3]) * 0.5f) * 0.1f - 0.25f;
    const float factor = balance < 0.5f ? 0.5f : std::min(balance, 1.2f) * 2 - 0.5f;
    return std::clamp((strength + 0.5f) * grip * factor, 0.0f, 100.0f);
}

// A level computed in ten-thousandths, truncated as the device's effect units are.
float level(float tenThousandths) { return std::trunc(tenThousandths) / 10000.0f; }

}  // namespace

PlayerInput::PlayerInput(float steeringFactor, float steeringSensitivity, bool wheel, bool speedDependent)
    : gain(steeringFactor > 0 ? steeringFactor : 1.0f),
      sensitivity(std::clamp(steeringSensitivity, 0.0f, 1.0f)),
      useWheel(wheel),
      speedSteering(speedDependent) {
    // Sensitivity 0 gives exponent 2.45 and 1 gives 0.8, so half deflection becomes about 0.18 or
    // 0.57.
    exponent = (1 - sensitivity) * 1.65f + 0.8f;
}

physics::VehicleControls PlayerInput::update(const Raw& raw, physics::Vehicle& vehicle, float dt) {
    // Manual shifts only; an up request wins when both are set.
    if (!vehicle.automatic && (raw.gearUp || raw.gearDown))
        vehicle.setGear(vehicle.gearbox.gear + (raw.gearUp ? 1 : -1));
    const float speed = vehicle.forwardSpeed();
    physics::VehicleControls controls;
    const float b = std::clamp(raw.brake, 0.0f, 1.0f);
    controls.brake = b * b * b;
    controls.handbrake = raw.handbrake > 0.5f ? 1.0f : 0.0f;
    controls.nitro = raw.nitro;
    // Throttle takes the car out of reverse at any speed, but reverse engages only when it is
    // nearly still. Both apply to manual gearboxes too.
    if (raw.throttle > 0.2f && vehicle.gearbox.gear == kReverse)
        vehicle.setGear(kFirst);
    else if (raw.reverse > 0.2f && std::fabs(speed) < 1 && vehicle.gearbox.gear != kReverse)
        vehicle.setGear(kReverse);
    // In reverse the reverse action is the throttle. Squaring softens the start: 0.5 becomes 0.25.
    const float pedal = std::clamp(vehicle.gearbox.gear == kReverse ? raw.reverse : raw.throttle, 0.0f, 1.0f);
    controls.throttle = pedal * pedal;

    float s = std::clamp(raw.steering, -1.0f, 1.0f);
    if (useWheel) {
        // A wheel sets the position directly, with no rate limit; it may pass 1 until the final
        // clamp.
        state = (1 + sensitivity) * s;
    } else {
        if (s != 0)
            s = std::copysign(std::pow(std::fabs(s), exponent), s);
        float target = s;
        if (speedSteering) {
            // The reach shrinks with speed: 0.625 of full at 70 mph, and a quarter from 140 mph
            // on.
            const float mph = std::fabs(speed) * 2.235f;
            target = s * ((1 - std::min(140.0f, mph) / 140) * 0.75f + 0.25f);
        }
        // The faster rate applies when the input is released or the position must move against the
        // input's side.
        const float rate = dt * (s * (target - state) <= 0 ? kReturnRate : kTurnRate);
        state += std::clamp(target - state, -rate, rate);
    }
    controls.steering = std::clamp(gain * 0.83f * state, -1.0f, 1.0f);
    return controls;
}

float feedbackScale(const FeedbackCar& car, float strength) { return scaleFrom(car, car.lift, strength); }

WheelFeedback::Forces WheelFeedback::update(const FeedbackCar& car, float strength, float dt) {
    // The first call takes the lifts whole; later ones follow by at most 150 a second, 1.5 at dt
    // 0.01, so jolts are spread out.
    if (!primed) {
        wheels = car.lift;
    } else {
        const float most = 150 * dt;
        for (std::size_t i = 0; i < 4; ++i)
            wheels[i] += std::clamp(car.lift[i] - wheels[i], -most, most);
    }
    primed = true;
    const float scale = scaleFrom(car, wheels, strength);
    const float speed = car.speed;
    const float r = (car.suspensionValue + 1) * (wheels[0] - wheels[1]) * 0.5f;
    // At r = 3 this is 63, which at scale 1 makes a pull of 0.315, with the sign of r.
    const float d = std::trunc(std::fabs(r) / 12 * 255);

    Forces forces;
    forces.springCoefficient = std::min(1.0f, level(937.5f * speed));
    forces.springSaturation = std::clamp(level(125 * scale * speed), 0.0f, 1.0f);
    // Damping is strongest at rest, 0.35 at scale 1, and gone from speed 20.
    forces.damperCoefficient = std::clamp(level(std::clamp((20 - speed) * 3.5f, 0.0f, 70.0f) * scale * 50), 0.0f, 1.0f);
    const float pull = level(std::min(d, 200.0f) * scale * 50);
    forces.constantForce = std::clamp(r > 0 ? pull : -pull, -1.0f, 1.0f);

    if (car.knockLevel > 0.1f) {
        const float l = car.knockLevel * 255;
        // Knocks nearly along z get kinds 1 and 2 by direction; all others are kind 3, with the
        // sign of x in the magnitude.
        if (car.knockDirection.z > 0.95f) {
            forces.knockKind = 1;
            forces.knockMagnitude = std::min(1.0f, level(l));
        } else if (car.knockDirection.z < -0.95f) {
            forces.knockKind = 2;
            forces.knockMagnitude = std::min(1.0f, level(car.knockLevel * 180));
        } else {
            forces.knockKind = 3;
            forces.knockMagnitude = std::min(1.0f, level(l));
            if (car.knockDirection.x < 0)
                forces.knockMagnitude = -forces.knockMagnitude;
        }
    }
    if ((car.surface[0] != 0 || car.surface[1] != 0) && speed >= 1) {
        forces.rumbleOn = true;
        forces.rumbleMagnitude = std::clamp(level(3000 * scale), 0.0f, 1.0f);
        // Faster driving shortens the period: 110 at speed 10, and 20 from speed 20 on.
        forces.rumblePeriod = std::clamp(std::trunc(200 - 9 * speed), 20.0f, 150.0f);
    }
    // Comes after the surface rumble so that nitro replaces it. At scale 1 a nitroValue of 1 gives
    // 0.06.
    if (car.nitroRumble) {
        forces.rumbleOn = true;
        forces.rumbleMagnitude = std::clamp(level((car.nitroValue * 140 - 110) * 20 * scale), 0.0f, 1.0f);
        forces.rumblePeriod = 30;
    }
    forces.released = !car.onGround[0] && !car.onGround[1];
    return forces;
}

}  // namespace game
