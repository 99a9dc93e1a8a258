#include "scene/spline_mover.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using scene::SplineMover;
using scene::SplinePath;
using Knots = std::vector<std::array<float, 9>>;

// A knot whose controls sit on the point itself: the segments between such knots are straight.
std::array<float, 9> cornerKnot(float x, float y, float z) { return {x, y, z, x, y, z, x, y, z}; }

// A square of the given side on the ground, corners in order, as straight segments.
Knots squareKnots(float side) {
    return {cornerKnot(0, 0, 0), cornerKnot(side, 0, 0), cornerKnot(side, 0, side), cornerKnot(0, 0, side)};
}

void expectNearVec(const core::Vec3& a, const core::Vec3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SplinePath, EvaluatesSegmentsAndHoldsOrWrapsTheEnds) {
    // A knot with controls off the point: (0,0,0) leaving towards (0,0,3), arriving at
    // (6,0,0) from (6,0,3).
    const Knots curved = {{0, 0, 0, 0, 0, -3, 0, 0, 3}, {6, 0, 0, 6, 0, 3, 6, 0, -3}, {6, 0, 6, 6, 0, 5, 6, 0, 7}};
    const SplinePath open(curved, false);
    EXPECT_EQ(open.segments.size(), 2u);
    EXPECT_TRUE(open.open);
    EXPECT_EQ(open.pointCount, 3u);
    // At f = 0.5: (P0 + 3 P1 + 3 P2 + P3) / 8.
    expectNearVec(open.at(0.5f), {3, 0, 2.25f});
    expectNearVec(open.at(-1), {0, 0, 0});
    expectNearVec(open.at(2), {6, 0, 6});
    expectNearVec(open.at(7), {6, 0, 6});
    expectNearVec(open.at(std::nanf("")), {0, 0, 0});

    const SplinePath closed(curved, true);
    EXPECT_EQ(closed.segments.size(), 3u);
    expectNearVec(closed.at(3.5f), closed.at(0.5f));
    expectNearVec(closed.at(-0.5f), closed.at(2.5f));
    // The closing segment runs from the last knot back to the first.
    expectNearVec(closed.at(2), {6, 0, 6});
    expectNearVec(closed.at(3), {0, 0, 0});

    const SplinePath single({cornerKnot(5, 5, 5)}, true);
    EXPECT_TRUE(single.segments.empty());
    expectNearVec(single.at(0.3f), {0, 0, 0});
    core::CrtRandom random;
    const SplineMover mover(single, {}, {"a", "b"}, random);
    EXPECT_TRUE(mover.riders.empty());
    EXPECT_EQ(random.state, 1u);
}

