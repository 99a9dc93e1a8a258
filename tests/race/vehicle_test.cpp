#include "race/collision_mesh.h"
#include "race/vehicle.h"

#include "core/thread.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/collision_shape.h"
#include "tests/support/track_collision.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

namespace {

using physics::Vec3;
using physics::Vehicle;
using physics::VehicleControls;
using testing_support::roadCarDynamics;
using testing_support::roadCarHull;

constexpr float kVehicleStep = 1.0f / 60.0f;

// The fixture car, read back through its dynamics text as a race would load it.
std::unique_ptr<Vehicle> makeCar(const assets::CarDynamics& dynamics = roadCarDynamics(),
                                 physics::VehicleUpgrades upgrades = {}) {
    const auto parsed =
        assets::parseCarDynamics(testing_support::writeCarDynamicsText(dynamics), "dynamic_fixture.txt");
    return std::make_unique<Vehicle>(parsed, upgrades, physics::VehicleShapes{roadCarHull(), roadCarHull()});
}

bool finite(const Vehicle& car) {
    const auto& s = car.state;
    const float values[] = {s.position.x, s.position.y, s.position.z, s.orientation.w, s.orientation.x,
                            s.orientation.y, s.orientation.z, s.momentum.x, s.momentum.y, s.momentum.z,
                            s.angularMomentum.x, s.angularMomentum.y, s.angularMomentum.z, s.engineSpeed};
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    for (float v : s.wheelSpeeds)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A hash of everything a step leaves behind: the 22 state floats, the wheel records, gear and
// clutch, by their bits.
std::uint64_t stateHash(const Vehicle& car) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](float v) {
        h ^= std::bit_cast<std::uint32_t>(v);
        h *= 1099511628211ull;
    };
    const auto& s = car.state;
    for (float v : {s.position.x, s.position.y, s.position.z, s.orientation.w, s.orientation.x, s.orientation.y,
                    s.orientation.z, s.momentum.x, s.momentum.y, s.momentum.z, s.angularMomentum.x,
                    s.angularMomentum.y, s.angularMomentum.z, s.engineSpeed})
        mix(v);
    for (float v : s.wheelSpeeds)
        mix(v);
    for (const auto& w : car.wheels)
        for (float v : {w.speed, w.slip, w.load, w.lateralForce, w.compression, w.brake, w.slide.x, w.slide.z,
                        w.contactPoint.y, w.touching ? 1.0f : 0.0f})
            mix(v);
    mix(static_cast<float>(car.gearbox.gear));
    mix(static_cast<float>(car.clutch.state));
    mix(car.clutch.engagement);
    return h;
}

// The lowest world height of the hull's corners, in world units.
float lowestHullPoint(const Vehicle& car) {
    float lowest = 1e30f;
    for (const auto& p : car.shapes.collider.points)
        lowest = std::min(lowest, car.modelToWorld({p[0], p[1], p[2]}).y);
    return lowest;
}

void settle(Vehicle& car, const physics::CollisionMesh& ground, int steps) {
    for (int i = 0; i < steps; ++i)
        car.step(kVehicleStep, {}, &ground, {&car});
}

TEST(Vehicle, DroppedCarSettlesOnItsTyres) {
    const auto ground = physics::flatGround(20000);
    auto car = makeCar();
    car->place({0, 50, 0}, 0.3f);
    float lowest = 1e30f;
    for (int i = 0; i < 60; ++i) {
        car->step(kVehicleStep, {}, &ground, {car.get()});
        lowest = std::min(lowest, lowestHullPoint(*car));
    }
    EXPECT_GT(lowest, 0.0f);  // the body never sinks through
    float load = 0;
    for (const auto& wheel : car->wheels) {
        EXPECT_TRUE(wheel.touching);
        load += wheel.load;
    }
    // Below 0.3 m/s the creep stop takes 2h off the speed every step, in every direction, so a
    // car at rest hangs on it by up to 2 m/s^2 short of its weight; the weight is carried in
    // full once the car drives (see the full-throttle run).
    EXPECT_LE(load, 1200 * 10 * 1.02f);
    EXPECT_GE(load, 1200 * (10 - 2) * 0.98f);
    EXPECT_EQ(car->bodyContactCount(), 0u);
    EXPECT_LT(physics::length(car->velocity()), 2 * kVehicleStep);
}

