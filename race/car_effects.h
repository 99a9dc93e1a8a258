// Per-car records a race keeps around the vehicle step: the wheels' smoke, skid and bumps with
// the rolling and impact sound values; the drag and shake of wheels off the road; and the wear
// of tyres and brakes, which lowers the car's grip and brake torque.
#pragma once

#include "core/math.h"
#include "gamedata/car_dynamics.h"
#include "race/vehicle.h"

#include <array>
#include <cstdint>
#include <utility>

namespace game {

struct CarEffects {
    struct Wheel {
        bool onGround = false;
        std::int32_t surface = 0;
        float smoke = 0.0f;
        float skid = 0.0f;
        float lateral = 0.0f;
        core::Vec3 position;  // world units
        float compression = 0.0f;
        float previousCompression = 0.0f;
    };

    void update(const physics::Vehicle& vehicle, float dt, bool player);

    std::array<Wheel, 4> wheels{};
    float smokeMean = 0.0f;
    float skidMean = 0.0f;
    float lateralMean = 0.0f;
    float intensity = 0.0f;
    bool offRoad = false;
    std::int32_t rollPitch = 0;
    float pitchOffset = 0.0f;
    float impact = 0.0f;
    std::int32_t impactPitch = 0;
    std::int32_t impactCount = 0;
    std::int32_t impactSize = 0;
    float impactScale = 0.0f;
    float impactStrength = 0.0f;
    core::Vec3 impactPoint;  // world metres
    std::array<std::int32_t, 4> bumps{};
    core::Vec3 previousVelocity;
    bool hasPrevious = false;
    std::uint32_t random = 1;
};

struct OffroadDrag {
    // Adds this step's drag and kicks to the vehicle's extra force and torque; mild on a wet road.
    void apply(physics::Vehicle& vehicle, float dt, bool mild);

    float drag = 0.0f;
    float shake = 0.0f;
    bool kicked = false;
    std::uint32_t random = 1;
};

struct CarWear {
    // The base lateral mu (a's last tyre contact) and base brake torque (b's last wheel).
    static std::pair<float, float> bases(const assets::CarDynamics& a, const assets::CarDynamics& b);
    void step(physics::Vehicle& vehicle, const CarEffects& effects, float extra, float dt, bool showOff,
              bool brakeWearOn);

    float tyreBase = 0.0f;
    float brakeBase = 0.0f;
    float tyreWear = 0.0f;
    float brakeWear = 0.0f;
};

}  // namespace game
