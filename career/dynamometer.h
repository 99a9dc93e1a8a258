// The rolling road of the career workshop: one garage car on rollers driven through a fixed
// programme (idle on the brake, a lead-in in neutral, a full-throttle run from third gear up
// through the gears, coasting to a stop), with its speed, torque and power figures and the
// torque and power curves sampled in third gear.
#pragma once

#include "core/crt_random.h"
#include "race/collision_mesh.h"
#include "race/race_car.h"
#include "race/vehicle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game::career {

class Dynamometer {
public:
    // Rpm between two samples of the curves.
    static constexpr float kSampleRpm = 74.62f;

    // The car's noise is drawn from `random`, which must outlive the dynamometer.
    Dynamometer(const RaceCar& car, bool imperial, core::CrtRandom& random);

    // Begins the lead-in; only from idle.
    void start();
    // Runs as many 1/60 s frames as `dt` and the time left over from earlier calls hold.
    void step(float dt);
    // Whether a beep is due (the run's start, its end, the car stopped); clears it.
    bool takeWarning();
    // The engaged gear: "R", "N" or the forward gear's number.
    std::string gear() const;
    // The nearest integer, halves to the even neighbour.
    static std::int32_t whole(float value);

    std::unique_ptr<physics::CollisionMesh> ground;
    std::unique_ptr<physics::Vehicle> vehicle;
    bool imperial = false;
    core::CrtRandom& random;
    std::int32_t state = 0;  // 0 idle, 1 lead-in, 2 run, 3 run over, 4 stopped
    float carry = 0.0f;
    float leadIn = 0.0f;
    float shiftDelay = 0.0f;
    bool warning = false;
    float topRpm = 0.0f;
    float peakRpm = 0.0f;
    float peakSpeed = 0.0f;
    float peakTorque = 0.0f;
    float peakPower = 0.0f;
    float peakPowerRpm = 0.0f;
    std::int32_t rpmShown = 0;
    std::int32_t peakRpmShown = 0;
    std::int32_t speedShown = 0;
    std::int32_t peakSpeedShown = 0;
    std::int32_t torqueShown = 0;
    std::int32_t powerShown = 0;
    float nextSampleRpm = 0.0f;
    std::vector<float> torqueCurve;
    std::vector<float> powerCurve;
    std::int32_t sampleSpan = 0;

private:
    void frame();
    void shiftUp();
    void push();
    void clearPeaks();
    void readouts();
};

}  // namespace game::career