TEST(Vehicle, FullThrottleShiftsUpAndLevelsOff) {
    const auto ground = physics::flatGround(1000000);
    auto car = makeCar();
    car->place({0, 0, -900000}, 0);
    settle(*car, ground, 30);
    VehicleControls floored;
    floored.throttle = 1;
    int gear = car->gearbox.gear;
    int highest = gear;
    float speedBefore = 0;
    for (int i = 0; i < 60 * 70; ++i) {
        car->step(kVehicleStep, floored, &ground, {car.get()});
        EXPECT_GE(car->gearbox.gear, gear - 1) << i;  // no more than a kick-down at a time
        gear = car->gearbox.gear;
        highest = std::max(highest, gear);
        if (i == 60 * 60)
            speedBefore = car->forwardSpeed();
        ASSERT_TRUE(finite(*car)) << i;
    }
    EXPECT_EQ(highest, 6);  // all five forward gears
    const float top = car->forwardSpeed();
    EXPECT_GT(top, 30.0f);
    EXPECT_LT(top, 150.0f);
    EXPECT_NEAR(top, speedBefore, 1.0f);  // levelled off
    float load = 0;
    for (const auto& wheel : car->wheels)
        load += wheel.load;
    EXPECT_NEAR(load, 1200 * 10, 1200 * 10 * 0.02f);
    EXPECT_LT(std::fabs(car->velocity().x), 1.0f);  // and still straight
}

TEST(Vehicle, FullBrakeStopsAndTheCreepStopHolds) {
    const auto ground = physics::flatGround(200000);
    auto car = makeCar();
    car->place({0, 0, 0}, 0);
    settle(*car, ground, 30);
    car->setLocalVelocity({0, 0, 25});
    VehicleControls brake;
    brake.brake = 1;
    int steps = 0;
    while (physics::length(car->velocity()) >= 0.1f && steps < 60 * 20) {
        car->step(kVehicleStep, brake, &ground, {car.get()});
        ++steps;
    }
    EXPECT_LT(steps, 60 * 8);
    EXPECT_GT(car->centre().z, 2000.0f);  // it did travel
    for (int i = 0; i < 120; ++i) {
        car->step(kVehicleStep, brake, &ground, {car.get()});
        EXPECT_LT(physics::length(car->velocity()), 0.1f);
    }
}

TEST(Vehicle, WallStopsACarAtTwentyMetresPerSecond) {
    const float radius = 5000, width = 1500;
    const physics::CollisionMesh loop(testing_support::makeWalledLoop(radius, width, 64), 1000);
    auto car = makeCar();
    // On the road at +x, heading straight out (+x) at the outer wall.
    car->place({radius, 0, 0}, 1.5707964f);
    settle(*car, loop, 30);
    car->setLocalVelocity({0, 0, 20});
    bool hit = false;
    for (int i = 0; i < 120; ++i) {
        car->step(kVehicleStep, {}, &loop, {car.get()});
        hit = hit || car->bodyContacts().rigidCount > 0;
        // Contacts are found once a step, so the nose may reach up to one step's travel
        // (33 units) into the wall before it is pushed back; it never gets through.
        for (const auto& p : car->shapes.collider.points) {
            const Vec3 w = car->modelToWorld({p[0], p[1], p[2]});
            ASSERT_LT(std::hypot(w.x, w.z), radius + width / 2 + 40) << "step " << i;
        }
        ASSERT_TRUE(finite(*car));
    }
    EXPECT_TRUE(hit);
    EXPECT_LT(car->velocity().x, 5.0f);
}

