/*
 * Checks the wind parameters drawn from a seed, and the tree motion, light and weights that
 * follow. A property set and a seed go through make, whose result holds amplitudes, frequencies
 * and phases as flat arrays, three axes to a row; moves, sway and light then work from that
 * result. Equal properties and seeds give equal draws, which lets tests compare whole arrays
 * between two calls. Tree weights need no wind object and depend on a position alone.
 */
#include "scene/tree_wind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Horizontal and vertical ranges are in hundredths: 10 to 30 gives amplitudes of 0.1 to 0.3.
// Speeds become frequencies unscaled.
scene::TreeWind::Properties windyProperties() {
    scene::TreeWind::Properties p;
    p.diffuseMin = {10, 20, 30};
    p.diffuseMax = {110, 120, 130};
    p.ambientMin = {1, 2, 3};
    p.ambientMax = {5, 6, 7};
    p.horizontalMin = 10;
    p.horizontalMax = 30;
    p.verticalMin = 1;
    p.verticalMax = 2;
    p.speedMin = 0.5f;
    p.speedMax = 3;
    return p;
}

TEST(TreeWind, DrawsEachParameterInsideItsRange) {
    const auto wind = scene::TreeWind::make(windyProperties(), 12345);
    EXPECT_TRUE(wind.moves());
    for (int k = 0; k < 4; ++k) {
        // Axes 0 and 2 share the horizontal range, while axis 1 takes the vertical one.
        for (int axis : {0, 2}) {
            EXPECT_GE(wind.amplitudes[3 * k + axis], 0.1f);
            EXPECT_LE(wind.amplitudes[3 * k + axis], 0.3f);
        }
        EXPECT_GE(wind.amplitudes[3 * k + 1], 0.01f);
        EXPECT_LE(wind.amplitudes[3 * k + 1], 0.02f);
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(wind.frequencies[3 * k + a], 0.5f);
            EXPECT_LE(wind.frequencies[3 * k + a], 3.0f);
            EXPECT_GE(wind.phases[3 * k + a], 0.0f);
            EXPECT_LT(wind.phases[3 * k + a], 6.2831855f);
        }
    }
    float v[4][3];
    const double t = 7.25;
    wind.sway(t, v);
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(v[i / 3][i % 3], float(wind.amplitudes[i] * std::sin(wind.frequencies[i] * t + wind.phases[i])));
}

TEST(TreeWind, FirstDrawFollowsTheMinimalStandardGenerator) {
    // A horizontal range of [0, 1] after scaling shows the first draw from seed 1 unchanged.
    auto unitRange = windyProperties();
    unitRange.horizontalMin = 0;
    unitRange.horizontalMax = 100;
    // The generator's first state from seed 1 is 48271; less 1 and divided by 2^31, that is about
    // 0.0000225.
    EXPECT_NEAR(scene::TreeWind::make(unitRange, 1).amplitudes[0], (48271.0 - 1) / 2147483648.0, 1e-9);
    const auto wind = scene::TreeWind::make(windyProperties(), 1);
    // Seeds 0 and 2^31 - 1 behave like 1.
    for (unsigned seed : {0u, 2147483647u}) {
        // Both seeds are 0 modulo 2^31 - 1, and a state of 0 would multiply to 0 for ever, so the
        // generator starts from 1 instead.
        const auto same = scene::TreeWind::make(windyProperties(), seed);
        EXPECT_EQ(same.amplitudes, wind.amplitudes) << seed;
        EXPECT_EQ(same.frequencies, wind.frequencies) << seed;
        EXPECT_EQ(same.phases, wind.phases) << seed;
    }
    EXPECT_NE(scene::TreeWind::make(windyProperties(), 2).phases, wind.phases);
}

TEST(TreeWind, EqualEndsFixAmplitudesAndFrequenciesButNotPhases) {
    auto p = windyProperties();
    p.horizontalMin = p.horizontalMax = 20;
    p.verticalMin = p.verticalMax = 4;
    p.speedMin = p.speedMax = 1.5f;
    const auto wind = scene::TreeWind::make(p, 99);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(wind.amplitudes[3 * k], 0.2f);
        EXPECT_FLOAT_EQ(wind.amplitudes[3 * k + 1], 0.04f);
        EXPECT_FLOAT_EQ(wind.amplitudes[3 * k + 2], 0.2f);
        for (int a = 0; a < 3; ++a) EXPECT_EQ(wind.frequencies[3 * k + a], 1.5f);
    }
    // The properties hold no range for phases, so these still vary when the other ranges have
    // shrunk to a point.
    EXPECT_NE(wind.phases[0], wind.phases[1]);
}

TEST(TreeWind, StillAirNeverMoves) {
    auto p = windyProperties();
    p.horizontalMin = p.horizontalMax = p.verticalMin = p.verticalMax = 0;
    auto wind = scene::TreeWind::make(p, 5);
    EXPECT_FALSE(wind.moves());
    for (double t : {0.0, 1.5, 1000.0}) {
        float v[4][3];
        wind.sway(t, v);
        for (auto& row : v)
            for (float f : row) EXPECT_EQ(f, 0.0f);
    }
    // Entry 7 is the vertical axis of row 2. A NaN must count as motion, which a test such as > 0
    // would miss.
    wind.amplitudes[7] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(wind.moves());
}

TEST(TreeWind, LightSpansTheTintRangesWithTheGameScales) {
    const auto wind = scene::TreeWind::make(windyProperties(), 3);
    float diffuse[3], ambient[3];
    // Both fractions at 0 give the minimum tints and both at 1 the maximum. A diffuse minimum of
    // 20 becomes 20 * 255 / 128, about 39.8.
    const float low[2] = {0, 0}, high[2] = {1, 1};
    wind.light(low, diffuse, ambient);
    EXPECT_FLOAT_EQ(diffuse[1], 20 * 255.0f / 128);
    EXPECT_FLOAT_EQ(ambient[2], 3 * 255.0f / 64);
    wind.light(high, diffuse, ambient);
    EXPECT_FLOAT_EQ(diffuse[0], 110 * 255.0f / 128);
    EXPECT_FLOAT_EQ(ambient[0], 5 * 255.0f / 64);
}

TEST(TreeWeights, FixedPerPositionBits) {
    const auto origin = scene::treeWeights({0, 0, 0});
    const float expected[4] = {0.43925f, 0.06157f, 0.89502f, 0.60200f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(origin[i], expected[i], 1e-5f);
    EXPECT_EQ(scene::treeWeights({0, 0, 0}), origin);
    // -0.0f compares equal to 0.0f but differs in its sign bit, so weights made from the bits must
    // differ too.
    EXPECT_NE(scene::treeWeights({0, -0.0f, 0}), origin);
    EXPECT_NE(scene::treeWeights({1, 2, 3}), origin);
    for (float w : scene::treeWeights({-512.5f, 3, 1e9f})) {
        EXPECT_GE(w, 0.0f);
        EXPECT_LT(w, 1.0f);
    }
}

}  // namespace
