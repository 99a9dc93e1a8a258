// The vehicle's fixed step: controls and driving aids, the automatic gearbox, ground and body
// contacts, impulses, a four-stage Runge-Kutta integration whose every stage evaluates the full
// force model, the push-out, the creep stop and the clutch; and the contact response.
#include "race/collision_mesh.h"
#include "race/vehicle.h"

#include <algorithm>
#include <cmath>

namespace physics {
namespace {

// Scaled by gravityScale and mass in evaluate: a mass of 1000 at gravityScale 1 is pulled down
// with 10000.
constexpr float kGravity = 10.0f;
// Added to speeds used as divisors, so a point at rest gives a zero force instead of 0 / 0.
constexpr float kTinySpeed = 1.19e-7f;
constexpr float kFloatEpsilon = 1.1920929e-7f;
// 1.01 x idle, from rad/s to rpm, for the clutch's release test.
constexpr float kIdleReleaseFactor = 9.644790f;
// Taken from nitroLeft per second of scaled time: a store of 10 lasts 4 seconds.
constexpr float kNitroBurnRate = 2.5f;
// While nitro is active, fix lets the engine turn this many times past the last point of its
// curve.
constexpr float kNitroOverRev = 1.45f;
// The speed limits are multiplied by mass in fix, because the state holds momentum. x and z are
// limited separately, so a diagonal course can reach about 212.
constexpr float kMaxHorizontalSpeed = 150.0f;
constexpr float kMaxFallSpeed = 100.0f;
constexpr float kMaxRiseSpeed = 20.0f;
constexpr float kCreepSpeed = 0.3f;

// A zero vector comes back unchanged, which avoids a division by zero.
Vec3 normalised(Vec3 v) {
    const float l = length(v);
    return l != 0.0f ? v * (1.0f / l) : v;
}

// The inverse inertia is a diagonal in the car's own frame, so the momentum is turned into that
// frame, scaled axis by axis and turned back.
Vec3 worldAngularVelocity(const Mat3& r, Vec3 inverseInertia, Vec3 angularMomentum) {
    const Vec3 local = r.transposed(angularMomentum);
    return r * Vec3{local.x * inverseInertia.x, local.y * inverseInertia.y, local.z * inverseInertia.z};
}

// Adds h times b to a. The sum is no longer of unit length, so fix has to renormalise it before it
// is used as a rotation.
Quat add(Quat a, Quat b, float h) { return {a.w + b.w * h, a.x + b.x * h, a.y + b.y * h, a.z + b.z * h}; }

// One straight step of length h from s along d. The result is raw: step passes it through fix
// before it is evaluated or kept.
Vehicle::State advance(const Vehicle::State& s, const Vehicle::Derivative& d, float h) {
    Vehicle::State out = s;
    out.position += d.velocity * h;
    out.orientation = add(s.orientation, d.orientationRate, h);
    out.momentum += d.force * h;
    out.angularMomentum += d.torque * h;
    out.engineSpeed += d.engineAcceleration * h;
    for (int i = 0; i < Vehicle::kMaxWheels; ++i)
        out.wheelSpeeds[i] += d.wheelAccelerations[i] * h;
    return out;
}

// (k1 + 2 k2 + 2 k3 + k4) / 6, component by component.
Vehicle::Derivative blend(const Vehicle::Derivative& k1, const Vehicle::Derivative& k2,
                          const Vehicle::Derivative& k3, const Vehicle::Derivative& k4) {
    const float sixth = 1.0f / 6.0f;
    // For slopes 1, 2, 2 and 3 this gives (1 + 4 + 4 + 3) / 6 = 2.
    const auto mix = [sixth](float a, float b, float c, float d) { return (a + 2.0f * b + 2.0f * c + d) * sixth; };
    const auto mixVec = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        return Vec3{mix(a.x, b.x, c.x, d.x), mix(a.y, b.y, c.y, d.y), mix(a.z, b.z, c.z, d.z)};
    };
    Vehicle::Derivative out;
    out.velocity = mixVec(k1.velocity, k2.velocity, k3.velocity, k4.velocity);
    const Quat &a = k1.orientationRate, &b = k2.orientationRate, &c = k3.orientationRate, &d = k4.orientationRate;
    out.orientationRate = {mix(a.w, b.w, c.w, d.w), mix(a.x, b.x, c.x, d.x), mix(a.y, b.y, c.y, d.y),
                           mix(a.z, b.z, c.z, d.z)};
    out.force = mixVec(k1.force, k2.force, k3.force, k4.force);
    out.torque = mixVec(k1.torque, k2.torque, k3.torque, k4.torque);
    out.engineAcceleration =
        mix(k1.engineAcceleration, k2.engineAcceleration, k3.engineAcceleration, k4.engineAcceleration);
    for (int i = 0; i < Vehicle::kMaxWheels; ++i)
        out.wheelAccelerations[i] = mix(k1.wheelAccelerations[i], k2.wheelAccelerations[i], k3.wheelAccelerations[i],
                                        k4.wheelAccelerations[i]);
    return out;
}

}  // namespace

