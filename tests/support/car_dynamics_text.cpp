/*
 * Supplies a matching set of car fixtures: dynamics records, the text form of such a record, and a
 * box-shaped collision hull. writeCarDynamicsText walks a record in a fixed block order, with
 * contacts and wheels inside the dynamic object, colliders inside the collision object, and
 * airfoils directly under the car. workshopCarDynamics starts from roadCarDynamics and swaps the
 * engine and gear values. The hull shares its coordinates with the wheel lines of the road car, so
 * changes to one should be checked against the other.
 */
#include "tests/support/car_dynamics_text.h"

#include <cmath>
#include <sstream>

namespace testing_support {
namespace {

std::string vec(const core::Vec3& v) {
    std::ostringstream out;
    // Nine significant digits are enough for a float to survive the trip through text unchanged.
    // The precision belongs to the stream, so each helper sets it on its own.
    out.precision(9);
    out << v.x << ' ' << v.y << ' ' << v.z;
    return out.str();
}

std::string list(const std::vector<float>& values) {
    std::ostringstream out;
    out.precision(9);
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i ? " " : "") << values[i];
    return out.str();
}

// Kinds other than 0 and 1 fall through to the tyre block, which is also the kind 2 that
// roadCarDynamics uses.
const char* contactBlock(int kind) { return kind == 0 ? "RigidContact" : kind == 1 ? "SpringContact" : "TyreContact"; }

const char* colliderBlock(assets::DynamicsCollider::Kind kind) {
    using Kind = assets::DynamicsCollider::Kind;
    switch (kind) {
    case Kind::LineCollider: return "LineCollider";
    case Kind::SphereCollider: return "SphereCollider";
    case Kind::MeshCollider: return "MeshCollider";
    case Kind::MeshCollidee: return "MeshCollidee";
    case Kind::SphereCollidee: return "SphereCollidee";
    case Kind::ClippingPlane: return "ClippingPlane";
    }
    // Reached only when the value matches none of the enumerators, so the function still returns a
    // valid name.
    return "LineCollider";
}

}  // namespace