TEST(Vehicle, HeadOnCarsCollideAndSeparate) {
    const auto ground = physics::flatGround(20000);
    auto a = makeCar();
    auto b = makeCar();
    a->place({0, 0, -800}, 0);
    b->place({0, 0, 800}, 3.1415927f);
    const std::vector<Vehicle*> cars{a.get(), b.get()};
    for (int i = 0; i < 30; ++i)
        for (auto* car : cars)
            car->step(kVehicleStep, {}, &ground, cars);
    a->setLocalVelocity({0, 0, 10});
    b->setLocalVelocity({0, 0, 10});
    bool touched = false;
    for (int i = 0; i < 180; ++i) {
        for (auto* car : cars) {
            car->step(kVehicleStep, {}, &ground, cars);
            touched = touched || car->bodyContacts().carCount > 0;
            ASSERT_TRUE(finite(*car)) << i;
        }
    }
    EXPECT_TRUE(touched);
    EXPECT_LT(a->velocity().z, 0.5f);  // no longer closing
    EXPECT_GT(b->velocity().z, -0.5f);
    EXPECT_LT(a->centre().z, b->centre().z);  // they never passed through each other
}

TEST(Vehicle, RandomControlsStayFiniteAndRepeatExactly) {
    const physics::CollisionMesh loop(testing_support::makeWalledLoop(5000, 1500, 48, -10000, 10000), 1000);
    auto run = [&](int steps, std::vector<std::uint64_t>* hashes) {
        auto car = makeCar(roadCarDynamics(), {1.3f, 1.5f, 5});
        car->place({5000, 0, 0}, 0);
        std::minstd_rand random(7);
        std::uniform_real_distribution<float> unit(0, 1);
        VehicleControls controls;
        for (int i = 0; i < steps; ++i) {
            if (i % 20 == 0) {
                controls.throttle = unit(random);
                controls.brake = unit(random) < 0.2f ? unit(random) : 0;
                controls.handbrake = unit(random) < 0.05f ? 1 : 0;
                controls.steering = unit(random) * 2 - 1;
                controls.nitro = unit(random) < 0.1f;
                if (unit(random) < 0.05f)
                    car->setGear(static_cast<int>(unit(random) * 7));
                car->automatic = unit(random) < 0.8f;
            }
            car->step(kVehicleStep, controls, &loop, {car.get()});
            if (!finite(*car))
                return i;
            if (hashes)
                hashes->push_back(stateHash(*car));
        }
        return steps;
    };
    EXPECT_EQ(run(10000, nullptr), 10000);
    std::vector<std::uint64_t> first, second;
    run(600, &first);
    run(600, &second);
    EXPECT_EQ(first, second);
}