// The order matters: the aids set the pedals that evaluate reads, the contact search fills the
// lists that the impulses and forces use, and the impulses change the momentum before the
// integration takes its starting state.
void Vehicle::step(float dt, const VehicleControls& controls, const CollisionMesh* mesh,
                   const std::vector<Vehicle*>& others) {
    const float h = dt * timeFactor;
    // Written as a negated test so that NaN also returns. A step without time leaves extraForce
    // and extraTorque waiting for the next one that has some.
    if (!(h > 0.0f))
        return;
    steering = std::clamp(controls.steering, -1.0f, 1.0f);
    brake = std::clamp(controls.brake, 0.0f, 1.0f);
    if (controls.nitro) {
        // Decided before burning, so the step that empties the store still counts as active: with
        // 0.02 left and h = 0.01 the burn of 0.025 ends at 0.
        nitroActive = nitroLeft > 0.0f;
        if (nitroActive)
            nitroLeft = std::max(0.0f, nitroLeft - kNitroBurnRate * h);
    } else {
        nitroActive = false;
    }
    // Runs before the contacts are renewed, so it judges the tyres by the slip that the previous
    // step's evaluation left in them.
    drivingAids(h, controls);
    castRays(mesh);
    collide(mesh, others);
    collisionImpulses(h);

    // Every stage below starts again from s0, not from the stage before it; only the slope comes
    // from the previous stage.
    const State s0 = state;
    const Derivative k1 = evaluate(s0, h);
    State s1 = advance(s0, k1, h / 2);
    fix(s1);
    const Derivative k2 = evaluate(s1, h);
    State s2 = advance(s0, k2, h / 2);
    fix(s2);
    const Derivative k3 = evaluate(s2, h);
    State s3 = advance(s0, k3, h);
    fix(s3);
    // evaluate also records slip, load and slide in the contacts and wheels. This last call's
    // records are the ones that remain after the step.
    const Derivative k4 = evaluate(s3, h);
    state = advance(s0, blend(k1, k2, k3, k4), h);
    fix(state);

    projectOutOfContacts();

    // Creep stop: below a walking pace the motion shrinks by 2h each step; below 2h the factor is
    // negative and the car rocks back at reduced speed rather than stopping dead.
    const float v = length(state.momentum) * inverseMass;
    // With h = 0.01 a speed of 0.1 is multiplied by 0.08 / 0.1 and becomes 0.08. The epsilon
    // covers v = 0, and the angular momentum is not touched.
    if (v < kCreepSpeed)
        state.momentum *= (v - 2.0f * h) / (v + kFloatEpsilon);

    // The integration works on the state's copy of the wheel speeds, so the wheels get theirs back
    // here.
    for (std::size_t i = 0; i < wheels.size(); ++i)
        wheels[i].speed = state.wheelSpeeds[i];
    updateWheelCentres();
    // All four stages needed the extra force and torque, so they are cleared only now. Whatever is
    // added between steps acts for one step.
    extraForce = {};
    extraTorque = {};

    const bool engage = throttle > 0.0f;
    // fix holds the engine at or above the curve's first point, so a test against exactly that
    // speed would not fire. With the 1 % margin an idle of 100 rad/s, about 955 rpm, releases
    // below about 964 rpm.
    const bool release =
        !engine.curveX.empty() && state.engineSpeed * kRadPerSecondToRpm < engine.curveX.front() * kIdleReleaseFactor;
    // Gear 2 and every downshift move the clutch at rate 5, the other cases at half that.
    const float rate = gearbox.gear == 2 ? 5.0f : (gearbox.gear < gearbox.previousGear ? 5.0f : 2.5f);
    clutch.update(engage, release, rate, h);
}