TEST(SplineMover, ChordsRunBetweenThePointsAndCloseTheRing) {
    core::CrtRandom random;
    Knots knots = squareKnots(100);
    knots.pop_back();  // an open L of two chords, closed by a third of length 100 sqrt 2
    const SplineMover mover(SplinePath(knots, false), {}, {}, random);
    const auto& c = mover.chords;
    ASSERT_EQ(c.points.size(), 3u);
    EXPECT_NEAR(c.lengths[0], 100, 1e-3);
    EXPECT_NEAR(c.lengths[2], 100 * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(c.starts[2], 200, 1e-3);
    EXPECT_NEAR(c.total, 200 + 100 * std::sqrt(2.0f), 1e-3);
    expectNearVec(c.directions[1], {1, 0, 0});  // the chord arriving at point 1
    expectNearVec(c.directions[0], {-std::sqrt(0.5f), 0, -std::sqrt(0.5f)});
}

TEST(SplineMover, StartsRidersEvenlyOrAtRandomPoints) {
    struct Case {
        bool even;
        std::size_t riders;
        std::vector<float> parameters;
    };
    // Random points: the generator's first draws from state 1 are 41, 18467 and 6334.
    const Case cases[] = {
        {true, 3, {0, 1, 2}},
        {true, 2, {0, 2 - (200 - 400.0f / 3) / 100}},
        {true, 1, {0}},
        {false, 3, {41 % 4, 18467 % 4, 6334 % 4}},
        {false, 1, {0}},
    };
    for (const Case& c : cases) {
        core::CrtRandom random;
        SplineMover::Settings settings;
        settings.evenSpacing = c.even;
        const SplineMover mover(SplinePath(squareKnots(100), true), settings,
                                std::vector<std::string>(c.riders, "tram"), random);
        ASSERT_EQ(mover.riders.size(), c.riders);
        core::CrtRandom again;
        const auto parameters = mover.startParameters(again);
        ASSERT_EQ(parameters.size(), c.riders);
        for (std::size_t j = 0; j < c.riders; ++j) {
            EXPECT_NEAR(parameters[j], c.parameters[j], 1e-4) << c.even << " " << c.riders << " rider " << j;
            // Placed at its parameter, on the chord that holds it.
            expectNearVec(mover.riders[j].position, mover.path.at(c.parameters[j]), 1e-2f);
            EXPECT_EQ(mover.riders[j].chord, static_cast<int>(std::floor(c.parameters[j] + 1e-4f)));
        }
    }
}

TEST(SplineMover, SpeedsComeFromTheSettings) {
    struct Case {
        float low, high, speed;
        std::uint32_t draws;  // generator steps for two riders
    };
    const float drawn = 100 + 100 * 41 * 0.000030518509f;
    const Case cases[] = {
        {-1, -1, 1500, 0}, {-1, 800, 800, 0}, {700, -1, 700, 0}, {300, 300, 300, 2}, {100, 200, drawn, 2},
    };
    for (const Case& c : cases) {
        core::CrtRandom random;
        SplineMover::Settings settings{c.low, c.high, true};
        const SplineMover mover(SplinePath(squareKnots(100), true), settings, {"one", "two"}, random);
        EXPECT_FLOAT_EQ(mover.riders[0].speed, c.speed) << c.low << " " << c.high;
        core::CrtRandom expected;
        for (std::uint32_t k = 0; k < c.draws; ++k) expected.next();
        EXPECT_EQ(random.state, expected.state) << c.low << " " << c.high;
    }
}

TEST(SplineMover, TurnsAtALimitedRateAndIgnoresNearTargets) {
    core::CrtRandom random;
    const SplineMover mover(SplinePath(squareKnots(100), true), {}, {"tram"}, random);
    struct Case {
        float wanted;  // yaw of the target from a rider heading along +z
        float turned;
    };
    const Case cases[] = {{3, 0.1f}, {-3, -0.1f}, {0.1f, 0.03f}};
    for (const Case& c : cases) {
        SplineMover::Rider rider;
        const core::Vec3 target{1000 * std::sin(c.wanted), 0, 1000 * std::cos(c.wanted)};
        mover.turnTowards(rider, target, 1.0f / 60);
        EXPECT_NEAR(rider.yaw, c.turned, 1e-5) << c.wanted;
        EXPECT_NEAR(rider.pitch, 0, 1e-6);
        // The model's -z axis follows the heading.
        const core::Vec3 forward = rider.rotation.transformDirection({0, 0, -1});
        expectNearVec(forward, {std::sin(rider.yaw), 0, std::cos(rider.yaw)}, 1e-5f);
    }
    // Across the back: from 3.1 to -2.8 is 0.38 forward through pi, not 5.9 back; past pi the
    // heading comes out on the other side.
    SplineMover::Rider rider;
    rider.yaw = 3.1f;
    mover.turnTowards(rider, {1000 * std::sin(-2.8f), 0, 1000 * std::cos(-2.8f)}, 1.0f / 60);
    EXPECT_NEAR(rider.yaw, 3.2f - 2 * 3.14159265f, 1e-5);

    SplineMover::Rider near;
    near.yaw = 0.5f;
    near.rotation.at(0, 3) = 7;  // a mark that a rebuilt rotation would lose
    const SplineMover::Rider before = near;
    mover.turnTowards(near, {60, 80, 0}, 1.0f / 60);  // exactly 100 away
    EXPECT_EQ(near.yaw, before.yaw);
    EXPECT_EQ(near.pitch, before.pitch);
    EXPECT_EQ(near.rotation, before.rotation);
}

TEST(SplineMover, CableCarsHangLevelWhileOthersPitch) {
    // A long ramp climbing one unit in ten.
    const Knots ramp = {cornerKnot(0, 0, 0), cornerKnot(0, 1000, 10000), cornerKnot(0, 2000, 20000)};
    core::CrtRandom random;
    SplineMover mover(SplinePath(ramp, false), {500, 500, true}, {"CaBlEcAr_01", "tram"}, random);
    ASSERT_EQ(mover.riders.size(), 2u);
    const float startHeights[] = {mover.riders[0].position.y, mover.riders[1].position.y};
    EXPECT_FALSE(mover.riders[0].pitched);
    EXPECT_TRUE(mover.riders[1].pitched);
    for (int frame = 0; frame < 30; ++frame) mover.update(1.0f / 60);
    for (const auto& rider : mover.riders) EXPECT_NEAR(rider.pitch, std::atan(0.1f), 1e-3);
    const core::Vec3 levelUp = mover.placement(0).transformDirection({0, 1, 0});
    expectNearVec(levelUp, {0, 1, 0}, 1e-6f);
    const core::Vec3 tiltedUp = mover.placement(1).transformDirection({0, 1, 0});
    EXPECT_LT(tiltedUp.z, -0.09f);
    // Both climb alike: the position follows the heading's pitch either way.
    EXPECT_GT(mover.riders[0].position.y, 0);
    EXPECT_NEAR(mover.riders[0].position.y - startHeights[0], mover.riders[1].position.y - startHeights[1], 1e-2);
    const core::Mat4 placed = mover.placement(1);
    EXPECT_EQ(placed.translation(), mover.riders[1].position);
}

TEST(SplineMover, RidersFollowAClosedLoopForGood) {
    core::CrtRandom random;
    SplineMover mover(SplinePath(squareKnots(5000), true), {2000, 2000, false}, {"tram"}, random);
    float farthest = 0;
    int chordsPassed = 0;
    int chord = mover.riders[0].chord;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        mover.update(1.0f / 60);
        const auto& rider = mover.riders[0];
        if (rider.chord != chord) ++chordsPassed;
        chord = rider.chord;
        // Distance to the square's outline.
        const core::Vec3& p = rider.position;
        const float inside = std::min(std::min(p.x, 5000 - p.x), std::min(p.z, 5000 - p.z));
        farthest = std::max(farthest, std::abs(inside));
    }
    // 80000 units at 2000 a second: four times round, cutting the corners a little.
    EXPECT_GE(chordsPassed, 15);
    EXPECT_LE(chordsPassed, 16);
    EXPECT_LT(farthest, 600);
    EXPECT_FALSE(mover.riders[0].finished);
}