TEST(Vehicle, ConstructionFromTheDynamics) {
    auto nine = roadCarDynamics();
    for (int i = 4; i < 9; ++i) {
        auto wheel = nine.wheels[0];
        wheel.wheelId = 20 + i;
        nine.wheels.push_back(wheel);
    }
    auto tyre = nine.contacts[0];
    tyre.contactId = 28;  // the ninth wheel is dropped, and its contact with it
    nine.contacts.push_back(tyre);
    auto line = nine.colliders[0];
    line.id = 28;
    nine.colliders.push_back(line);
    auto lineless = nine.contacts[0];
    lineless.contactId = 24;  // a wheel but no suspension line
    nine.contacts.push_back(lineless);
    const auto car = makeCar(nine);
    EXPECT_EQ(car->wheels.size(), 8u);
    EXPECT_EQ(car->drivenWheels.size(), 8u);
    EXPECT_EQ(car->tyreContacts.size(), 4u);
    EXPECT_EQ(car->contactParams.size(), nine.contacts.size());
    EXPECT_EQ(car->meshColliderId, testing_support::kRoadCarHullId);
    EXPECT_EQ(car->collideeMu, 0.5f);
    EXPECT_FLOAT_EQ(car->inverseInertia.y, 1.0f / (1200 * 1.8f));
    // Front contacts take the front share of the weight, rear ones the rest.
    EXPECT_FLOAT_EQ(car->tyreContacts[0].damping, 1.0f * std::sqrt(80000.0f * 1200 * 0.5f * 0.6f));
    EXPECT_FLOAT_EQ(car->tyreContacts[2].damping, 1.0f * std::sqrt(80000.0f * 1200 * 0.5f * 0.4f));
    EXPECT_FLOAT_EQ(car->tyreContacts[0].top.y, 0.55f - 0.45f);
    EXPECT_FLOAT_EQ(car->maxSteerAngle(), 0.6f);
    EXPECT_FLOAT_EQ(car->curveTopRpm(), 7000.0f);
    EXPECT_EQ(car->gearbox.gear, 2);
    EXPECT_FLOAT_EQ(car->rpm(), 800.0f);

    auto bare = roadCarDynamics();
    bare.torqueCurveX.clear();
    bare.torqueCurveY.clear();
    bare.gearRatios.clear();
    for (auto& w : bare.wheels)
        w.maxSteerAngle = -0.3f;
    const auto plain = makeCar(bare);
    EXPECT_EQ(plain->state.engineSpeed, 0.0f);
    EXPECT_EQ(plain->curveBottomRpm(), 0.0f);
    EXPECT_EQ(plain->gearbox.gear, 1);
    EXPECT_EQ(plain->maxSteerAngle(), 0.0f);
}

TEST(Vehicle, PlacementAndFrames) {
    auto car = makeCar();
    car->place({1000, 200, -300}, 1.5707964f);
    const core::Mat4 m = car->placement();
    EXPECT_NEAR(m.at(0, 3), 1000, 1e-2f);
    EXPECT_NEAR(m.at(1, 3), 200, 1e-2f);
    EXPECT_NEAR(m.at(2, 3), -300, 1e-2f);
    EXPECT_NEAR(m.at(0, 2), 1, 1e-6f);  // forward (+z) now points along +x
    const Vec3 p{10, 20, 30};
    const Vec3 back = car->worldToModel(car->modelToWorld(p));
    EXPECT_NEAR(back.x, 10, 1e-2f);
    EXPECT_NEAR(back.z, 30, 1e-2f);
    EXPECT_NEAR(car->centre().x, 1000 + 10, 1e-2f);  // the centre of gravity, 0.1 m forward

    car->setLocalVelocity({0, 0, 5});
    EXPECT_NEAR(car->velocity().x, 5, 1e-5f);
    EXPECT_NEAR(car->forwardSpeed(), 5, 1e-5f);
    car->scaleLocalVelocity({1, 1, 0.5f});
    EXPECT_NEAR(car->forwardSpeed(), 2.5f, 1e-5f);
    car->moveBy({100, 0, 0});
    EXPECT_NEAR(car->centre().x, 1110, 1e-2f);
    car->state.position.y -= 1;
    car->state.angularMomentum = {1, 2, 3};
    car->holdInPlace();
    EXPECT_NEAR(car->centre().x, 1010, 1e-2f);  // x and z back where placed
    EXPECT_NEAR(car->centre().y, 200 + 45 - 100, 1e-2f);  // the height kept
    EXPECT_EQ(car->state.angularMomentum.y, 0.0f);
    EXPECT_NEAR(car->forwardSpeed(), 2.5f, 1e-5f);  // and the speed
}

TEST(Vehicle, TimeFactorZeroLeavesTheCarUntouched) {
    const auto ground = physics::flatGround(20000);
    auto frozen = roadCarDynamics();
    frozen.timeFactor = 0;
    auto car = makeCar(frozen);
    car->place({0, 50, 0}, 0);
    const auto before = stateHash(*car);
    VehicleControls controls;
    controls.throttle = 1;
    car->step(kVehicleStep, controls, &ground, {car.get()});
    EXPECT_EQ(stateHash(*car), before);
}