// Turns the driver's pedals into the values the force model uses: a brake and handbrake per wheel
// and one throttle. The throttle is settled before the gearbox runs, because the gearbox reads the
// limited value.
void Vehicle::drivingAids(float h, const VehicleControls& controls) {
    const Vec3 v = velocity();
    const float speed2 = dot(v, v);
    absActive = false;
    // 200 is a squared speed, about 14.1 m/s. At or below it, with the system off or with the
    // pedal up, the pedal goes straight to the wheels.
    if (speed2 <= 200.0f || !abs || controls.brake <= 0.0f) {
        for (auto& wheel : wheels)
            wheel.brake = controls.brake;
    } else {
        for (const auto& contact : tyreContacts) {
            if (!contact.touching)
                continue;
            Wheel& wheel = wheels[contact.wheel];
            // A tyre slipping past -0.15 is let go at once to 0.05. A wheel without a touching
            // contact keeps its earlier brake value.
            if (contact.slip < -0.15f) {
                wheel.brake = 0.05f;
                absActive = true;
            } else {
                // The brake returns gradually, by 15h of the remaining gap: from 0.05 towards a
                // full pedal at h = 0.01 it reaches 0.05 + 0.95 x 0.15 = 0.1925.
                wheel.brake = std::clamp(wheel.brake + (controls.brake - wheel.brake) * h * 15.0f, 0.05f, 1.0f);
            }
        }
    }
    for (auto& wheel : wheels)
        wheel.handbrake = controls.handbrake;

    // The largest slip among the touching driven tyres. Starting at 0 leaves out negative slip,
    // which belongs to braking.
    float g = 0.0f;
    for (const auto& contact : tyreContacts) {
        Wheel& wheel = wheels[contact.wheel];
        if (!contact.touching || wheel.drive == 0)
            continue;
        // A spinning driven wheel is braked at least by what the throttle leaves over: at throttle
        // 0.3 the brake rises to 0.7, and the next line reduces it to 0.7 x 0.85 = 0.595.
        if (contact.slip > 0.05f && wheel.brake < 1.0f - controls.throttle)
            wheel.brake = 1.0f - controls.throttle;
        wheel.brake *= 1.0f - 0.5f * controls.throttle;
        g = std::max(g, contact.slip);
    }

    tractionActive = false;
    float t = controls.throttle;
    // Needs a speed above 1 m/s, so pulling away from rest is not limited.
    if (speed2 > 1.0f && tractionControl && controls.throttle > 0.0f && tractionFactor > 0.0f) {
        const bool considered = std::fabs(steering) < 0.75f || forwardSpeed() > 8.94f;
        // The allowed slip falls as the factor grows: 1.7 at factor 0.5, 0.2 at factor 1.
        if (considered && g > (1.0f - tractionFactor) * 3.0f + 0.2f) {
            tractionActive = true;
            // The throttle is capped at what the slip leaves: slip 0.4 allows 0.6, and a slip of 1
            // or more closes it.
            t = std::min(t, 1.0f - std::min(1.0f, g));
        }
    }
    throttle = t;
    // A driven tyre spinning hard would fool the rev-based shifting.
    if (g < 0.8f)
        automaticGearbox(h);
}

// Chooses at most one gear step per call from the revs, the throttle and shiftTimer. Gears change
// only with the clutch locked, so a shift in progress is not followed by another.
void Vehicle::automaticGearbox(float h) {
    if (!automatic)
        return;
    const float rpmNow = rpm();
    const float top = engine.powerRangeMax;
    const int gear = gearbox.gear;
    int wanted = gear;
    // Stops at exactly 0, which the downshift tests below compare against.
    shiftTimer = std::max(0.0f, shiftTimer - h);
    if (gear != 0 && throttle > 0.0f && clutch.state == Clutch::Locked) {
        if (rpmNow > 1.02f * top && static_cast<int>(gearbox.ratios.size()) >= gear) {
            const float v = forwardSpeed();
            // Keeps gear 2 in a slow, tight turn, below 12 m/s with the steering past one half.
            if (!(gear == 2 && v < 12.0f && std::fabs(steering) > 0.5f)) {
                // Blocks downshifts for 1.5 seconds. It starts even when the speed test below then
                // keeps the gear.
                shiftTimer = 1.5f;
                // From gear 2 upwards the car must really be moving forwards; high revs at a
                // standstill do not shift up.
                if (gear < 2 || v > 0.894f)
                    wanted = gear + 1;
            }
        } else if (throttle > 0.6f && gear >= 3 && rpmNow < 0.75f * top && shiftTimer == 0.0f) {
            // Kickdown: with top at 6000, more than 0.6 throttle below 4500 drops one gear.
            wanted = gear - 1;
        }
    } else if (throttle < 0.1f && gear >= 3 && rpmNow < 0.6f * top && clutch.state == Clutch::Locked &&
               shiftTimer == 0.0f) {
        // Coasting shifts down at lower revs, below 3600 for the same top, and waits half a second
        // between shifts. Gear 2 is the lowest it reaches.
        shiftTimer = 0.5f;
        wanted = gear - 1;
    }
    setGear(wanted);
}