std::string writeCarDynamicsText(const assets::CarDynamics& d) {
    std::ostringstream out;
    out.precision(9);
    out << "[BeginCar]\n[BeginDynamicObject]\n";
    if (!d.name.empty())
        out << "Name " << d.name << "\n";
    out << "Mass " << d.mass << "\nInertia " << vec(d.inertia) << "\nCentreOfGravity " << vec(d.centreOfGravity)
        << "\nFrontWeightDistribution " << d.frontWeightDistribution << "\nLocalGravity " << d.localGravity
        << "\nDragCoefficient " << d.dragCoefficient << "\n";
    // The X list decides for both curves. An empty X leaves out both lines, even if Y holds
    // values.
    if (!d.torqueCurveX.empty())
        out << "TorqueCurveX " << list(d.torqueCurveX) << "\nTorqueCurveY " << list(d.torqueCurveY) << "\n";
    out << "MaxTorque " << d.maxTorque << "\nReverseGearRatio " << d.reverseGearRatio << "\n";
    if (!d.gearRatios.empty())
        out << "ForwardGearRatios " << list(d.gearRatios) << "\n";
    out << "EngineInertia " << d.engineInertia << "\nPowerRangeMin " << d.powerRangeMin << "\nPowerRangeMax "
        << d.powerRangeMax << "\n";
    // These two are switches shown by the bare word: a false value writes no line at all.
    if (d.abs)
        out << "ABS\n";
    if (d.asr)
        out << "ASR\n";
    out << "ASRFactor " << d.asrFactor << "\nTimeFactor " << d.timeFactor << "\n";
    for (const auto& c : d.contacts) {
        // The same lines are written for each contact kind; only the block name differs, and it
        // must match between Begin and End.
        out << "[Begin" << contactBlock(c.kind) << "]\nContactId " << c.contactId << "\n";
        if (c.hasClippingPlane) {
            out << "ClippingPlane";
            for (float v : c.clippingPlane)
                out << ' ' << v;
            out << "\n";
        } else {
            out << "NoClippingPlane\n";
        }
        out << "MaxCompression " << c.maxCompression << "\nMu " << c.mu << "\nRestitution " << c.restitution
            << "\nStiffness " << c.stiffness << "\nDampingRatio " << c.dampingRatio << "\nWeightDistribution "
            << c.weightDistribution << "\nLateralStiffness " << c.lateralStiffness << "\nLongitudinalStiffness "
            << c.longitudinalStiffness << "\nLateralMu " << c.lateralMu << "\nLongitudinalMu " << c.longitudinalMu
            << "\nMagicFormulaB " << c.magicFormulaB << "\nMagicFormulaC " << c.magicFormulaC << "\nMagicFormulaD "
            << c.magicFormulaD << "\nMagicFormulaE " << c.magicFormulaE << "\n[End" << contactBlock(c.kind) << "]\n";
    }
    for (const auto& w : d.wheels)
        out << "[BeginWheel]\nWheelId " << w.wheelId << "\nWheelRadius " << w.wheelRadius << "\nFinalDrive "
            << w.finalDrive << "\nWheelInertia " << w.wheelInertia << "\nWidth " << w.width << "\nMaxSteerAngle "
            << w.maxSteerAngle << "\nBrakeMu " << w.brakeMu << "\nHandbrakeMu " << w.handbrakeMu << "\nAxleMu "
            << w.axleMu << "\nDrive " << w.drive << "\nBaseHeight " << w.baseHeight << "\n[EndWheel]\n";
    out << "[EndDynamicObject]\n[BeginCollisionObject]\n";
    for (const auto& c : d.colliders) {
        out << "[Begin" << colliderBlock(c.kind) << "]\nID " << c.id << "\nPoint " << vec(c.point) << "\nEnd "
            << vec(c.end) << "\nMu " << c.mu << "\nRestitution " << c.restitution << "\n";
        // Line colliders from roadCarDynamics have no file, so their blocks go without this line.
        if (!c.file.empty())
            out << "File " << c.file << "\n";
        out << "[End" << colliderBlock(c.kind) << "]\n";
    }
    out << "[EndCollisionObject]\n";
    for (const auto& a : d.airfoils)
        out << "[BeginAirfoil]\nPosition " << vec(a.position) << "\nForce " << vec(a.force) << "\nDragCoefficient "
            << a.dragCoefficient << "\n[EndAirfoil]\n";
    out << "[EndCar]\n";
    return out.str();
}

