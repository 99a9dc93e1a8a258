/*
 * Folds the slip along and across the wheel into one normalised slip, reads a single friction
 * curve with it, and splits the result back into two forces. TyreModel::from copies a contact's
 * coefficients and derives two ratios from them, which tyreForce then reads on each call without
 * keeping state.
 */
#include "race/tyre_model.h"

#include <algorithm>
#include <cmath>

namespace physics {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kFloatEpsilon = 1.1920929e-7f;

float blendOf(float longitudinalMu, float lateralStiffness, float lateralMu, float longitudinalStiffness) {
    const float divisor = lateralMu * longitudinalStiffness;
    return divisor != 0.0f ? (longitudinalMu * lateralStiffness) / divisor : 0.0f;
}

}  // namespace

TyreModel TyreModel::from(const assets::DynamicsContact& contact) {
    TyreModel m;
    m.lateralStiffness = contact.lateralStiffness;
    m.longitudinalStiffness = contact.longitudinalStiffness;
    m.lateralMu = contact.lateralMu;
    m.longitudinalMu = contact.longitudinalMu;
    m.b = contact.magicFormulaB;
    m.c = contact.magicFormulaC;
    m.d = contact.magicFormulaD;
    m.e = contact.magicFormulaE;
    m.eOverB = m.b != 0.0f ? m.e / m.b : 0.0f;
    m.blend = blendOf(m.longitudinalMu, m.lateralStiffness, m.lateralMu, m.longitudinalStiffness);
    return m;
}

// blend is derived from lateralMu, so writing the field alone would leave it stale; halving the
// friction doubles blend.
void TyreModel::setLateralMu(float mu) {
    lateralMu = mu;
    blend = blendOf(longitudinalMu, lateralStiffness, lateralMu, longitudinalStiffness);
}

// Free rolling gives about 0 and a locked wheel -1: w 50, radius 0.3 and speed 15 give 15 / 15 - 1
// = 0. The epsilon keeps the quotient finite at standstill.
float longitudinalSlip(float w, float radius, float speed, float angle) {
    const float a = std::clamp(angle, -kHalfPi, kHalfPi);
    return w * radius / (std::cos(a) * speed + kFloatEpsilon) - 1.0f;
}

std::pair<float, float> tyreForce(const TyreModel& m, float slip, float angle, float load) {
    const float t = std::tan(angle);
    // A direction without friction (a tyre part that sets no LateralMu) has no normalised slip
    // rather than an infinite one.
    const float sy = m.lateralMu > 0.0f ? m.lateralStiffness * t / (load * m.lateralMu) : 0.0f;
    const float sx = m.longitudinalMu > 0.0f ? m.longitudinalStiffness * slip / (load * m.longitudinalMu) : 0.0f;
    const float r = std::sqrt(sx * sx + sy * sy);
    // f rises from blend at r = 0 to 1 at r = 2 pi, so the cut-off makes no jump; with blend 0.6,
    // r = pi gives 0.8.
    const float f = r >= kTwoPi ? 1.0f : (m.blend + 1.0f) * 0.5f - 0.5f * (1.0f - m.blend) * std::cos(r * 0.5f);
    const float y = m.d * std::sin(m.c * std::atan(m.b * r * (1.0f - m.e) + m.b * m.eOverB * std::atan(m.b * r)));
    // Without slip or angle y is 0 too, and the epsilon makes q 0 instead of 0 / 0.
    const float q = y / (std::sqrt(slip * slip + (f * t) * (f * t)) + kFloatEpsilon);
    return {m.longitudinalMu * load * slip * q, m.lateralMu * load * t * f * q};
}

}  // namespace physics
