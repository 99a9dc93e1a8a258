// Writes car dynamics texts, and a fixture road car with a real car's values: about 1200 kg,
// four braked wheels with tyre contacts and suspension lines, a rigid body contact, and a
// subdivided box hull as its mesh collider and collidee.
#pragma once

#include "gamedata/car_dynamics.h"
#include "gamedata/collision_shape.h"

#include <string>

namespace testing_support {

// Every field of the record as the game's dynamics text writes it, blocks in list order.
std::string writeCarDynamicsText(const assets::CarDynamics& dynamics);

// The fixture car: front-wheel drive, five forward gears, anti-lock and traction aids. Its
// power range ends below the torque curve's last point, so the automatic gearbox shifts up.
// Wheel ids 0 to 3 (front left, front right, rear left, rear right); the hull's contact id is
// kRoadCarHullId.
assets::CarDynamics roadCarDynamics();
constexpr int kRoadCarHullId = 10;

// The fixture car with the engine and gearbox the workshop's tests drive: a torque curve from 1000
// to 6000 rpm, four forward gears and a power range that ends below the curve's top, so the
// automatic gearbox takes first gear from neutral.
assets::CarDynamics workshopCarDynamics();

// The body as a box of 170 x 110 x 420 model units standing 30 units above the tyres' lowest
// points, each face cut into `cuts` x `cuts` squares (12 x cuts^2 triangles), with a sphere
// tree of one node per face under the root.
assets::CollisionShape roadCarHull(int cuts = 1);

}  // namespace testing_support
