/*
 * Checks how knocks on a car become dents and how dents become faults. A knock's strength gives a
 * severity, which is spread as hits over a grid of 16 by 16 direction cells. Dents add up in those
 * cells to a damage value for the front, rear and bonnet groups, and update() turns these values
 * into broken lights, leaks and pulling steering. A grid cell takes dents only if the car's shape
 * has points in it, so a shape must be set before anything is hit. The last test builds such a
 * shape from model files.
 */
#include "race/car_damage.h"

#include "core/crt_random.h"
#include "core/game_files.h"
#include "tests/support/boh_node.h"
#include "tests/support/dat_writer.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using core::Vec3;

// A shape with a point in every direction, so every cell is occupied; the front group holds
// the points ahead.
game::DamageShape allRound() {
    game::DamageShape shape;
    shape.meshes.resize(2);
    shape.meshes[0].group = 0;
    for (int row = 0; row < 32; ++row)
        for (int column = 0; column < 32; ++column) {
            // Both angles run from -pi to just below pi in 32 steps, twice as fine as the 16 rows
            // and columns of the grid.
            const float heading = (static_cast<float>(row) / 32.0f - 0.5f) * 6.2831853f;
            const float roll = (static_cast<float>(column) / 32.0f - 0.5f) * 6.2831853f;
            // Apart from the 1 added to y, the point lies 100 from the centre.
            const Vec3 p{100 * std::sin(heading) * std::sin(roll), 100 * std::cos(roll) * std::fabs(std::sin(heading)) + 1,
                         100 * std::cos(heading)};
            // z above 50 means within 60 degrees of straight ahead, since the cosine of 60 degrees
            // is 0.5.
            shape.meshes[p.z > 50 ? 0 : 1].points.push_back(p);
        }
    return shape;
}