assets::CarDynamics roadCarDynamics() {
    assets::CarDynamics d;
    d.name = "fixture";
    d.car = true;
    d.mass = 1200;
    d.inertia = {1.6f, 1.8f, 0.45f};
    d.centreOfGravity = {0, 0.45f, 0.1f};
    d.frontWeightDistribution = 0.6f;
    d.dragCoefficient = 0.4f;
    d.torqueCurveX = {800, 2000, 4000, 6000, 7000};
    d.torqueCurveY = {0.5f, 0.8f, 1.0f, 0.95f, 0.8f};
    d.maxTorque = 80;
    d.reverseGearRatio = -3.0f;
    d.gearRatios = {3.2f, 2.0f, 1.4f, 1.1f, 0.9f};
    d.engineInertia = 0.15f;
    d.powerRangeMin = 3000;
    d.powerRangeMax = 6500;
    d.abs = true;
    d.asr = true;
    d.asrFactor = 0.5f;

    // Wheel positions by index: 0 and 1 are the pair at z 130, 2 and 3 the pair at z -120. They
    // lie within the hull's x of -85 to 85 and z of -210 to 210.
    const float x[4] = {-75, 75, -75, 75};
    const float z[4] = {130, 130, -120, -120};
    for (int i = 0; i < 4; ++i) {
        assets::DynamicsContact tyre;
        tyre.kind = 2;
        // The tyre, its wheel and its line collider take the same number, which ties the three
        // records of one corner together.
        tyre.contactId = i;
        tyre.maxCompression = 0.2f;
        tyre.mu = 1.8f;
        tyre.restitution = 0.1f;
        tyre.stiffness = 80000;
        tyre.dampingRatio = 0.5f;
        // Four tyres at 0.25 share the whole weight.
        tyre.weightDistribution = 0.25f;
        tyre.lateralStiffness = 40000;
        tyre.longitudinalStiffness = 50000;
        tyre.lateralMu = 1.1f;
        tyre.longitudinalMu = 1.2f;
        tyre.magicFormulaB = 10;
        tyre.magicFormulaC = 1.9f;
        tyre.magicFormulaD = 1;
        tyre.magicFormulaE = 0.97f;
        d.contacts.push_back(tyre);

        assets::DynamicsWheel wheel;
        wheel.wheelId = i;
        wheel.wheelRadius = 0.3f;
        wheel.finalDrive = 4.0f;
        wheel.wheelInertia = 1.0f;
        wheel.width = 0.2f;
        // Wheels 0 and 1 steer and are driven, while 2 and 3 carry the handbrake.
        wheel.maxSteerAngle = i < 2 ? 0.6f : 0.0f;
        wheel.brakeMu = 1500;
        wheel.handbrakeMu = i < 2 ? 0.0f : 2000.0f;
        wheel.axleMu = 5;
        wheel.drive = i < 2 ? 1 : 0;
        d.wheels.push_back(wheel);

        assets::DynamicsCollider line;
        line.kind = assets::DynamicsCollider::Kind::LineCollider;
        line.id = i;
        // The line runs straight down from y 55, inside the hull, to y 0, which is 30 below the
        // hull's underside.
        line.point = {x[i], 55, z[i]};
        line.end = {x[i], 0, z[i]};
        d.colliders.push_back(line);
    }
    assets::DynamicsContact hull;
    hull.kind = 0;
    // The hull's contact, collider and collidee all carry this id, so it has to change in all
    // three places together.
    hull.contactId = kRoadCarHullId;
    hull.maxCompression = 0.05f;
    hull.mu = 0.6f;
    hull.restitution = 0.3f;
    hull.weightDistribution = 1;
    d.contacts.push_back(hull);

    assets::DynamicsCollider collider;
    collider.kind = assets::DynamicsCollider::Kind::MeshCollider;
    collider.id = kRoadCarHullId;
    collider.file = "hull.col";
    d.colliders.push_back(collider);
    assets::DynamicsCollider collidee;
    collidee.kind = assets::DynamicsCollider::Kind::MeshCollidee;
    collidee.id = kRoadCarHullId;
    collidee.mu = 0.5f;
    collidee.restitution = 0.3f;
    collidee.file = "hull.col";
    d.colliders.push_back(collidee);
    return d;
}

assets::CarDynamics workshopCarDynamics() {
    assets::CarDynamics d = roadCarDynamics();
    // Both curves are replaced together to keep one Y for each X; here that makes four pairs
    // instead of five.
    d.torqueCurveX = {1000, 3000, 5000, 6000};
    d.torqueCurveY = {0.6f, 0.9f, 1.0f, 0.85f};
    d.maxTorque = 90;
    d.gearRatios = {3.2f, 2.2f, 1.6f, 1.2f};
    d.powerRangeMin = 2500;
    d.powerRangeMax = 5500;
    return d;
}