// Computes the rates of change at s, which may be a trial state rather than the car's own. Contact
// hit points and normals stay as found before the integration, while the body points move with s.
// The wheel and contact records it writes are overwritten by each later call. h is the whole step
// in all four stages and serves the wheel torque limit.
Vehicle::Derivative Vehicle::evaluate(const State& s, float h) {
    const Mat3 r = rotationOf(s.orientation);
    const Vec3 v = s.momentum * inverseMass;
    const Vec3 w = worldAngularVelocity(r, inverseInertia, s.angularMomentum);
    // extraForce and extraTorque are given in the car's frame and turned with it; gravity is added
    // in world axes.
    Vec3 force = r * extraForce + Vec3{0.0f, -kGravity * gravityScale * mass, 0.0f};
    Vec3 torque = r * extraTorque;

    // The loop below writes only to wheels with a touching contact, so the others must not keep
    // values from the previous stage.
    for (auto& wheel : wheels)
        wheel.clearContact();
    std::array<float, kMaxWheels> road{}, brakeTorque{}, total{};

    for (auto& contact : tyreContacts) {
        if (!contact.touching)
            continue;
        Wheel& wheel = wheels[contact.wheel];
        const float wheelSpeed = s.wheelSpeeds[contact.wheel];
        const float d = wheel.maxSteerAngle * steering;
        const Vec3 normal = contact.normal;
        const Vec3 p = s.position + r * contact.bottom;
        // Positive when the tyre's bottom lies behind the surface: a hit at height 0, the bottom
        // at -0.03 and an upward normal give 0.03.
        const float penetration = dot(contact.hitPoint - p, normal);
        // The forces act where the tyre meets the surface, so a sunken bottom is lifted back by
        // its penetration.
        const Vec3 q = p + normal * std::max(penetration, 0.0f);
        Vec3 u = v + cross(w, q - s.position);
        if (contact.otherCar != nullptr)
            u -= contact.otherCar->pointVelocity(q);
        const float compression = std::clamp(penetration, 0.0f, contact.maxCompression);
        // Spring less damping, held at 0 so that the ground cannot pull. With rate 40000,
        // compression 0.05, damping 2000 and an approach of 0.5 the load is 2000 + 1000 = 3000.
        const float load = std::clamp(compression * contact.rate - dot(u, normal) * contact.damping, 0.0f,
                                      contact.maxCompression * contact.rate);

        Vec3 friction;
        Vec3 slide;
        float slip = 0.0f;
        float rollSpeed = 0.0f;
        const Vec3 n = r.transposed(normal);
        // The normal in the car's frame must point up through the car. A car on its roof still
        // gets the load but no tyre friction.
        if (n.y > 0.0f) {
            Vec3 ut = r.transposed(u);
            ut -= n * dot(ut, n);
            const float vt = length(ut);
            Vec3 f = d == 0.0f ? Vec3{0, 0, 1} : Vec3{std::sin(d), 0, std::cos(d)};
            Vec3 side = d == 0.0f ? Vec3{1, 0, 0} : Vec3{std::cos(d), 0, -std::sin(d)};
            // Rolling and side directions are laid into the contact plane, so on a slope the
            // friction runs along the surface.
            f = normalised(f - n * dot(f, n));
            side = normalised(side - n * dot(side, n));
            const float psi = d != 0.0f ? std::atan2(f.x, f.z) : 0.0f;
            // For a wheel turning backwards the travel direction is reversed before the angle is
            // taken, so reversing straight gives an angle near 0 instead of half a turn.
            const float k = wheelSpeed < 0.0f ? -1.0f : 1.0f;
            const Vec3 heading = ut * k;
            const float a = psi - std::atan2(heading.x, heading.z);
            rollSpeed = k * vt * std::cos(a);
            slip = longitudinalSlip(std::fabs(wheelSpeed), wheel.radius, vt, a);

            float weight = 0.0f;
            // The tyre formula fades in between 8 and 10 m/s; the simple sliding friction below
            // supplies the rest of the weight.
            const float q8 = std::clamp((vt - 8.0f) * 0.5f, 0.0f, 1.0f);
            if (q8 > 0.0f) {
                // Driving slip counts fully up to 0.7 and not at all from 1.0. Braking slip counts
                // fully down to -0.6 and not at all from -0.9.
                const float slipWindow = slip > 0.0f ? 1.0f - std::clamp((slip - 0.7f) / 0.3f, 0.0f, 1.0f)
                                                     : std::clamp((slip + 0.9f) / 0.29999995f, 0.0f, 1.0f);
                // Full weight up to an angle of 0.3 rad, one half at 0.65 and none from 1.0.
                const float angleWindow = 1.0f - std::clamp((std::fabs(a) - 0.3f) / 0.7f, 0.0f, 1.0f);
                const float flatness = normal.y > 0.8f ? (normal.y - 0.8f) * 5.0f : 0.0f;
                weight = q8 * flatness * angleWindow * slipWindow;
            }
            // Straight and steered wheels compose the formula's force alike, also when the
            // wheel turns backwards.
            if (weight > 0.0f) {
                // The formula gets the load as it would be at gravityScale 1. The friction is
                // multiplied by gravityScale again at the end of this block.
                const auto [fx, fy] = tyreForce(contact.tyre, slip, a, load / gravityScale + kTinySpeed);
                friction = (f * fx + side * fy) * (k * weight);
            }
            // Speed of the tread over the ground, zero when the tyre rolls without slipping.
            slide = ut - f * (wheelSpeed * wheel.radius);
            if (weight < 1.0f) {
                const float l = length(slide);
                // Negative, so that the friction works against the slide.
                float m = -contact.groundMu * contact.mu * load / gravityScale;
                if (vt < 8.0f || slip < -0.9f)
                    m *= 0.4f;
                else if (slip > 1.0f && throttle > 0.5f && wheel.drive != 0)
                    m *= 0.1f;
                // Below a slide of 1 m/s the friction shrinks in proportion, so it fades out as
                // the tyre comes to rest instead of flipping its direction at full strength.
                const float magnitude = (1.0f - weight) * (l < 1.0f ? l * m : m);
                friction += slide * (magnitude / (l + kTinySpeed));
            }
            friction = normal.y < 0.1f ? Vec3{} : friction * gravityScale;
        }

        const Vec3 arm = q - s.position;
        const Vec3 worldFriction = r * friction;
        force += normal * load + worldFriction;
        // Friction turns the body with half its lever arm, while the load uses the whole arm.
        torque += cross(arm, normal * load) + cross(arm, worldFriction) * 0.5f;
        const Vec3 rolling{std::sin(d), 0.0f, std::cos(d)};
        // The wheel receives the reaction: 1000 of forward push at a radius of 0.3 slows it with a
        // torque of 300.
        road[contact.wheel] -= dot(friction, rolling) * wheel.radius;

        // slip is what drivingAids reads in the next step; rollSpeed is used by the wheel torque
        // limit further down.
        contact.slip = slip;
        contact.rollSpeed = rollSpeed;
        wheel.touching = true;
        wheel.surface = contact.surface;
        wheel.slip = slip;
        wheel.load = load;
        wheel.lateralForce = dot(friction, Vec3{std::cos(d), 0.0f, -std::sin(d)});
        wheel.compression = compression;
        wheel.groundNormalY = normal.y;
        wheel.contactSpeed = length(u);
        wheel.slide = slide;
        wheel.contactPoint = q;
    }

    for (const auto& contact : contacts_) {
        const ContactForces f = bodyContactForces(contact, s);
        const Vec3 push = f.normalForce + f.frictionForce;
        force += push;
        torque += cross(r * contact.bodyPoint, push);
    }

    const float s2 = dot(v, v);
    float cd = dragCoefficient;
    for (const auto& airfoil : airfoils) {
        const Vec3 fa = r * (airfoil.force * s2);
        force += fa;
        torque += cross(r * airfoil.position, fa);
        cd += airfoil.dragCoefficient;
    }
    // Dividing v by its own length leaves a drag of cd x dragFactor x speed squared against the
    // motion; at 20 m/s the square is 400.
    force -= v * (cd * s2 * dragFactor / (std::sqrt(s2) + kTinySpeed));

    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const Wheel& wheel = wheels[i];
        // axleMu resists the turning even with both brakes released.
        const float t = wheel.brakeMu * wheel.brake + wheel.handbrakeMu * wheel.handbrake + wheel.axleMu;
        brakeTorque[i] -= sign(s.wheelSpeeds[i]) * t;
        total[i] = brakeTorque[i] + road[i];
    }

    Engine::Demand demand;
    demand.throttle = throttle;
    demand.drive = clutch.state != Clutch::Engaging || gearbox.gear == 1;
    demand.boost = upgrades.boost;
    demand.nitro = nitroActive;
    demand.nitroFactor = upgrades.nitroFactor;
    demand.nitroLeft = nitroLeft > 0.0f;
    float e = engine.torque(s.engineSpeed, demand);
    engineTorque = e;
    // Comes before the limit below, so that the limit works on the totals as the coupling leaves
    // them.
    Coupling::transmit(clutch, gearbox, drivenWheels, s.engineSpeed, s.wheelSpeeds.data(), e, total.data());

    // A wheel's torque must not carry it past the speed it is heading for within the stage:
    // a braked wheel stops at 0, a rolling one at its road speed.
    for (const auto& contact : tyreContacts) {
        if (!contact.touching)
            continue;
        const auto i = static_cast<std::size_t>(contact.wheel);
        const Wheel& wheel = wheels[i];
        const float change = wheel.inverseInertia * h * total[i];
        if (change == 0.0f) {
            total[i] = 0.0f;
            continue;
        }
        // Where the brakes are at least as strong as the road, the wheel heads for a stop;
        // otherwise it heads for the speed that matches the ground.
        const float target = std::fabs(brakeTorque[i]) >= std::fabs(road[i]) || wheel.radius == 0.0f
                                 ? 0.0f
                                 : contact.rollSpeed / wheel.radius;
        // Share of the change that just reaches the target. A wheel at 10 with a change of -40 and
        // target 0 gives 0.25, so a quarter of the torque remains. A negative share means it is
        // moving away from the target, and one of 1 or more means it falls short; both keep the
        // full torque.
        const float ratio = (target - s.wheelSpeeds[i]) / change;
        if (ratio >= 0.0f && ratio < 1e-7f)
            total[i] = 0.0f;
        else if (ratio > 0.0f && ratio < 1.0f)
            total[i] *= ratio;
    }

    Derivative out;
    out.velocity = v;
    // The angular velocity is in world axes, so it multiplies the orientation from the left; the
    // rate is half that product.
    const Quat spin = Quat{0.0f, w.x, w.y, w.z} * s.orientation;
    out.orientationRate = {0.5f * spin.w, 0.5f * spin.x, 0.5f * spin.y, 0.5f * spin.z};
    out.force = force;
    out.torque = torque;
    out.engineAcceleration = Coupling::engineAcceleration(clutch, gearbox, engine, drivenWheels, e);
    for (std::size_t i = 0; i < wheels.size(); ++i)
        out.wheelAccelerations[i] = total[i] * wheels[i].inverseInertia;
    return out;
}

