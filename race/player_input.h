// The player's side of a race frame: driving actions shaped into the player's car controls
// (gears, forward and reverse, pedal curves, steering for keys, pads and wheels), and a steering
// wheel's force-feedback levels from the state of the car.
#pragma once

#include "core/math.h"
#include "race/vehicle.h"

#include <array>
#include <cstdint>

namespace game {

class PlayerInput {
public:
    // One frame's "DRIVER1" actions.
    struct Raw {
        float throttle = 0;
        float brake = 0;
        float reverse = 0;
        float handbrake = 0;
        float steering = 0;
        bool nitro = false;
        bool gearUp = false;
        bool gearDown = false;
    };

    PlayerInput(float steeringFactor, float sensitivity, bool useWheel, bool speedSteering);

    // The player's controls for this frame; may change the vehicle's gear.
    physics::VehicleControls update(const Raw& raw, physics::Vehicle& vehicle, float dt);

    float gain = 1;
    float exponent = 1;
    float sensitivity = 0;
    bool useWheel = false;
    bool speedSteering = false;
    float state = 0;
};

// The viewed car as the wheel feedback reads it.
struct FeedbackCar {
    float speed = 0;
    std::array<float, 4> smoke{};
    std::array<float, 4> skid{};
    std::array<float, 4> lift{};
    std::array<bool, 4> onGround{};
    std::array<std::int32_t, 4> surface{};
    float smokeMean = 0;
    float skidMean = 0;
    float lateralMean = 0;
    float suspensionValue = 0;
    float nitroValue = 0;
    bool nitroRumble = false;
    float knockLevel = 0;
    core::Vec3 knockDirection;
};

class WheelFeedback {
public:
    struct Forces {
        float springCoefficient = 0;
        float springSaturation = 0;
        float damperCoefficient = 0;
        float constantForce = 0;
        bool rumbleOn = false;
        float rumbleMagnitude = 0;
        float rumblePeriod = 0;
        std::int32_t knockKind = 0;
        float knockMagnitude = 0;
        bool released = false;
    };

    Forces update(const FeedbackCar& car, float strength, float dt);

    std::array<float, 4> wheels{};
    bool primed = false;
};

// The scale of every strength-dependent level, from the car's own wheel lifts.
float feedbackScale(const FeedbackCar& car, float strength);

}  // namespace game
