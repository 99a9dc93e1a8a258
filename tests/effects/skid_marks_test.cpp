/*
 * Drives four wheels along straight lines and inspects the ribbons of marks they leave, then the
 * strips and draws made from them. Each update either moves the last mark along with its wheel or
 * stamps a new one, and a ribbon ends when the surface changes or it grows too long. The marks
 * refer to effect definitions by address, so every test keeps its definitions alive longer than
 * the marks. The last test follows the marks on through strips to the renderer's meshes.
 */
#include "effects/skid_marks.h"

#include "effects/effect_materials.h"
#include "tests/support/effect_game.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Wheels = std::array<scene::SkidMarks::Wheel, 4>;

// The surface the gravel tests switch the wheels to.
constexpr std::int32_t kSkidGravel = 3;

assets::EffectDef tracks(const std::string& material = "tyre", std::int32_t points = 1000) {
    assets::EffectDef def;
    def.name = "tracks_tarmac";
    def.className = "TRACKS";
    def.material = material;
    def.numPoints = points;
    return def;
}

// All four wheels touch the ground and stand 100 units apart along x, so a test that moves z
// drives them on parallel tracks.
Wheels skidding(float x, float z, float level = 1, std::int32_t surface = 0) {
    Wheels wheels;
    for (std::size_t k = 0; k < 4; ++k)
        wheels[k] = {true, surface, {x + 100 * static_cast<float>(k), 0, z}, 0, level};
    return wheels;
}

TEST(SkidMarks, BudgetsAreSharedBetweenTheCars) {
    struct Case {
        int cars;
        std::int32_t points;
        std::int64_t window, ribbons;
    };
    // Both budgets are divided among the cars, with 0 cars counting as 1. The ribbons are 240 / 6
    // = 40 and 240 / 20 = 12. The windows fit a whole division less one: 50 / 6 gives 8, so 7. For
    // 20 cars that would leave 1, but the window does not fall below 2.
    for (const Case c : {Case{6, 50, 7, 40}, Case{20, 50, 2, 12}, Case{0, 50, 49, 240}, Case{1, 50, 49, 240}}) {
        const assets::EffectDef def = tracks("tyre", c.points);
        // The lookup returns null for every surface, which leaves the wheels on the definition
        // passed first.
        scene::SkidMarks marks(def, [](std::int32_t) { return nullptr; }, c.cars, 1);
        EXPECT_EQ(marks.markWindow, c.window) << c.cars;
        EXPECT_EQ(marks.ribbonLimit, c.ribbons) << c.cars;
    }
}

TEST(SkidMarks, ARibbonStartsWithTwoMarksAndStampsEverySeventyUnits) {
    const assets::EffectDef def = tracks();
    scene::SkidMarks marks(def, [](std::int32_t) { return nullptr; }, 1, 5);
    marks.update(skidding(0, 0), true);
    const auto& ribbon = marks.wheels[0].ribbons.back();
    // One mark stays where the skid began and the other travels with the wheel, so the ribbon
    // gains length from the first movement on.
    ASSERT_EQ(ribbon.marks.size(), 2u);
    EXPECT_EQ(ribbon.marks[0].position, ribbon.marks[1].position);
    EXPECT_EQ(ribbon.marks[0].ownAlpha, 0);  // the opening mark takes MIN_AMOUNT
    EXPECT_GT(ribbon.marks[1].ownAlpha, 0);

    std::vector<std::size_t> sizes;
    // sizes[n] is taken after step n + 1, so sizes[6] belongs to 70 units. The stamp at 80 starts
    // the distance afresh: the next is due past 150.7 and appears at 160.
    for (int step = 1; step <= 20; ++step) {
        marks.update(skidding(0, 10.0f * static_cast<float>(step)), true);
        sizes.push_back(marks.wheels[0].ribbons.back().marks.size());
    }
    // The last mark follows the wheel; a new one is stamped once it is past 70.7 units.
    EXPECT_EQ(sizes[6], 2u);   // 70 units
    EXPECT_EQ(sizes[7], 3u);   // 80 units
    EXPECT_EQ(sizes[14], 3u);  // 150 units: 70 from the stamp at 80
    EXPECT_EQ(sizes[15], 4u);
}