// Brings a freshly advanced state back within its limits. Every stage depends on it, since the
// next evaluation expects a unit quaternion and an engine speed inside the curve.
void Vehicle::fix(State& s) const {
    if (!engine.curveX.empty()) {
        const float low = engine.curveX.front();
        // The outer max keeps high from falling below low, which std::clamp requires.
        const float high = std::max(low, engine.curveX.back() * (nitroActive ? kNitroOverRev : 1.0f));
        s.engineSpeed = std::clamp(s.engineSpeed, low, high);
    }
    s.momentum.x = std::clamp(s.momentum.x, -kMaxHorizontalSpeed * mass, kMaxHorizontalSpeed * mass);
    s.momentum.z = std::clamp(s.momentum.z, -kMaxHorizontalSpeed * mass, kMaxHorizontalSpeed * mass);
    s.momentum.y = std::clamp(s.momentum.y, -kMaxFallSpeed * mass, kMaxRiseSpeed * mass);
    Quat& q = s.orientation;
    const float l2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (l2 > 0.0f) {
        const float inv = 1.0f / std::sqrt(l2);
        q = {q.w * inv, q.x * inv, q.y * inv, q.z * inv};
    }
    // Uses the engine speed after its limits were applied, so it must follow the clamp above.
    Coupling::lockWheels(clutch, gearbox, drivenWheels, s.engineSpeed, s.wheelSpeeds.data());
}