TEST(SplineMover, OpenPathsSlowDownAtTheEndAndStop) {
    const Knots line = {cornerKnot(0, 0, 0), cornerKnot(0, 0, 10000), cornerKnot(0, 0, 20000)};
    core::CrtRandom random;
    SplineMover mover(SplinePath(line, false), {1000, 1000, false}, {"tram"}, random);
    SplineMover::Rider& rider = mover.riders[0];
    // Far from the end the step is whole; 500 units before it, a quarter.
    rider.chord = 1;
    rider.progress = 0.5f;
    EXPECT_FLOAT_EQ(mover.stepLength(rider, 1, 0.5f), 500);
    rider.progress = 0.95f;
    EXPECT_FLOAT_EQ(mover.stepLength(rider, 1, 0.5f), 500 * 500.0f / 2000);

    rider = SplineMover::Rider{};
    rider.speed = 1000;
    rider.position = {0, 0, 19000};
    rider.chord = 1;
    rider.rotation = SplineMover::orientation(0, 0);
    mover.update(1.0f / 60);
    EXPECT_FALSE(rider.finished);
    EXPECT_NEAR(rider.position.z, 19000 + 1000.0f / 60 / 2, 1e-2);  // half speed 1000 before the end
    rider.position.z = 20001;  // just past the last point
    mover.update(1.0f / 60);
    ASSERT_TRUE(rider.finished);
    EXPECT_EQ(rider.chord, 1);
    const SplineMover::Rider stopped = rider;
    for (int frame = 0; frame < 10; ++frame) mover.update(1.0f / 60);
    EXPECT_EQ(rider.position, stopped.position);
    EXPECT_EQ(rider.rotation, stopped.rotation);
}

}  // namespace
