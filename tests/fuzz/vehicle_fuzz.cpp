// A car's own files one step past their readers: the hull's collision walk over a shape file
// against the track's triangles, and the dynamics text through the power figures, the fitted
// parts and the career's power table with its integer figures.
#include "tests/fuzz/fuzz_target.h"

#include "core/math.h"
#include "gamedata/car_dynamics.h"
#include "gamedata/collision_shape.h"
#include "gamedata/part_catalogue.h"
#include "race/car_value.h"
#include "race/race_parts.h"
#include "race/vehicle.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/collision_shape.h"

namespace fuzzing {
namespace {

void walkHull(const assets::CollisionShape& shape) {
    const physics::Triangle triangles[] = {
        {{-5000, 10, -5000}, {0, 10, 5000}, {5000, 10, -5000}, {0, 1, 0}},               // ground under the hull
        {{80, 0, 200}, {80, 50, 200}, {90, 0, 190}, {0.7071f, 0, 0.7071f}},              // a wall at a corner
        {{-1e30f, 0, 0}, {1e30f, 0, 1}, {0, 1e30f, 0}, {0, 0, 1}},                       // far corners
    };
    const physics::HullBox box = physics::HullBox::of(shape);
    std::vector<unsigned char> visited;
    std::vector<physics::HullHit> hits;
    for (const auto& triangle : triangles) {
        box.straddles(triangle);
        physics::hullAgainstTriangle(shape, triangle, visited, hits);
    }
}

void ratePower(const assets::CarDynamics& dynamics) {
    game::carPower(dynamics, 1.0f);
    game::carBhp(dynamics, 1.3f);
    game::carCornering("fuzz", dynamics);
    // The career's power table: the car with a chip and no parts fitted, its figure truncated
    // where the garage and the shops keep it as an integer.
    const assets::PartCatalogue catalogue;
    for (const bool stockTurbo : {false, true}) {
        game::FittedParts fitted;
        fitted.torqueFactor = 1.2f;
        fitted.nitroCharge = 0.0f;
        fitted.horn = 1;
        assets::CarDynamics copy = dynamics;
        physics::VehicleUpgrades upgrades;
        game::applyParts(fitted, catalogue, stockTurbo, copy, upgrades);
        const float figure = game::carPower(copy, upgrades.boost);
        core::truncateToInt(figure);
        core::truncateToInt(std::round(figure * 1.1f));
    }
}

}  // namespace

std::vector<Reader> makeReaders() {
    return {
        {"hull walk",
         [](const Bytes& input) { refusing([&] { walkHull(assets::parseCollisionShape(input, "fuzz.shp")); }); },
         [] {
             using namespace testing_support;
             return std::vector<Bytes>{writeCollisionShape(makeBoxCollisionShape(100, 50, 200)),
                                       writeCollisionShape(roadCarHull(2))};
         }},
        {"car power",
         [](const Bytes& input) {
             refusing([&] { ratePower(assets::parseCarDynamics(textOf(input), "dynamic_fuzz.txt")); });
         },
         [] {
             return std::vector<Bytes>{bytesOf(testing_support::writeCarDynamicsText(testing_support::roadCarDynamics())),
                                       bytesOf(testing_support::writeCarDynamicsText(
                                           testing_support::workshopCarDynamics()))};
         }},
    };
}

}  // namespace fuzzing
