/*
 * Derives smoke, skid and impact values from the simulated vehicle, and feeds off-road drag and
 * wear back into it. CarEffects only reads the vehicle, while OffroadDrag adds to its extra force
 * and torque and CarWear changes its friction values. CarWear takes the wheel results of
 * CarEffects, so update() should run first in a step for the wear to use current values. Much of
 * the state carries over from call to call, and several smoothing factors are per call, so the
 * results depend on the step rate.
 */
#include "race/car_effects.h"

#include "race/minimal_random.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using physics::Vec3;
using physics::operator+;
using physics::operator-;
using physics::operator*;

constexpr float kBumpTravel = 0.085f;
constexpr float kImpactThreshold = 50.0f;
// Off-road drag floors by (mild ? 3 : 0) + min(surface, 2).
constexpr float kDragFloor[6] = {0.0f, -20.0f, -5.0f, 0.0f, -10.0f, -5.0f};

}  // namespace

void CarEffects::update(const physics::Vehicle& vehicle, float dt, bool player) {
    const std::size_t count = std::min<std::size_t>(4, vehicle.wheels.size());
    bool allGrounded = true;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& w = vehicle.wheels[i];
        Wheel& e = wheels[i];
        e.onGround = w.touching && w.groundNormalY > 0.5f;
        // A lifted wheel keeps its last surface and compression, so on landing the compression is
        // compared with the value from before it left the ground.
        if (!e.onGround) {
            e.lateral = e.smoke = e.skid = 0.0f;
            allGrounded = false;
            continue;
        }
        // Zero marks the offset as due for a new draw further down, so a change of surface changes
        // the pitch.
        if (w.surface != e.surface)
            pitchOffset = 0.0f;
        e.surface = w.surface;
        e.position = w.contactPoint * 100.0f;
        e.previousCompression = e.compression;
        e.compression = w.compression;

        const float n = w.load;
        const float q = w.contactSpeed;
        const float s = physics::length(w.slide);
        const float u = q > 0.0f ? s * 30.0f / std::sqrt(q) : 0.0f;
        const float v = q > 0.0f ? s * 40.0f / q : 0.0f;
        e.lateral = q > 4.0f ? std::min(1.0f, std::fabs(w.slide.x) / q) : 0.0f;

        float smokeAmount = 0.0f;
        if (q >= 0.15f) {
            // Below v = 100, a slide of 2.5 times the contact speed, the term is negative and
            // gives no smoke. The divisor is smallest at q = 8, where smoke comes most easily.
            const float b = ((v < 100.0f ? -4.0f : v - 4.0f) * n / 20000.0f * 10.0f) / ((q - 8.0f) * (q - 8.0f) + 10.0f);
            smokeAmount = b < 0.0f ? 0.0f : std::min(1.0f, b) * 0.5f;
        }
        // With at most 0.5 added and half kept, smoke levels off at 1.0; skid below does the same
        // with 0.7 and 0.3.
        e.smoke = e.smoke * 0.5f + smokeAmount;

        float skidAmount = 0.0f;
        if (q >= 1.0f) {
            const float threshold = e.surface == 0 ? 100.0f : 10.0f;
            // Surface 0 needs ten times the slip of the others: q = 16 with a slide of 10 gives u
            // = 75, which can mark other surfaces but not surface 0. Subtracting the smoke lets
            // heavy smoke suppress the skid.
            const float b = q / 80.0f * n * (u < threshold ? -2.0f : u - 2.0f) / 30000.0f - e.smoke;
            skidAmount = b < 0.0f ? 0.0f : std::min(1.0f, b) * 0.7f;
        }
        e.skid = e.skid * 0.3f + skidAmount;

        if (player && std::fabs(e.compression - e.previousCompression) >= kBumpTravel)
            ++bumps[i];
    }

    smokeMean = skidMean = lateralMean = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        smokeMean += wheels[i].smoke;
        skidMean += wheels[i].skid;
        lateralMean += wheels[i].lateral;
    }
    // Divides by four whatever the wheel count, so a lifted or absent wheel counts as zero.
    smokeMean *= 0.25f;
    skidMean *= 0.25f;
    lateralMean *= 0.25f;
    // While a wheel is off the ground the offset is redrawn on each call.
    if (!allGrounded)
        pitchOffset = 0.0f;

    std::size_t dominant = 0;
    // Starting below zero makes the first wheel win when no wheel slides; ties also go to the
    // lower index.
    float most = -1.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float amount = wheels[i].onGround ? std::clamp(wheels[i].skid + wheels[i].smoke, 0.0f, 1.0f) : 0.0f;
        if (amount > most) {
            most = amount;
            dominant = i;
        }
    }
    const Wheel& d = wheels[dominant];
    intensity = d.lateral * 4.0f + d.skid + d.smoke;
    // A negative surface leaves the previous answer in place.
    if (d.surface >= 0)
        offRoad = d.surface != 0;

    const Vec3 velocity = vehicle.velocity();
    if (pitchOffset == 0.0f)
        pitchOffset = (static_cast<float>(nextMinimal(random) & 0x7fffu) / 32767.0f - 0.5f) * 8000.0f;
    // At speed 20 this is 34000, give or take the random 4000.
    rollPitch = static_cast<std::int32_t>(physics::length(velocity) * 200.0f + pitchOffset + 30000.0f);

    const auto contacts = vehicle.bodyContacts();
    // Without this the first call would take the car's whole speed for a knock.
    if (!hasPrevious) {
        previousVelocity = velocity;
        hasPrevious = true;
    }
    float strength = std::min(100000.0f, physics::length(velocity - previousVelocity) * 200.0f);
    Vec3 w = previousVelocity;
    // A knock against another car counts four times a knock against the track.
    if (contacts.carCount > 0) {
        w = previousVelocity - contacts.otherVelocity;
        strength *= 4.0f;
    }
    previousVelocity = velocity;
    const bool touching = contacts.rigidCount + contacts.springCount > 0;
    // Needs a velocity change of 0.25 since the last call, or a quarter of that against a car, and
    // also a contact, so braking alone is no impact.
    impactStrength = strength >= kImpactThreshold && touching ? strength : 0.0f;
    if (impactStrength > 0.0f) {
        impactScale = std::min(1.0f, strength * 0.0004f);
        // Size 1 starts at a strength of about 1250 and size 2 at about 2500.
        impactSize = std::min(2, static_cast<int>(2.0f * impactScale));
        impactPoint = contacts.meanPoint;
        ++impactCount;
        impactPitch = static_cast<std::int32_t>(physics::length(w) * 200.0f + 30000.0f);
        // Uses the speed before the knock, relative to the other car if there is one; 25 gives the
        // full 1.0, which fades in 0.2 seconds.
        impact = std::max(impact, std::clamp(physics::length(w) * 0.04f, 0.0f, 1.0f));
    }
    impact = std::max(0.0f, impact - 5.0f * dt);
}