TEST(SkidMarks, PartnerInTheAirRaisesTheWheelsOwnLevel) {
    assets::EffectDef def = tracks();
    def.triggerLevel = 1;  // a_k + b_k must reach 1
    scene::SkidMarks marks(def, [](std::int32_t) { return nullptr; }, 1, 5);
    Wheels wheels = skidding(0, 0, 0.4f);
    marks.update(wheels, true);
    EXPECT_FALSE(marks.wheels[0].laying);  // 0.4 + 0.4
    // Wheel 1 is the partner of wheel 0. Lifting it changes the sum from 0.8 to 1.1, which passes
    // the trigger of 1 although no level was raised in the input.
    wheels[1].onGround = false;
    marks.update(wheels, true);
    EXPECT_TRUE(marks.wheels[0].laying);  // 0.9 + 0.2
    // Laying and being visible are separate: the wheel lays marks here, but they have no alpha.
    EXPECT_EQ(marks.wheels[0].ribbons.back().marks.back().ownAlpha, 0);  // g is 0 at trigger 1
}

TEST(SkidMarks, ASurfaceChangeOpensANewRibbonOneUpdateLater) {
    const assets::EffectDef road = tracks("tyre");
    const assets::EffectDef gravel = tracks("dirt");
    scene::SkidMarks marks(
        road, [&](std::int32_t surface) { return surface == kSkidGravel ? &gravel : nullptr; }, 1, 5);
    marks.update(skidding(0, 0), true);
    Wheels onGravel = skidding(0, 20, 1, kSkidGravel);
    // The first update on gravel only notices the new surface and still extends the road ribbon.
    // The next one acts on it.
    marks.update(onGravel, true);
    EXPECT_EQ(marks.wheels[0].ribbons.size(), 1u);
    EXPECT_EQ(marks.wheels[0].current, &road);
    onGravel = skidding(0, 30, 1, kSkidGravel);
    marks.update(onGravel, true);
    ASSERT_EQ(marks.wheels[0].ribbons.size(), 2u);
    EXPECT_EQ(marks.wheels[0].ribbons.back().def, &gravel);
    // The new ribbon starts exactly where the old one ends, so no gap shows at the border.
    EXPECT_EQ(marks.wheels[0].ribbons.back().marks.front().position,
              marks.wheels[0].ribbons.front().marks.back().position);
}

TEST(SkidMarks, ASurfaceChangeWithAStampLaysTheNewRibbonsFirstMark) {
    const assets::EffectDef road = tracks("tyre");
    const assets::EffectDef gravel = tracks("dirt");
    scene::SkidMarks marks(
        road, [&](std::int32_t surface) { return surface == kSkidGravel ? &gravel : nullptr; }, 1, 5);
    marks.update(skidding(0, 0), true);
    Wheels onGravel = skidding(0, 20, 1, kSkidGravel);
    marks.update(onGravel, true);
    // The switch is taken in the update that also passes the stamp distance.
    onGravel = skidding(0, 120, 1, kSkidGravel);
    // The wheel is 120 units from the start, beyond the 70.7 of a stamp, and gravel was already
    // noticed at 20. Switch and stamp therefore fall together, and the new ribbon must get both
    // its opening mark and the stamped one.
    marks.update(onGravel, true);
    ASSERT_EQ(marks.wheels[0].ribbons.size(), 2u);
    const auto& ribbon = marks.wheels[0].ribbons.back();
    EXPECT_EQ(ribbon.def, &gravel);
    ASSERT_EQ(ribbon.marks.size(), 2u) << "the ribbon is drawn from the stamp on";
    EXPECT_EQ(ribbon.marks.front().position, marks.wheels[0].ribbons.front().marks.back().position);
    EXPECT_EQ(ribbon.marks.front().serial, marks.markCount);
    EXPECT_EQ(marks.wheels[0].lastPosition, onGravel[0].position);
}