// Builds the box as a root node with six face nodes, each face a grid of cuts x cuts squares split
// into two triangles. Faces do not share points, even along edges. With cuts 2 a face has 9 points
// and 8 triangles, so the box has 54 and 48. cuts must be at least 1, because it divides the grid
// steps.
assets::CollisionShape roadCarHull(int cuts) {
    const float low[3] = {-85, 30, -210};
    const float high[3] = {85, 140, 210};
    assets::CollisionShape shape;
    assets::CollisionShapeNode root;
    root.centre = {0, 85, 0};
    // The distance from the box's centre to a corner, from the half sizes 85, 55 and 210: about
    // 233.1. The sphere therefore encloses the six faces.
    root.radius = std::sqrt(85.0f * 85 + 55.0f * 55 + 210.0f * 210);
    // The root is node 0, so the first face pushed becomes node 1.
    root.firstChild = 1;
    shape.nodes.push_back(root);
    // Each face: the axis it faces along, and the side.
    for (int face = 0; face < 6; ++face) {
        // Faces come in pairs per axis, low side first: face 3 gives axis 1 and the positive side,
        // which is the top at y 140.
        const int axis = face / 2;
        const bool positive = face % 2 == 1;
        // Taking the next two axes in cyclic order keeps u x v along +axis: axis 1 gives u = 2 and
        // v = 0. The winding below depends on this.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        // Taken before this face adds its points, so it is the base for the grid indices and the
        // start of the averaging below.
        const auto first = static_cast<std::uint32_t>(shape.points.size());
        for (int j = 0; j <= cuts; ++j)
            for (int i = 0; i <= cuts; ++i) {
                std::array<float, 3> p{};
                p[axis] = positive ? high[axis] : low[axis];
                p[u] = low[u] + (high[u] - low[u]) * static_cast<float>(i) / static_cast<float>(cuts);
                p[v] = low[v] + (high[v] - low[v]) * static_cast<float>(j) / static_cast<float>(cuts);
                shape.points.push_back(p);
            }
        std::array<float, 3> normal{};
        normal[axis] = positive ? 1.0f : -1.0f;
        assets::CollisionShapeNode node;
        node.firstIndex = static_cast<std::int32_t>(shape.triangleIndices.size());
        // Face f is stored as node f + 1, so its sibling is node f + 2. Face 5 is node 6 and ends
        // the chain with -1.
        node.next = face < 5 ? face + 2 : -1;
        for (int j = 0; j < cuts; ++j)
            for (int i = 0; i < cuts; ++i) {
                // Matches the order the points were pushed in, with i running fastest: for cuts 2,
                // at(1, 2) is first + 7.
                const auto at = [&](int a, int b) { return first + static_cast<std::uint32_t>(b * (cuts + 1) + a); };
                // u x v points along +axis, so the positive face keeps the order and the
                // negative face turns it round: every triangle winds outwards.
                std::uint32_t q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                if (!positive)
                    std::swap(q[1], q[3]);
                for (const auto& t : {std::array<std::uint32_t, 3>{q[0], q[1], q[2]}, {q[0], q[2], q[3]}}) {
                    // The index is stored before the triangle is pushed, so the current size is
                    // the place the triangle is about to take. Each triangle is listed once, so
                    // each face owns one unbroken run of indices.
                    shape.triangleIndices.push_back(static_cast<std::uint32_t>(shape.triangles.size()));
                    shape.triangles.push_back({t[0], t[1], t[2], normal});
                }
            }
        // Can only be taken after the face's triangles are in: for cuts 2, face 1 starts at index
        // 8 and counts 8.
        node.indexCount = static_cast<std::int32_t>(shape.triangleIndices.size()) - node.firstIndex;
        // The even grid makes the mean of its points the middle of the face, so the top face gets
        // (0, 140, 0).
        float cx = 0, cy = 0, cz = 0;
        for (std::uint32_t p = first; p < shape.points.size(); ++p)
            cx += shape.points[p][0], cy += shape.points[p][1], cz += shape.points[p][2];
        const float n = static_cast<float>(shape.points.size() - first);
        node.centre = {cx / n, cy / n, cz / n};
        for (std::uint32_t p = first; p < shape.points.size(); ++p) {
            const float dx = shape.points[p][0] - node.centre[0], dy = shape.points[p][1] - node.centre[1],
                        dz = shape.points[p][2] - node.centre[2];
            // Keeps the farthest point's distance, so the sphere reaches the corners: about 226.5
            // for the top face.
            node.radius = std::max(node.radius, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        shape.nodes.push_back(node);
    }
    shape.minY = low[1];
    return shape;
}

}  // namespace testing_support
