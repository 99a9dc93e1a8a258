// The test drive outside the garage: one to four cars on a flat ground rev on the brake, roll
// forward, pull away under automatic gears and accelerate hard, while the camera runs through
// three timed shots with fades between them. Simulation only; the screen draws it.
#pragma once

#include "core/math.h"
#include "race/collision_mesh.h"
#include "race/race_car.h"
#include "race/vehicle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game::career {

class TestDriveScene {
public:
    struct Car {
        std::unique_ptr<physics::Vehicle> vehicle;
        physics::VehicleControls controls;
        std::int32_t phase = 0;
        float phaseTime = 0.0f;
        float rollSpeed = 0.0f;  // m/s pushed onto the car while it rolls in neutral, 0..1
    };

    explicit TestDriveScene(const std::vector<const RaceCar*>& raceCars);

    // Runs as many 1/60 s frames as `dt` and the time left over from earlier calls hold.
    void step(float dt);
    // From the last shot ends the show; earlier cuts to the next shot and moves every car on.
    void select();
    // The engine sound's level: quieter once the first car drives away.
    float engineLevel() const;

    physics::CollisionMesh ground;
    std::vector<Car> cars;
    std::int32_t shot = 0;  // 0..3 the camera's shots, 4 the show is over
    float shotTime = 0.0f;
    core::Vec3 eye;
    core::Vec3 target;
    float fade = 1.0f;       // 1 fully faded out, 0 clear
    float fadeShown = 1.0f;  // this frame's fade, 0..1
    float carry = 0.0f;

private:
    void frame();
    void script(Car& car, float dt);
    void camera(float dt);
};

}  // namespace game::career
