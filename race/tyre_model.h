// A tyre's forces from its longitudinal slip, slip angle and load: a combined-slip form of the
// magic formula.
#pragma once

#include "gamedata/car_dynamics.h"

#include <utility>

namespace physics {

struct TyreModel {
    float lateralStiffness = 0.0f;
    float longitudinalStiffness = 0.0f;
    float lateralMu = 0.0f;
    float longitudinalMu = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float e = 0.0f;
    float eOverB = 0.0f;
    // The lateral weight of the combined slip at zero slip.
    float blend = 0.0f;

    static TyreModel from(const assets::DynamicsContact& contact);
    // Wear lowers the lateral friction; the blend follows it.
    void setLateralMu(float mu);
};

float longitudinalSlip(float w, float radius, float speed, float angle);
// The longitudinal force first, then the lateral force, in newtons in the wheel's directions.
std::pair<float, float> tyreForce(const TyreModel& model, float slip, float angle, float load);

}  // namespace physics