TEST(Vehicle, NitroBurnsForItsAmount) {
    const auto ground = physics::flatGround(20000);
    auto car = makeCar(roadCarDynamics(), {1, 1.5f, 1});
    car->place({0, 0, 0}, 0);
    VehicleControls controls;
    controls.nitro = true;
    int burning = 0;
    for (int i = 0; i < 40; ++i) {
        car->step(kVehicleStep, controls, &ground, {car.get()});
        burning += car->nitroActive ? 1 : 0;
    }
    EXPECT_EQ(car->nitroLeft, 0.0f);
    EXPECT_NEAR(burning, 24, 1);  // 1 / 2.5 s
    car->place({0, 0, 0}, 0);
    EXPECT_EQ(car->nitroLeft, 1.0f);
}

TEST(Vehicle, AntiLockActsOnlyAboveTheSpeedLimit) {
    const auto ground = physics::flatGround(200000);
    for (const auto& [speed, antiLock] : {std::pair{14.0f, false}, {15.0f, true}}) {
        auto car = makeCar();
        car->place({0, 0, 0}, 0);
        settle(*car, ground, 40);
        car->setLocalVelocity({0, 0, speed});
        VehicleControls controls;
        controls.brake = 0.7f;
        car->step(kVehicleStep, controls, &ground, {car.get()});
        // The rear wheels are not driven, so only the anti-lock aid changes their brake.
        EXPECT_EQ(car->wheels[3].brake == 0.7f, !antiLock) << speed;
    }
}

TEST(Vehicle, GearboxHoldsWhileADrivenTyreSpins) {
    const auto ground = physics::flatGround(200000);
    for (const auto& [slip, shifts] : {std::pair{0.5f, true}, {0.8f, false}}) {
        auto car = makeCar();
        car->place({0, 0, 0}, 0);
        settle(*car, ground, 40);
        car->setLocalVelocity({0, 0, 15});
        car->clutch.state = physics::Clutch::Locked;
        car->state.engineSpeed = 6800 * 0.10471976f;
        for (auto& contact : car->tyreContacts)
            contact.slip = contact.wheel < 2 ? slip : 0.0f;
        VehicleControls controls;
        controls.throttle = 1;
        car->step(kVehicleStep, controls, &ground, {car.get()});
        EXPECT_EQ(car->gearbox.gear, shifts ? 3 : 2) << slip;
    }
}

// A hull of four small upright triangles ("legs") near the car's corners, reaching from 5
// units below the model origin to 20 above it, all in the root node.
physics::VehicleShapes legs() {
    assets::CollisionShape shape;
    for (const auto& [x, z] : {std::pair{-50.0f, -100.0f}, {50.0f, -100.0f}, {-50.0f, 100.0f}, {50.0f, 100.0f}}) {
        const auto first = static_cast<std::uint32_t>(shape.points.size());
        shape.points.push_back({x - 5, -5, z});
        shape.points.push_back({x + 5, -5, z});
        shape.points.push_back({x, 20, z});
        shape.triangleIndices.push_back(static_cast<std::uint32_t>(shape.triangles.size()));
        shape.triangles.push_back({first, first + 1, first + 2, {0, 0, 1}});
    }
    assets::CollisionShapeNode root;
    root.radius = 200;
    root.indexCount = 4;
    shape.nodes.push_back(root);
    shape.minY = -5;
    return {shape, {}};
}