TEST(SkidMarks, RibbonsSplitAtTwentySixMarksAndTheSameSeedRepeats) {
    const assets::EffectDef def = tracks();
    // The marks are returned by value but still point at def, which is why def lives outside the
    // lambda.
    const auto run = [&def] {
        scene::SkidMarks marks(def, [](std::int32_t) { return nullptr; }, 1, 9);
        // Steps of 80 units stamp on every update after the first: 2 + 59 = 61 marks, too many for
        // two ribbons of 26.
        for (int step = 0; step < 60; ++step)
            marks.update(skidding(0, 80.0f * static_cast<float>(step)), true);
        return marks;
    };
    const scene::SkidMarks first = run();
    for (const auto& ribbon : first.wheels[0].ribbons)
        EXPECT_LE(ribbon.marks.size(), 26u);
    EXPECT_GE(first.wheels[0].ribbons.size(), 3u);
    const scene::SkidMarks second = run();
    ASSERT_EQ(first.points(), second.points());
    // Width and alpha vary with the seed, so exact equality shows that both runs drew the same
    // random numbers in the same order.
    EXPECT_EQ(first.wheels[2].ribbons.back().marks.back().width, second.wheels[2].ribbons.back().marks.back().width);
    EXPECT_EQ(first.wheels[2].ribbons.back().marks.back().ownAlpha,
              second.wheels[2].ribbons.back().marks.back().ownAlpha);
}

TEST(SkidMarks, OldMarksAreForgottenWithinTheWindow) {
    const assets::EffectDef def = tracks("tyre", 60);  // 6 cars: a window of 9 stamps
    scene::SkidMarks marks(def, [](std::int32_t) { return nullptr; }, 6, 9);
    for (int step = 0; step < 40; ++step)
        marks.update(skidding(0, 80.0f * static_cast<float>(step)), true);
    for (const auto& ribbon : marks.wheels[0].ribbons)
        for (const auto& mark : ribbon.marks)
            EXPECT_GT(std::int64_t{mark.serial} + marks.markWindow, marks.markCount);
}

TEST(SkidMarkRenderer, OneDrawPerMaterialWithTheStripsEdges) {
    testing_support::TempDir dir;
    testing_support::EffectGame game;
    for (const char* name : {"tyre", "dirt"}) {
        assets::PmdMaterial material;
        material.program = "Vert-Col Alpha Blend";
        game.materials.emplace_back(name, material);
    }
    testing_support::RecordingDevice device;
    scene::EffectMaterials materials(device, testing_support::writeEffectGame(dir, game).string());
    device.beginFrame({});

    const assets::EffectDef tyre = tracks("tyre"), dirt = tracks("dirt");
    scene::SkidMarks a(tyre, [](std::int32_t) { return nullptr; }, 2, 1);
    scene::SkidMarks b(dirt, [](std::int32_t) { return nullptr; }, 2, 2);
    for (int step = 0; step < 4; ++step) {
        a.update(skidding(0, 80.0f * static_cast<float>(step)), true);
        b.update(skidding(1000, 80.0f * static_cast<float>(step)), true);
    }
    std::vector<scene::SkidRibbon> strips;
    // ribbons() appends to the list, so both calls together give 2 x 4 wheels = 8 strips.
    a.ribbons({}, strips);
    b.ribbons({}, strips);
    ASSERT_EQ(strips.size(), 8u);
    // The strip is lifted 10 units above the ground at y = 0. The wheels move along z, so the two
    // edges lie apart along x alone, by the mark's full width.
    const auto& point = strips[0].points[1];
    EXPECT_FLOAT_EQ(point.edgeA.y, 10);
    EXPECT_NEAR(point.edgeA.x - point.edgeB.x, 2 * a.wheels[0].ribbons.back().marks[1].width * tyre.startSize, 0.01f);

    scene::SkidMarkRenderer renderer(device, materials);
    renderer.draw(strips);
    renderer.draw(strips);
    // Two materials drawn twice make four draws, but the second pass reuses the two meshes.
    ASSERT_EQ(device.draws.size(), 4u);
    EXPECT_EQ(device.meshes.size(), 2u);  // kept from frame to frame
    std::vector<scene::SkidRibbon> far;
    a.ribbons({0, 0, 1e9f}, far);
    EXPECT_TRUE(far.empty());  // beyond LOD_OFF_MUL x 1,000,000 squared
}

}  // namespace