// Works from the state it is given, so the same contact can be asked at each stage, for the
// impulses and after the integration.
Vehicle::ContactForces Vehicle::bodyContactForces(const BodyContact& contact, const State& s) const {
    const Mat3 r = rotationOf(s.orientation);
    const Vec3 w = worldAngularVelocity(r, inverseInertia, s.angularMomentum);
    const Vec3 arm = r * contact.bodyPoint;
    const Vec3 x = s.position + arm;
    ContactForces out;
    // The depth found by the search, corrected by the movement since: 0.05 deep and moved 0.02 out
    // along the normal leaves 0.03.
    out.penetration = contact.depth - dot(x - contact.worldPoint, contact.normal);
    Vec3 v = s.momentum * inverseMass + cross(w, arm);
    if (contact.other != nullptr)
        v -= contact.other->pointVelocity(x);
    out.normalSpeed = dot(v, contact.normal);
    const BodyContactParams& p = *contact.params;
    const float c = out.penetration < 0.0f ? 0.0f : std::min(out.penetration, p.maxCompression);
    float size;
    // Kind 0 scales with the contact's load: at full compression and no normal speed it pushes
    // with 1.1 times the load, and separating at 10 m/s takes 0.1 of the load off. Other kinds are
    // a spring with a damper.
    if (p.kind == 0) {
        const float ratio = p.maxCompression > 0.0f ? c / p.maxCompression : 1.0f;
        size = std::clamp((1.1f * ratio - 0.01f * out.normalSpeed) * contact.load, 0.0f,
                          std::max(0.0f, 1.1f * contact.load));
    } else {
        size = std::clamp(c * p.rate - p.damping * out.normalSpeed, 0.0f, std::max(0.0f, p.maxCompression * p.rate));
    }
    out.normalForce = contact.normal * size;
    // Steep contacts such as walls hold harder the deeper they are.
    const float f = contact.friction * (size + 1000.0f * out.penetration * (1.0f - std::fabs(contact.normal.y)));
    const Vec3 vt = v - contact.normal * out.normalSpeed;
    const float slide = length(vt);
    // Sliding at 1 m/s or faster gets the full friction, slower motion a proportional part: one
    // quarter at 0.25 m/s.
    out.frictionForce = vt * (-f * std::min(slide, 1.0f) / (slide + kTinySpeed));
    return out;
}