TEST(VehicleCollision, RigidTrackContactsShareTheWeight) {
    const auto ground = physics::flatGround(20000);
    Vehicle car(roadCarDynamics(), {}, legs());
    car.place({0, 0, 0}, 0);
    car.collide(&ground, {});
    ASSERT_EQ(car.bodyContactCount(), 4u);
    for (const auto& c : car.bodyContactList()) {
        EXPECT_FLOAT_EQ(c.load, 3000.0f);
        EXPECT_NEAR(c.depth, 0.05f, 1e-6f);
        EXPECT_NEAR(c.normal.y, 1.0f, 1e-6f);
    }
    EXPECT_EQ(car.bodyContacts().rigidCount, 4);
    EXPECT_EQ(car.bodyContacts().side, 2);  // the legs sit 0.1 m behind the centre of gravity on average

    // A car whose collidee roof lies 10 units above the legs' feet: contacts with it carry nothing.
    auto roof = testing_support::roadCarHull();
    for (auto& p : roof.points)
        p[1] = p[1] == 25 ? -100.0f : 10.0f, p[0] *= 2, p[2] *= 1.5f;
    Vehicle other(roadCarDynamics(), {}, {{}, roof});
    other.place({0, 0, 0}, 0);
    car.collide(&ground, {&car, &other, nullptr});
    ASSERT_EQ(car.bodyContacts().carCount, 4);
    for (const auto& c : car.bodyContactList())
        EXPECT_FLOAT_EQ(c.load, c.other ? 0.0f : 12000.0f / 8);

    // A surface lying 5 units below the drawn ground sinks every hit and the tyres' ground by 5.
    auto sunk = testing_support::makeFlatSquare(20000);
    sunk.surfaces[0].low = -5;
    const physics::CollisionMesh low(sunk, 20000);
    car.collide(&low, {});
    EXPECT_EQ(car.bodyContactCount(), 0u);  // 5 units deep less 5 leaves nothing
    car.place({0, -2, 0}, 0);
    car.collide(&low, {});
    ASSERT_EQ(car.bodyContactCount(), 4u);
    EXPECT_NEAR(car.bodyContactList()[0].depth, 0.02f, 1e-6f);
    car.castRays(&ground);
    const float hitOnGround = car.tyreContacts[0].hitPoint.y;
    car.castRays(&low);
    EXPECT_NEAR(car.tyreContacts[0].hitPoint.y, hitOnGround - 0.05f, 1e-6f);
}

TEST(VehicleCollision, ContactBlocksByIdClipAndCount) {
    auto dynamics = roadCarDynamics();
    // Two blocks with the hull's id: a rigid one for points in front of z = 0, then a spring one.
    auto& rigid = dynamics.contacts.back();
    rigid.hasClippingPlane = true;
    rigid.clippingPlane = {0, 0, 0, 0, 0, 1};
    auto spring = rigid;
    spring.kind = 1;
    spring.hasClippingPlane = false;
    dynamics.contacts.push_back(spring);
    Vehicle car(dynamics, {}, {roadCarHull(), {}});
    car.addBodyHit({0, 0, 1}, {0, 1, 0}, 1, 1, 1, nullptr);
    car.addBodyHit({0, 0, 0}, {0, 1, 0}, 1, 1, 1, nullptr);  // on the plane: the next block
    EXPECT_EQ(car.bodyContactList()[0].params, &car.contactParams[4]);
    EXPECT_EQ(car.bodyContactList()[1].params, &car.contactParams[5]);
    for (int i = 0; i < 40; ++i)
        car.addBodyHit({0, 0, 5}, {0, 1, 0}, 1, 1, 1, nullptr);
    EXPECT_EQ(car.bodyContacts().rigidCount, 35);
    EXPECT_EQ(car.bodyContacts().springCount, 1);
}

