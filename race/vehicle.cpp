/*
 * Builds a car's rigid body, wheels, tyre contacts and bounds from its dynamics data, then places
 * it and answers questions about its motion and contacts. The state holds the centre of gravity's
 * position in metres with linear and angular momentum in world axes, while callers mostly pass and
 * receive positions in units of a hundredth of a metre, measured from the model's origin.
 * Velocities are therefore derived on demand from momentum, and conversions between the two
 * origins go through centreOfGravity. Changes to wheel compression or steering show in the wheel
 * centres, lifts and angles only after updateWheelCentres.
 */
#include "race/vehicle.h"

#include <algorithm>
#include <cmath>

namespace physics {
namespace {

constexpr float kModelToMetres = 0.01f;
constexpr float kMetresToWorld = 100.0f;

Vec3 vehicleVec(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }

}  // namespace

// The steps depend on order: mass, gravity and centre of gravity come first because the contacts
// use them, wheels come before the tyre contacts that look them up, and place runs last because it
// resets what was built.
Vehicle::Vehicle(const assets::CarDynamics& dynamics, const VehicleUpgrades& upgradesIn, VehicleShapes shapesIn)
    : engine(dynamics), upgrades(upgradesIn), shapes(std::move(shapesIn)), gearbox(dynamics) {
    gravityScale = dynamics.localGravity;
    dragCoefficient = dynamics.dragCoefficient;
    timeFactor = dynamics.timeFactor;
    mass = dynamics.mass;
    // A zero inverse stands for a body that cannot be moved, so velocity() reads zero instead of
    // dividing by zero.
    inverseMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    // The data gives inertia per unit of mass: mass 1200 and a value of 0.5 make 600, stored as 1
    // / 600.
    const auto inverseOf = [this](float perUnitMass) {
        const float inertia = mass * perUnitMass;
        return inertia > 0.0f ? 1.0f / inertia : 0.0f;
    };
    inverseInertia = {inverseOf(dynamics.inertia.x), inverseOf(dynamics.inertia.y), inverseOf(dynamics.inertia.z)};
    centreOfGravity = dynamics.centreOfGravity;

    for (const auto& a : dynamics.airfoils)
        airfoils.push_back({a.position - centreOfGravity, a.force, a.dragCoefficient});

    abs = dynamics.abs;
    tractionControl = dynamics.asr;
    tractionFactor = dynamics.asrFactor;

    for (const auto& w : dynamics.wheels) {
        if (wheels.size() == kMaxWheels)
            break;
        Wheel wheel;
        wheel.id = w.wheelId;
        wheel.radius = w.wheelRadius;
        wheel.finalDrive = w.finalDrive;
        wheel.inertia = w.wheelInertia;
        wheel.width = w.width;
        wheel.maxSteerAngle = w.maxSteerAngle;
        wheel.brakeMu = w.brakeMu;
        wheel.handbrakeMu = w.handbrakeMu;
        wheel.axleMu = w.axleMu;
        wheel.drive = w.drive;
        wheel.baseHeight = w.baseHeight;
        wheel.inverseInertia = w.wheelInertia != 0.0f ? 1.0f / w.wheelInertia : 0.0f;
        wheels.push_back(wheel);
        // Undriven wheels get an entry too, so an index means the same wheel in wheels and
        // drivenWheels.
        drivenWheels.push_back({w.drive != 0, w.finalDrive, w.finalDrive != 0.0f ? 1.0f / w.finalDrive : 0.0f,
                                w.wheelInertia});
    }

    const float front = dynamics.frontWeightDistribution;
    // A tyre contact joins three records by id: the contact, its wheel and its line collider. If
    // either partner is absent no tyre contact is made; if an id occurs twice, the last match
    // wins.
    for (const auto& c : dynamics.contacts) {
        if (c.kind != 2)
            continue;
        int wheel = -1;
        for (std::size_t i = 0; i < wheels.size(); ++i)
            if (wheels[i].id == c.contactId)
                wheel = static_cast<int>(i);
        const assets::DynamicsCollider* line = nullptr;
        for (const auto& collider : dynamics.colliders)
            if (collider.kind == assets::DynamicsCollider::Kind::LineCollider && collider.id == c.contactId)
                line = &collider;
        if (wheel < 0 || line == nullptr)
            continue;
        TyreContact t;
        t.wheel = wheel;
        // Collider points are in model units from the model's origin; they become metres from the
        // centre of gravity, the point the body turns about.
        t.top = line->point * kModelToMetres - centreOfGravity;
        t.bottom = line->end * kModelToMetres - centreOfGravity;
        t.maxCompression = c.maxCompression;
        t.mu = c.mu;
        t.restitution = c.restitution;
        // The damping below is 2 * ratio * sqrt(rate * carried mass), where the 0.5 splits an
        // axle's share between two wheels. Rate 40000, mass 1200, front share 0.5 and ratio 0.5
        // carry 300 and give about 3464.
        t.rate = c.stiffness * gravityScale;
        // Ids 0 and 1 are the front wheels; any other id, negative ones included, is at the rear.
        const float share = static_cast<std::uint32_t>(c.contactId) < 2 ? front : 1.0f - front;
        // A front share above 1 must not take the root of a negative number.
        t.damping = 2.0f * c.dampingRatio * std::sqrt(std::max(0.0f, t.rate * mass * 0.5f * share));
        t.tyre = TyreModel::from(c);
        tyreContacts.push_back(t);
    }

    // This pass takes contacts of every kind, including those already used for tyres, so
    // contactParams keeps the order of dynamics.contacts.
    for (const auto& c : dynamics.contacts) {
        BodyContactParams p;
        p.kind = c.kind;
        p.id = c.contactId;
        p.clipped = c.hasClippingPlane;
        p.planePoint = {c.clippingPlane[0], c.clippingPlane[1], c.clippingPlane[2]};
        p.planeNormal = {c.clippingPlane[3], c.clippingPlane[4], c.clippingPlane[5]};
        p.maxCompression = c.maxCompression;
        p.friction = c.mu;
        p.restitution = c.restitution;
        p.rate = c.stiffness * gravityScale;
        // Here the contact's own weight share sets the carried mass: rate 20000, mass 1000, share
        // 0.2 and ratio 0.5 give 2000.
        p.damping = 2.0f * c.dampingRatio * std::sqrt(std::max(0.0f, p.rate * mass * c.weightDistribution));
        contactParams.push_back(p);
    }

    std::vector<Vec3> points;
    for (const auto& collider : dynamics.colliders) {
        switch (collider.kind) {
        case assets::DynamicsCollider::Kind::MeshCollidee:
            collideeMu = collider.mu;
            collideeRestitution = collider.restitution;
            break;
        case assets::DynamicsCollider::Kind::MeshCollider:
            meshColliderId = collider.id;
            break;
        case assets::DynamicsCollider::Kind::LineCollider:
            points.push_back(collider.point);
            points.push_back(collider.end);
            break;
        default:
            break;
        }
    }
    // Read from the member, because shapesIn was moved from in the initialiser list.
    for (const auto* shape : {&shapes.collider, &shapes.collidee})
        for (const auto& p : shape->points)
            points.push_back(vehicleVec(p));
    if (!points.empty()) {
        Vec3 low = points[0], high = points[0];
        for (const auto& p : points) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        // The sphere is centred on the bounding box and reaches the farthest point. It stays in
        // model units from the model's origin, unlike the tyre contacts.
        boundCentre = (low + high) * 0.5f;
        for (const auto& p : points)
            boundRadius = std::max(boundRadius, length(p - boundCentre));
    }

    place({0, 0, 0}, 0);
}

// Takes the model origin's position in world units and a heading in radians about the y axis; a
// heading of pi / 2 points the car's +z along world +x. Momentum and contacts from before are
// dropped, and the pose is remembered for holdInPlace.
void Vehicle::place(core::Vec3 position, float heading) {
    const Quat q{std::cos(heading / 2), 0.0f, std::sin(heading / 2), 0.0f};
    state = State{};
    state.orientation = q;
    state.position = position * kModelToMetres + rotationOf(q) * centreOfGravity;
    placedPosition = state.position;
    placedOrientation = q;
    state.engineSpeed = engine.curveX.empty() ? 0.0f : engine.curveX.front();
    clutch = Clutch{};
    shiftTimer = 0.0f;
    nitroLeft = upgrades.nitroAmount;
    // Clearing both gears first makes select(2) start from the same state whichever gear was
    // engaged before.
    gearbox.gear = -1;
    gearbox.previousGear = -1;
    gearbox.select(2);
    contacts_.clear();
    for (auto& wheel : wheels) {
        wheel.clearContact();
        wheel.surface = 0;
        wheel.speed = 0.0f;
        wheel.slip = 0.0f;
        wheel.contactPoint = {};
        wheel.steerAngle = 0.0f;
        wheel.centre = {};
        wheel.lift = 0.0f;
    }
    // Must follow the loop above, since it reads each wheel's contact state.
    updateWheelCentres();
}

// A successful change restarts clutch engagement from zero, except when the clutch is Free, which
// is left as it is.
void Vehicle::setGear(int gear) {
    if (gearbox.select(gear) && clutch.state != Clutch::Free) {
        clutch.state = Clutch::Engaging;
        clutch.engagement = 0.0f;
    }
}

// Height and linear momentum are left alone, so the car can still move up or down while x, z and
// rotation are pinned.
void Vehicle::holdInPlace() {
    state.position.x = placedPosition.x;
    state.position.z = placedPosition.z;
    state.orientation = placedOrientation;
    state.angularMomentum = {};
    updateWheelCentres();
}

// placedPosition does not move along, so a later holdInPlace returns to the x and z given to
// place.
void Vehicle::moveBy(core::Vec3 offset) {
    state.position += offset * kModelToMetres;
    updateWheelCentres();
}

void Vehicle::setTyreLateralMu(float mu) {
    for (auto& contact : tyreContacts)
        contact.tyre.setLateralMu(mu);
}

// Replaces the separate values the wheels got from the dynamics data; handbrakeMu is unaffected.
void Vehicle::setBrakeMu(float mu) {
    for (auto& wheel : wheels)
        wheel.brakeMu = mu;
}

void Vehicle::updateWheelCentres() {
    for (const auto& contact : tyreContacts) {
        Wheel& wheel = wheels[contact.wheel];
        const float c = wheel.touching ? wheel.compression : 0.0f;
        // Adding centreOfGravity returns to the model's origin, so centres do not depend on where
        // the car is. A bottom at height 0.02, radius 0.3 and compression 0.05 give 0.37 m, or 37
        // units.
        wheel.centre = (contact.bottom + centreOfGravity + Vec3{0.0f, wheel.radius + c, 0.0f}) * kMetresToWorld;
        wheel.lift = (wheel.baseHeight + c) * kMetresToWorld;
        wheel.steerAngle = wheel.maxSteerAngle * steering;
    }
}

core::Mat4 Vehicle::placement() const {
    const Mat3 r = rotationOf(state.orientation);
    // Reverses the offset made in place, so a car just placed reports the position it was given,
    // up to rounding.
    const Vec3 origin = (state.position - r * centreOfGravity) * kMetresToWorld;
    core::Mat4 m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.at(row, column) = r.m[row][column];
    m.at(0, 3) = origin.x;
    m.at(1, 3) = origin.y;
    m.at(2, 3) = origin.z;
    return m;
}

core::Vec3 Vehicle::centre() const { return state.position * kMetresToWorld; }

Vec3 Vehicle::velocity() const { return state.momentum * inverseMass; }

Vec3 Vehicle::localVelocity() const { return rotationOf(state.orientation).transposed(velocity()); }

// Inertia is stored for the car's own axes, so the momentum must be turned into them before each
// component is scaled.
Vec3 Vehicle::localAngularVelocity() const {
    const Vec3 l = rotationOf(state.orientation).transposed(state.angularMomentum);
    return {l.x * inverseInertia.x, l.y * inverseInertia.y, l.z * inverseInertia.z};
}

float Vehicle::forwardSpeed() const { return localVelocity().z; }

void Vehicle::setLocalVelocity(Vec3 v) { state.momentum = rotationOf(state.orientation) * v * mass; }

// Scales along the car's axes: {0, 1, 1} removes sideways motion and keeps the rest. Momentum can
// stand in for velocity because the two differ only by the mass.
void Vehicle::scaleLocalVelocity(Vec3 s) {
    const Mat3 r = rotationOf(state.orientation);
    const Vec3 local = r.transposed(state.momentum);
    state.momentum = r * Vec3{local.x * s.x, local.y * s.y, local.z * s.z};
}

float Vehicle::rpm() const { return state.engineSpeed * kRadPerSecondToRpm; }

float Vehicle::curveBottomRpm() const { return engine.curveX.empty() ? 0.0f : engine.curveX.front() / kRpmToRadPerSecond; }

float Vehicle::curveTopRpm() const { return engine.curveX.empty() ? 0.0f : engine.curveX.back() / kRpmToRadPerSecond; }

float Vehicle::maxSteerAngle() const {
    float angle = 0.0f;
    for (const auto& wheel : wheels)
        angle = std::max(angle, wheel.maxSteerAngle);
    return angle;
}

Vec3 Vehicle::inverseInertiaWorld(Vec3 v) const {
    const Mat3 r = rotationOf(state.orientation);
    const Vec3 local = r.transposed(v);
    return r * Vec3{local.x * inverseInertia.x, local.y * inverseInertia.y, local.z * inverseInertia.z};
}

// p is in world axes and metres, like state.position; the spin adds angular velocity crossed with
// the arm from the centre of gravity.
Vec3 Vehicle::pointVelocity(Vec3 p) const {
    return velocity() + cross(inverseInertiaWorld(state.angularMomentum), p - state.position);
}

Vec3 Vehicle::modelToWorld(Vec3 p) const {
    return (rotationOf(state.orientation) * (p * kModelToMetres - centreOfGravity) + state.position) * kMetresToWorld;
}

// Undoes modelToWorld step by step in reverse order, with the transpose serving as the inverse
// rotation.
Vec3 Vehicle::worldToModel(Vec3 p) const {
    return (rotationOf(state.orientation).transposed(p * kModelToMetres - state.position) + centreOfGravity) *
           kMetresToWorld;
}

// Contacts without params count as springs. With several cars touching, otherVelocity is that of
// the last one in the list, while carCount counts contacts, not distinct cars.
Vehicle::ContactSummary Vehicle::bodyContacts() const {
    ContactSummary out;
    if (contacts_.empty())
        return out;
    float rigidZ = 0.0f;
    for (const auto& c : contacts_) {
        if (c.params != nullptr && c.params->kind == 0) {
            ++out.rigidCount;
            rigidZ += c.bodyPoint.z;
        } else {
            ++out.springCount;
        }
        if (c.other != nullptr) {
            ++out.carCount;
            out.otherVelocity = c.other->velocity();
        }
        out.meanPoint += c.worldPoint;
    }
    out.meanPoint *= 1.0f / static_cast<float>(contacts_.size());
    // The summed z decides the end: rigid contacts at 1.2 and -0.5 sum to 0.7 and give 1, while a
    // sum of zero or less gives 2.
    if (out.rigidCount > 0)
        out.side = rigidZ > 0.0f ? 1 : 2;
    return out;
}

// An index past the end throws through at(). Only the normal needs turning into the car's axes, as
// bodyPoint is already in them.
Vehicle::ContactDetail Vehicle::contactDetail(std::size_t index) const {
    const auto& c = contacts_.at(index);
    return {c.bodyPoint * kMetresToWorld, rotationOf(state.orientation).transposed(c.normal), c.other};
}

}  // namespace physics