TEST(DentCell, DirectionsMapToRowsAndColumns) {
    struct Case {
        Vec3 v;
        unsigned cell;
    };
    // A cell is row times 16 plus column, and the row follows the heading: 128 is row 8, straight
    // ahead; 200 is row 12, towards +x; 72 is row 4, towards -x. Straight behind would round up to
    // row 16 and is held at the last row, so it gives 15 * 16 = 240.
    for (const auto& c : {Case{{0, 0, 1}, 128}, Case{{0, 0, -1}, 240}, Case{{1, 0, 0}, 200}, Case{{-1, 0, 0}, 72},
                          Case{{0, 1, 0}, 128}, Case{{0, -1, 0}, 143}})
        EXPECT_EQ(game::dentCell(c.v), c.cell) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(CarDamage, KnocksBecomeHitsBySeverity) {
    struct Case {
        float strength;
        bool upsideDown;
        float zNormal;
        float severity;
        int draws;
        float firstHit;
    };
    // The severities fit 1 + (strength - 400) * 0.003, with nothing at 400 or below: 401 gives
    // 1.003 and 16400 gives 49. Upside down the strength counts three times, and a positive z
    // normal is added on top, so 1.003 becomes 1.503. In the last two rows the first hit is a
    // sixth of the severity: 60 / 6 = 10 and 120 / 6 = 20.
    const Case cases[] = {
        {400, false, 0, 0, 0, 0},
        {401, false, 0, 1.003f, 3, 1.003f},
        {200, true, 0, 1.6f, 3, 1.6f},          // upside down: 600
        {401, false, 0.5f, 1.503f, 3, 1.503f},  // pushed from behind counts more
        {16400, false, 0, 49, 3, 49},
        {20066.667f, false, 0, 60, 3, 10},
        {40066.667f, false, 0, 120, 6, 20},
    };
    for (const auto& c : cases) {
        game::CarDamage damage;
        damage.setShape(allRound());
        damage.random = 99;
        game::CarDamage::Knock knock;
        knock.strength = c.strength;
        knock.upsideDown = c.upsideDown;
        knock.point = {0, 20, 150};
        knock.normal = {0, 0, c.zNormal};
        EXPECT_NEAR(damage.knock(knock, false, nullptr), c.severity, 0.01f) << c.strength;
        // Replays the expected number of draws from the same seed and compares the generator
        // states. This pins how much randomness a knock uses; one that is too weak must use none.
        core::CrtRandom expected{99};
        for (int i = 0; i < c.draws; ++i)
            expected.next();
        EXPECT_EQ(damage.random, expected.state) << c.strength;
        if (c.draws == 0) {
            EXPECT_TRUE(damage.dents.empty());
            continue;
        }
        // The first hit dents the neighbours first with 0.4 of its amount.
        ASSERT_FALSE(damage.dents.empty());
        // For severity 49 this is 0.4 * 49 = 19.6, just under the 20 that a cell can hold.
        EXPECT_NEAR(damage.dents[0].amount, std::min(20.0f, 0.4f * c.firstHit), 0.01f) << c.strength;
    }
    game::CarDamage plain;
    plain.setShape(allRound());
    game::CarDamage::Knock knock{401, false, {0, 20, 150}, {0, 0, 0}};
    // With the second argument true the severity is half as large again.
    EXPECT_NEAR(plain.knock(knock, true, nullptr), 1.003f * 1.5f, 1e-4f);
}

TEST(CarDamage, TheOtherCarIsDentedAtTheMirroredPoint) {
    game::CarDamage damage, other;
    damage.setShape(allRound());
    other.setShape(allRound());
    game::CarDamage::Knock knock{2000, false, {0, 0, 300}, {0, 0, -1}};
    damage.knock(knock, false, &other);
    ASSERT_FALSE(other.dents.empty());
    // The struck cell is dented after its neighbours, so the last dent is the one to look at.
    // Dividing its cell by 16 gives the row.
    EXPECT_EQ(damage.dents.back().cell / 16, 8);  // ahead
    EXPECT_EQ(other.dents.back().cell / 16, 15);  // behind
    // The normal was -1 in z, so the other car is pushed in the opposite direction.
    EXPECT_EQ(other.dents.back().direction.z, 1.0f);
    EXPECT_GT(damage.groupDamage[0], 0.0f);
}

TEST(DentGrid, CellsFillUpToTheirLimitAndRowsWrap) {
    game::CarDamage damage;
    game::DamageShape lone;
    // A single point straight ahead occupies cell 128 alone. The cells around it have no points
    // and are therefore not listed as its neighbours.
    lone.meshes.push_back({0, {{0, 0, 100}}});
    damage.setShape(lone);
    EXPECT_TRUE(damage.grid.neighbours[128].empty());
    damage.hit({100, 0, 0}, {1, 0, 0}, 10);  // an empty cell: nothing at all
    EXPECT_TRUE(damage.dents.empty());
    // Filled to 18 beforehand, so a hit of 5 finds room for 2 and is cut down to that. The next
    // hit finds the cell full and adds no dent.
    damage.grid.cells[128].dent = 18;
    damage.hit({0, 0, 5}, {0, 0, 1}, 5);
    ASSERT_EQ(damage.dents.size(), 1u);
    EXPECT_FLOAT_EQ(damage.dents[0].amount, 2);
    EXPECT_FLOAT_EQ(damage.dents[0].total, 20);
    EXPECT_FLOAT_EQ(damage.groupDamage[0], 20);  // the whole dent of the group's only cell
    damage.hit({0, 0, 5}, {0, 0, 1}, 5);
    EXPECT_EQ(damage.dents.size(), 1u);

    game::DentGrid grid;
    grid.build(allRound());
    // Cell 5 is row 0, column 5. Its neighbour across the wrap is row 15 in the same column, cell
    // 245, because headings meet again behind the car.
    const auto& row0 = grid.neighbours[5];
    EXPECT_NE(std::find(row0.begin(), row0.end(), 15 * 16 + 5), row0.end());
    EXPECT_EQ(row0.size(), 8u);
}

TEST(CarDamage, GroupDamageTurnsIntoFaults) {
    game::CarDamage damage;
    damage.hasFront = damage.hasRear = true;
    float steering = 0, nitro = 1, boost = 1.4f;
    // Group damage is measured against 20, so 12 is a share of 0.6. hasBonnet is left false, which
    // matters for the faults that would otherwise wait for the bonnet.
    damage.groupDamage = {12, 12, 0};  // front and rear 0.6
    damage.update(steering, nitro, boost, true, true, true);
    EXPECT_TRUE(damage.brakeLightsBroken);
    EXPECT_TRUE(damage.reverseLightsBroken);  // at the default limit of 0.5, together
    EXPECT_FALSE(damage.headlightsBroken);
    EXPECT_TRUE(damage.neonFlickering);
    EXPECT_FALSE(damage.neonBroken);
    EXPECT_FALSE(damage.steeringDamaged);

    damage.groupDamage = {20, 20, 0};  // 1.0 each; no bonnet to wait for
    damage.update(steering, nitro, boost, true, true, true);
    EXPECT_TRUE(damage.headlightsBroken);
    EXPECT_TRUE(damage.neonBroken);
    EXPECT_TRUE(damage.steeringDamaged);
    EXPECT_TRUE(damage.nitrousLeak);
    EXPECT_FALSE(damage.turboBlown);  // the bonnet is intact
    EXPECT_EQ(steering, 0.0f);        // the pull starts with the next update
    // The faults set by the update before now take effect: the steering is pulled by 0.1 and 0.005
    // of the nitrous is lost. The side of the pull is not fixed, so the test looks at its size.
    damage.update(steering, nitro, boost, true, true, true);
    EXPECT_FLOAT_EQ(std::fabs(steering), 0.1f);
    EXPECT_FLOAT_EQ(nitro, 0.995f);
    damage.groupDamage[2] = 20;
    damage.update(steering, nitro, boost, true, true, false);
    EXPECT_TRUE(damage.turboBlown);
    // A blown turbo takes the boost from 1.4 down to 1, which adds nothing.
    EXPECT_EQ(boost, 1.0f);
    // The pull adds to the steering passed in: 0.1 from before plus 0.05.
    EXPECT_FLOAT_EQ(std::fabs(steering), 0.15f);  // half the pull for a car the player does not drive
}

// A mesh of one list group over the given corners.
std::vector<unsigned char> meshOf(const std::vector<std::array<float, 3>>& corners) {
    assets::D8mMesh mesh;
    // One triangle, so the first three corners must exist.
    mesh.indices = {0, 1, 2};
    mesh.groups = {testing_support::makeD8mGroup("g", assets::Primitive::list, 3, corners)};
    return testing_support::writeD8mLayoutA(mesh);
}

// The node matters for its name and position. No stored file matches its mesh name "none"; the
// part's mesh comes from the car definition.
assets::BohNode attachment(const std::string& name, float x, float y, float z) {
    return testing_support::placed(testing_support::makeBohMeshNode(name, "none"), x, y, z);
}

TEST(DamageShape, ReadsTheStockModelsPartsAndMeshes) {
    testing_support::TempDir dir;
    // The definition names the stock part for each place. "None" for the front bumper means there
    // is no mesh to load, though the model still has the attachment.
    testing_support::DatWriter()
        .stored("cardefs.txt", "[BeginCar] racer\n  STANDARD FBUMP None\n  STANDARD RBUMP rb_std\n"
                               "  STANDARD SKIRT SKIRT_A\n  STANDARD BONNET bn_bad\n[EndCar]\n")
        .write(dir, "game/scripts.dat");
    auto root = testing_support::makeBohMeshNode("car", "body");
    auto frame = testing_support::makeBohMeshNode("frame", "frame_mesh");
    frame.transform[3] = 10;  // the children sit 10 to the side
    // Some names differ just in case or come close to another, to test the matching. Three nodes
    // refer to the chassis mesh, and one of them is expected in the result.
    frame.children = {attachment("FBUMP", 0, 0, 200), attachment("RBUMP", 0, 0, -200), attachment("SSKIRT_L", -80, 0, 0),
                      attachment("SSKIRT_R", 80, 0, 0), attachment("BONNET", 0, 50, 120), attachment("fbump", 0, 0, 0),
                      testing_support::makeBohMeshNode("BODY_Chass", "chassis"),
                      testing_support::makeBohMeshNode("chass", "chassis"),
                      testing_support::makeBohMeshNode("body_chassis", "chassis")};
    root.children = {frame};
    const std::vector<std::array<float, 3>> tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    auto badMesh = meshOf(tri);
    // Half of the bytes are cut off, which makes the bonnet's mesh unreadable. Loading must carry
    // on without it.
    badMesh.resize(badMesh.size() / 2);
    testing_support::DatWriter()
        .stored("models\\racer_stock.boh", testing_support::writeBoh(root))
        .stored("mesh\\rb_std.d8m", meshOf(tri))
        .stored("mesh\\skirt_a_l.d8m", meshOf(tri))
        .stored("skirt_a_r.d8m", meshOf(tri))
        .stored("mesh\\chassis.d8m", meshOf(tri))
        .stored("mesh\\bn_bad.d8m", badMesh)
        .write(dir, "game/cars/racer.dat");
    core::GameFiles files((dir.path() / "game").string());
    files.mount("scripts.dat");
    files.mount("cars/racer.dat");
    // The capital letter does not matter: the definition and the archive both use "racer".
    const auto shape = game::loadDamageShape(files, "Racer");
    // The front counts as present because of its attachment, even though it contributes no mesh.
    EXPECT_TRUE(shape.hasFront);
    EXPECT_TRUE(shape.hasRear);
    EXPECT_TRUE(shape.hasBonnet);
    // Rear bumper, two skirts, the bonnet (unreadable, so without points) and the chassis.
    ASSERT_EQ(shape.meshes.size(), 5u);
    // Rear is group 1 and bonnet group 2. The skirts and chassis have -1 and belong to none.
    const int groups[] = {1, -1, -1, 2, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shape.meshes[i].group, groups[i]) << i;
    ASSERT_EQ(shape.meshes[0].points.size(), 3u);
    // The corner's x of 1, the attachment's 0 and the frame's 10 add up to 11.
    EXPECT_EQ(shape.meshes[0].points[1].x, 11.0f);  // moved to the attachment, not turned
    EXPECT_EQ(shape.meshes[0].points[1].z, -200.0f);
    EXPECT_EQ(shape.meshes[2].points.size(), 3u);  // found outside the mesh folder
    EXPECT_TRUE(shape.meshes[3].points.empty());
    EXPECT_EQ(shape.meshes[4].points[0].x, 10.0f);

    // A car that is not defined gives an empty shape rather than an error.
    const auto none = game::loadDamageShape(files, "other");
    EXPECT_TRUE(none.meshes.empty());
    EXPECT_FALSE(none.hasFront);
}

}  // namespace