TEST(VehicleCollision, TrianglesCrossOnlyThroughEachOther) {
    const physics::Triangle floor{{-10, 0, -10}, {10, 0, 10}, {10, 0, -10}, {0, 1, 0}};
    const physics::Triangle through{{-1, -2, 0}, {1, -2, 0}, {0, 3, 0}, {0, 0, 1}};
    Vec3 point;
    float depth = 0;
    ASSERT_TRUE(physics::trianglesCross(through, floor, point, depth));
    EXPECT_FLOAT_EQ(depth, 2.0f);
    EXPECT_NEAR(point.y, 0.0f, 1e-6f);
    // Touching at a corner only, or lying beside, is no crossing.
    const physics::Triangle touching{{-1, 0, 0}, {1, 2, 0}, {0, 3, 0}, {0, 0, 1}};
    EXPECT_FALSE(physics::trianglesCross(touching, floor, point, depth));
    const physics::Triangle beside{{20, -2, 0}, {22, -2, 0}, {21, 3, 0}, {0, 0, 1}};
    EXPECT_FALSE(physics::trianglesCross(beside, floor, point, depth));

    EXPECT_TRUE(physics::insideTriangle(floor, {5, 1, -2}));
    EXPECT_FALSE(physics::insideTriangle(floor, {0, 0, 0}));  // on an edge
    EXPECT_TRUE(physics::sphereTouchesTriangle({5, 0.9f, -2}, 1, floor));
    EXPECT_FALSE(physics::sphereTouchesTriangle({5, 1.1f, -2}, 1, floor));
    EXPECT_TRUE(physics::sphereTouchesTriangle({5, -50, -2}, 1, floor));  // behind the plane counts
    EXPECT_TRUE(physics::sphereTouchesTriangle({10.5f, 0.5f, -12}, 2.5f, floor));  // near a corner
}

TEST(VehicleCollision, HullBoxPassesOverOnlyPlanesClearOfTheHull) {
    // The fixture hull spans x -85..85, y 30..140, z -210..210.
    const auto box = physics::HullBox::of(roadCarHull());
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        physics::Triangle plane;
        bool walked;
    };
    const Case cases[] = {
        {"ground below the hull", {{-500, 0, -500}, {0, 0, 500}, {500, 0, -500}, {0, 1, 0}}, false},
        {"ground through the hull", {{-500, 35, -500}, {0, 35, 500}, {500, 35, -500}, {0, 1, 0}}, true},
        {"ground touching the bottom", {{-500, 30, -500}, {0, 30, 500}, {500, 30, -500}, {0, 1, 0}}, true},
        {"wall beside the hull", {{100, 0, 0}, {100, 0, 50}, {100, 50, 0}, {-1, 0, 0}}, false},
        {"wall cutting a corner", {{80, 0, 200}, {80, 50, 200}, {90, 0, 190}, {0.7071f, 0, 0.7071f}}, true},
        {"tilted plane clear of every corner", {{0, -200, 0}, {1, -200, 0}, {0, -199, 1}, {0, 0.7071f, 0.7071f}}, false},
        {"damaged normal", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {nan, nan, nan}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.straddles(c.plane), c.walked) << c.what;
    EXPECT_FALSE(physics::HullBox::of({}).straddles(cases[1].plane)) << "a hull without points";
}

TEST(VehicleCollision, CyclicSphereTreesEnd) {
    auto hull = roadCarHull(2);
    hull.nodes[6].next = 1;         // siblings round in a ring
    hull.nodes[3].firstChild = 0;   // and a child pointing back at the root
    std::vector<unsigned char> visited;
    std::vector<physics::HullHit> hits;
    const physics::Triangle ground{{-5000, 35, -5000}, {0, 35, 5000}, {5000, 35, -5000}, {0, 1, 0}};
    physics::hullAgainstTriangle(hull, ground, visited, hits);
    EXPECT_EQ(hits.size(), 16u);  // each of the four sides' 2 x 2 squares, two triangles each
}