// Three passes: body against the track, tyres on other cars, body against other cars. Each contact
// reads the momentum left by the ones before it, so their order affects the result. The angular
// velocity w is taken once at the start.
void Vehicle::collisionImpulses(float dt) {
    const Mat3 r = rotationOf(state.orientation);
    const Vec3 w = worldAngularVelocity(r, inverseInertia, state.angularMomentum);
    const auto extrasFor = [&](const BodyContact& c, const ContactForces& f, Vec3& linear, Vec3& angular) {
        linear = {};
        angular = {};
        if (c.params->kind == 0) {
            linear = f.frictionForce * dt;
            angular = c.normal * (std::clamp(-dot(w, c.normal), -1.0f, 1.0f) * dt);
        }
    };

    for (const auto& c : contacts_) {
        // Up to maxCompression the contact forces do the work; only deeper contacts get an
        // impulse. A negative restitution excludes the contact.
        if (c.other != nullptr || !(c.depth > c.params->maxCompression) || c.restitution < 0.0f)
            continue;
        const ContactForces f = bodyContactForces(c, state);
        Vec3 linear, angular;
        extrasFor(c, f, linear, angular);
        // A contact separating too slowly is pushed apart at up to 0.3 m/s.
        if (f.normalSpeed > 0.0f && f.normalSpeed < 1.0f)
            impulse(c, std::max(c.params->maxCompression - c.depth, -0.3f), 1.0f, linear, angular);
        else
            impulse(c, f.normalSpeed, c.restitution, linear, angular);
    }

    for (const auto& tyre : tyreContacts) {
        if (!tyre.touching || tyre.otherCar == nullptr)
            continue;
        const Vec3 b = r * tyre.bottom + state.position;
        const float pen = dot(tyre.hitPoint - b, tyre.normal);
        // Both surfaces contribute, and the product of their values is what counts.
        const float restitution = tyre.restitution * tyre.groundRestitution;
        if (!(pen > tyre.maxCompression) || restitution < 0.0f)
            continue;
        // impulse takes a body contact, so the tyre's is dressed up as one. params is left alone
        // because impulse does not read it.
        BodyContact c;
        c.normal = tyre.normal;
        c.worldPoint = b + tyre.normal * pen;
        c.depth = pen;
        c.other = tyre.otherCar;
        const float vn = dot(pointVelocity(c.worldPoint) - tyre.otherCar->pointVelocity(c.worldPoint), c.normal);
        // A slow separation is replaced by a small approach speed: 0.25 deep with 0.1 allowed
        // gives -0.15. The restitution of 1 has no effect at such speeds.
        if (vn > 0.0f && vn < 1.0f)
            impulse(c, std::max(tyre.maxCompression - pen, -0.3f), 1.0f, {}, {});
        else
            impulse(c, vn, restitution, {}, {});
    }

    for (const auto& c : contacts_) {
        if (c.other == nullptr || !(c.depth > c.params->maxCompression) || c.restitution < 0.0f)
            continue;
        const ContactForces f = bodyContactForces(c, state);
        Vec3 linear, angular;
        extrasFor(c, f, linear, angular);
        impulse(c, f.normalSpeed, c.restitution, linear, angular);
    }
}