// Drag builds up over calls by 0.1 per off-road wheel down to the surface's floor, and a wheel on
// surface 0 resets it for the wheels after it. Since drag is negative, the force opposes the local
// velocity and grows with the square of speed.
void OffroadDrag::apply(physics::Vehicle& vehicle, float dt, bool mild) {
    const Vec3 vl = vehicle.localVelocity();
    const float sp = physics::length(vl);
    shake = 0.0f;
    kicked = false;
    // Also the chance of a kick per off-road wheel: speed 25 with a step of 0.02 gives 0.1.
    const float a = std::clamp(dt * sp / 5.0f, 0.0f, 1.0f);
    const std::size_t count = std::min<std::size_t>(4, vehicle.wheels.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto& wheel = vehicle.wheels[i];
        if (!wheel.touching || !(wheel.groundNormalY > 0.5f))
            continue;
        if (wheel.surface == 0) {
            drag = 0.0f;
            continue;
        }
        shake = a;
        const int floor = (mild ? 3 : 0) + (wheel.surface < 0 ? 0 : std::min(wheel.surface, 2));
        if (floor != 0 && floor != 3 && drag > kDragFloor[floor])
            drag -= 0.1f;
        // The first two wheels take 30 percent: at drag -5 and speed 20 the force is 600 there and
        // 2000 on the others.
        const float k = (i < 2 ? drag * 0.3f : drag) * sp;
        Vec3 g = vl * k;
        if (a > static_cast<float>(nextMinimal(random) & 0x7fffu) / 32767.0f) {
            // These two draws are discarded but still advance the generator, so removing them
            // would change later kicks.
            nextMinimal(random);
            nextMinimal(random);
            const float kick = (static_cast<float>(nextMinimal(random) & 0x7fffu) / 32767.0f - 0.5f) * 500.0f;
            kicked = true;
            g = g + Vec3{kick, kick, kick};
        }
        const Vec3 r = wheel.centre * 0.01f;
        const Vec3 moment = physics::cross(r, g);
        vehicle.extraForce = vehicle.extraForce + g;
        vehicle.extraTorque = vehicle.extraTorque + Vec3{-0.002f * moment.x, 0.0002f * moment.y, -0.002f * moment.z};
    }
}

// If several contacts have kind 2, the last one wins; without any, or without wheels, the value is
// 0.
std::pair<float, float> CarWear::bases(const assets::CarDynamics& a, const assets::CarDynamics& b) {
    float lateralMu = 0.0f;
    for (const auto& c : a.contacts)
        if (c.kind == 2)
            lateralMu = c.lateralMu;
    return {lateralMu, b.wheels.empty() ? 0.0f : b.wheels.back().brakeMu};
}

// Friction is worked out from the unworn base each time, so losses do not compound. Brakes wear
// fully after 100 seconds of braking, however light, and then have half their friction.
void CarWear::step(physics::Vehicle& vehicle, const CarEffects& effects, float extra, float dt, bool showOff,
                   bool brakeWearOn) {
    if (brakeWearOn && vehicle.brake != 0.0f) {
        brakeWear = std::clamp(brakeWear + 0.01f * dt, 0.0f, 1.0f);
        vehicle.setBrakeMu(brakeBase / (brakeWear + 1.0f));
    }
    // Lowers the slip needed for tyre wear from 0.125 to 0.05 when showOff is set.
    const float k = showOff ? 1.0f : 0.4f;
    for (const auto& e : effects.wheels) {
        if (e.onGround && (e.skid + extra + e.smoke) * k > 0.05f) {
            // Each sliding wheel adds to one shared wear value, so four sliding wheels reach full
            // wear in 625 seconds, at a cost of 10 percent of lateral grip.
            tyreWear = std::clamp(tyreWear + 0.0004f * dt, 0.0f, 1.0f);
            vehicle.setTyreLateralMu((1.0f - 0.1f * tyreWear) * tyreBase);
        }
    }
}

}  // namespace game