TEST(VehicleCollision, DeepSphereTreesWalkOnAWorkerStack) {
    // A shape file whose tree is a chain of 6000 nodes, each the only child of the one before,
    // the box's triangles on the last: walked on a worker thread's stack like the race step.
    const auto box = testing_support::makeBoxCollisionShape(100, 50, 200);
    auto chain = box;
    const auto root = box.nodes[0];
    chain.nodes.assign(6000, root);
    for (std::size_t i = 0; i < chain.nodes.size(); ++i) {
        chain.nodes[i].next = -1;
        chain.nodes[i].firstChild = i + 1 < chain.nodes.size() ? static_cast<std::int32_t>(i + 1) : -1;
        chain.nodes[i].indexCount = 0;
    }
    chain.nodes.back().indexCount = root.indexCount;
    chain.nodes.back().firstIndex = root.firstIndex;
    const auto shape = assets::parseCollisionShape(testing_support::writeCollisionShape(chain), "deep.shp");
    const physics::Triangle ground{{-5000, -10, -5000}, {0, -10, 5000}, {5000, -10, -5000}, {0, 1, 0}};
    std::vector<physics::HullHit> deep, shallow;
    core::Thread worker(
        [&] {
            std::vector<unsigned char> visited;
            physics::hullAgainstTriangle(shape, ground, visited, deep);
            physics::hullAgainstTriangle(box, ground, visited, shallow);
        },
        core::CoreUse::Jobs, core::kThreadStackBytes);
    worker.join();
    ASSERT_FALSE(shallow.empty());
    ASSERT_EQ(deep.size(), shallow.size());
    for (std::size_t i = 0; i < deep.size(); ++i) {
        EXPECT_EQ(deep[i].point, shallow[i].point) << i;
        EXPECT_EQ(deep[i].depth, shallow[i].depth) << i;
    }
}

TEST(ContactResponse, ImpulsesFromTheWorkedExamples) {
    auto heavy = roadCarDynamics();
    heavy.inertia = {};  // no turning: the impulse goes wholly into the momentum
    Vehicle car(heavy, {}, {});
    car.place({0, 0, 0}, 0);
    Vehicle::BodyContact wall;
    wall.worldPoint = car.state.position;
    wall.normal = {1, 0, 0};
    car.impulse(wall, -3, 1, {}, {});
    EXPECT_FLOAT_EQ(car.state.momentum.x / 1200, 4.0f);  // (1 + 1/3) x 3
    car.impulse(wall, 0.5f, 1, {5, 5, 5}, {});  // separating: nothing, extras included
    EXPECT_FLOAT_EQ(car.state.momentum.x / 1200, 4.0f);

    for (const auto& [lambda, lift] : {std::pair{20000.0f, 3000.0f}, {40000.0f, 4500.0f}}) {
        Vehicle a(heavy, {}, {}), b(heavy, {}, {});
        Vehicle::BodyContact hit;
        hit.worldPoint = a.state.position;
        hit.normal = {-1, 0, 0};
        hit.other = &b;
        a.impulse(hit, -lambda * 2 / 1200, 0, {}, {});
        EXPECT_NEAR(a.state.momentum.x, -lambda, lambda * 1e-5f);
        EXPECT_NEAR(b.state.momentum.x, lambda, lambda * 1e-5f);
        EXPECT_NEAR(a.state.momentum.y, lift, 1.0f);
        EXPECT_NEAR(b.state.momentum.y, lift, 1.0f);
    }
}

TEST(ContactResponse, BadValuesStayFinite) {
    const auto ground = physics::flatGround(20000);
    // A front share above 1, and a car of no mass dropped onto the track hull first.
    auto odd = roadCarDynamics();
    odd.frontWeightDistribution = 1.5f;
    auto weightless = roadCarDynamics();
    weightless.mass = 0;
    for (const auto& dynamics : {odd, weightless}) {
        auto car = makeCar(dynamics);
        car->place({0, -30, 0}, 0.2f);
        VehicleControls controls;
        controls.throttle = 1;
        for (int i = 0; i < 120; ++i) {
            car->step(kVehicleStep, controls, &ground, {car.get()});
            ASSERT_TRUE(finite(*car)) << i;
        }
    }
}

}  // namespace