// Changes the momentum along the contact normal so that the approach speed is cancelled and partly
// returned. Against another car it writes to that car's state as well.
void Vehicle::impulse(const BodyContact& contact, float speed, float restitution, Vec3 extraLinear,
                      Vec3 extraAngular) {
    if (speed >= 0.0f)
        return;
    // Restitution has no effect below 2 m/s of approach and full effect from 5 m/s.
    const float k = std::clamp((-2.0f - speed) / 3.0f, 0.0f, 1.0f);
    // Wanted change of speed: an approach of 5 with restitution 0.3 gives 1.3 x 5 = 6.5, one of
    // 3.5 gives 1.15 x 3.5 = 4.025.
    const float j = -(1.0f + restitution * k) * speed;
    const Vec3 r = contact.worldPoint - state.position;
    const Vec3 n = contact.normal;
    // Speed gained along the normal per unit of impulse, from the car's mass and from its turning
    // about the contact arm.
    float kSum = inverseMass + dot(cross(inverseInertiaWorld(cross(r, n)), r), n);
    // Only this share of the impulse turns the cars, and hits faster than 6 m/s turn them less.
    const float share = speed < -6.0f ? 0.05f : 0.1f;
    Vehicle* o = contact.other;
    Vec3 ro;
    if (o != nullptr) {
        ro = contact.worldPoint - o->state.position;
        kSum += o->inverseMass + dot(cross(o->inverseInertiaWorld(cross(ro, n)), ro), n);
    }
    // Nothing can be moved (a car of zero mass against the track).
    if (!(kSum > 0.0f))
        return;
    // Two cars of 1000 meeting through their centres have kSum = 0.002, so a change of 6.5 needs
    // an impulse of 3250.
    const float lambda = j / kSum;
    Vec3 impulseOn = n * lambda + extraLinear;
    if (o == nullptr) {
        state.momentum += impulseOn;
        state.angularMomentum += cross(r, impulseOn * share) + extraAngular;
        return;
    }
    Vec3 impulseOther = -impulseOn;
    // Hard hits between cars also throw both upwards.
    if (lambda > 30000.0f) {
        // 4500 is 0.15 x 30000, so the upward throw grows with the hit and then stays level.
        impulseOn.y += 4500.0f;
        impulseOther.y += 4500.0f;
    } else if (lambda > 10000.0f) {
        impulseOn.y += 0.15f * lambda;
        impulseOther.y += 0.15f * lambda;
    }
    state.momentum += impulseOn;
    o->state.momentum += impulseOther;
    state.angularMomentum += cross(r, impulseOn * share) + extraAngular;
    o->state.angularMomentum += cross(ro, impulseOther * share) - extraAngular;
}

// Moves the car only, without changing its momentum, and looks at track contacts alone.
void Vehicle::projectOutOfContacts() {
    const BodyContact* deepest = nullptr;
    float most = 0.0f;
    for (const auto& c : contacts_) {
        if (c.other != nullptr || c.restitution < 0.0f)
            continue;
        // The penetration is worked out again, because the integration has moved the car since the
        // contact was found.
        const float excess = bodyContactForces(c, state).penetration - c.params->maxCompression;
        if (excess > most) {
            most = excess;
            deepest = &c;
        }
    }
    // Only the deepest contact counts, and half its excess is removed per step: 0.3 deep with 0.1
    // allowed moves the car by 0.1.
    if (deepest != nullptr)
        state.position += deepest->normal * (0.5f * most);
}

}  // namespace physics
