// A car's drivetrain as the vehicle step drives it: the engine with its torque curve, turbo,
// engine braking and nitro; the gearbox; the clutch; and the coupling that passes torque
// between the engine and the driven wheels. Speeds are angular, in rad/s.
#pragma once

#include "gamedata/car_dynamics.h"

#include <cstdint>
#include <vector>

namespace physics {

class Engine {
public:
    struct Demand {
        float throttle = 0.0f;  // 0..1
        bool drive = false;     // the engine may produce drive torque
        float boost = 1.0f;     // turbo boost factor, 1 for none
        bool nitro = false;     // nitro is burning
        float nitroFactor = 1.0f;
        bool nitroLeft = false;
    };

    Engine() = default;
    explicit Engine(const assets::CarDynamics& dynamics);

    // The torque curve's factor at an engine speed, clamped to the curve's ends.
    float curveFactor(float w) const;
    // How far the turbo has spooled up at an engine speed in rpm: 0 to 1.
    float spool(float rpm, float boost) const;
    // Crankshaft torque in newton-metres: drive torque less engine braking.
    float torque(float w, const Demand& demand) const;

    std::vector<float> curveX;  // rad/s
    std::vector<float> curveY;  // factor of maxTorque
    float maxTorque = 0.0f;
    float inertia = 0.0f;
    float powerRangeMin = 0.0f;  // rpm
    float powerRangeMax = 0.0f;
};

class Gearbox {
public:
    Gearbox() = default;
    explicit Gearbox(const assets::CarDynamics& dynamics);

    // Selects a gear (0 reverse, 1 neutral, 2.. forward, at most six forward gears); returns
    // whether it changed.
    bool select(int gear);

    std::vector<float> ratios;
    float reverseRatio = 0.0f;
    std::int32_t gear = 2;
    std::int32_t previousGear = 2;
    float ratio = 0.0f;
    float inverseRatio = 0.0f;
};

class Clutch {
public:
    enum State : std::int32_t { Free = 0, Engaging = 1, Locked = 2 };

    void update(bool engage, bool release, float rate, float dt);

    std::int32_t state = Free;
    float engagement = 0.0f;
};

struct DrivenWheel {
    bool driven = false;
    float finalDrive = 0.0f;
    float inverseFinalDrive = 0.0f;
    float inertia = 0.0f;
};

// The torque path between engine and driven wheels by clutch state and gear. Wheel arrays are
// indexed like the driven-wheel list.
struct Coupling {
    static void transmit(const Clutch& clutch, const Gearbox& gearbox, const std::vector<DrivenWheel>& wheels,
                         float engineSpeed, const float* wheelSpeeds, float& engineTorque, float* wheelTorques);
    static float engineAcceleration(const Clutch& clutch, const Gearbox& gearbox, const Engine& engine,
                                    const std::vector<DrivenWheel>& wheels, float engineTorque);
    static void lockWheels(const Clutch& clutch, const Gearbox& gearbox, const std::vector<DrivenWheel>& wheels,
                           float engineSpeed, float* wheelSpeeds);
};

}  // namespace physics
