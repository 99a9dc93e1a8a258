// The race's driving camera: two chase views behind the followed car and an in-car view, with a
// speed-dependent lens, a smoothed orbit that lags the car's turns, a pull-in when a wall stands
// between car and camera, and a small random shake that grows with speed, nitro and rough ground.
// World units are centimetres, +y is up; the look direction of yaw and pitch is
// (-sin yaw cos pitch, sin pitch, cos yaw cos pitch).
#pragma once

#include <array>
#include <cstdint>

#include "core/math.h"

namespace physics {
class CollisionMesh;
}

namespace game {

class CameraShake {
public:
    struct Car {
        float roughness = 0;
        bool nitro = false;
        float speed = 0;             // m/s
        float baseAmplitude = -1;    // negative: from the speed
        float durationScale = 1;
    };
    struct Profile {
        float minAmplitude = 0;
        float maxAmplitude = 0;
        float minDuration = 0;
        float maxDuration = 0;
    };

    // The next draw of the minimal standard generator, (seed - 1) / 2^31.
    float roll();
    void update(const Car& car, float dt);
    void ease(const Profile& profile, float dt);
    void retarget(const Profile& profile);
    void jolt(float amplitude, float durationScale);

    float t = 0;
    float duration = 0;
    std::array<float, 2> from{};  // pitch, yaw
    std::array<float, 2> to{};
    std::array<float, 2> current{};  // added to the camera's look angles
    std::uint32_t seed = 1;
};

class ChaseCamera {
public:
    enum View : int { Near = 0, Far = 1, Farther = 2, InCar = 6 };

    // What the session gives each frame for the followed car.
    struct Inputs {
        float pan = 0;           // -1..1
        bool lookBack = false;
        bool nitro = false;
        float forwardSpeed = 0;  // m/s
        float roughness = 0;
        float acceleration = 0;  // m/s per s
        float rollRate = 0;      // rad/s about the car's forward axis
        float knock = 0;
    };

    void setView(View v);
    View nextView();
    // `placement`: the car's drawn placement; `speed`: the length of its velocity; `mesh`: the
    // route's collision for the wall pull-in, or null.
    void update(const core::Mat4& placement, float speed, float dt, const Inputs& in,
                const physics::CollisionMesh* mesh);
    void updateInCar(const core::Mat4& placement, const Inputs& in, float dt);
    void updateLens(const Inputs& in, float speed, float dt);
    void crashJolt(float knock, float scale, float dt);
    core::Mat4 viewMatrix() const;

    float joltClock = 0;
    bool widescreen = false;
    bool nitro = false;
    float lens = 1;
    float speedBlur = 0;
    CameraShake shake;
    View view = Near;
    bool snap = true;
    bool lookBack = false;
    float pan = 0;
    core::Vec3 offset;
    core::Vec3 eye;
    float yaw = 0;
    float pitch = 0;
    float headPitch = 0;
    float headRoll = 0;
    core::Mat4 inCarView;
};

}  // namespace game
