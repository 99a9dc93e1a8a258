#include "core/math.h"

#include <gtest/gtest.h>

namespace {

TEST(Math, VectorArithmetic) {
    const core::Vec3 a{1, 2, 3}, b{4, 5, 6};
    EXPECT_EQ(a + b, (core::Vec3{5, 7, 9}));
    EXPECT_EQ(b - a, (core::Vec3{3, 3, 3}));
    EXPECT_EQ(-a, (core::Vec3{-1, -2, -3}));
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(b / 2.0f, (core::Vec3{2, 2.5f, 3}));
    EXPECT_FLOAT_EQ(a.dot(b), 32);
    EXPECT_EQ((core::Vec3{1, 0, 0}).cross(core::Vec3{0, 1, 0}), (core::Vec3{0, 0, 1}));
    EXPECT_FLOAT_EQ((core::Vec3{3, 0, 4}).length(), 5);
    EXPECT_EQ((core::Vec3{0, 0, 0}).normalised(), (core::Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ((core::Vec3{0, 3, 4}).normalised().length(), 1);
}

TEST(Math, MatrixCarriesPointsAndDirections) {
    // A quarter turn about +y (from +z towards +x) and then a move.
    core::Mat4 m;
    m.at(0, 0) = 0, m.at(0, 2) = 1, m.at(2, 0) = -1, m.at(2, 2) = 0;
    m = core::Mat4::translated({10, 20, 30}) * m;
    EXPECT_EQ(m.transformPoint({0, 0, 1}), (core::Vec3{11, 20, 30}));
    EXPECT_EQ(m.transformDirection({0, 0, 1}), (core::Vec3{1, 0, 0}));
    EXPECT_EQ(m.translation(), (core::Vec3{10, 20, 30}));
}

TEST(Math, LookAtPutsTheTargetOnViewForward) {
    struct Case {
        core::Vec3 eye, target, up;
    };
    const Case cases[] = {
        {{0, 180, -530}, {0, 180, 0}, {0, 1, 0}},
        {{100, 50, 20}, {-300, -40, 900}, {0, 1, 0}},
        {{-21000, 12000, 5}, {0, 0, 5}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const core::Mat4 view = core::Mat4::lookAt(c.eye, c.target, c.up);
        const core::Vec3 atEye = view.transformPoint(c.eye);
        EXPECT_NEAR(atEye.length(), 0, 1e-3);
        const core::Vec3 atTarget = view.transformPoint(c.target);
        EXPECT_NEAR(atTarget.x, 0, 1e-2);
        EXPECT_NEAR(atTarget.y, 0, 1e-2);
        EXPECT_NEAR(atTarget.z, (c.target - c.eye).length(), 1e-2);
        // A point straight above the eye lies on the up side of view space.
        EXPECT_GT(view.transformPoint(c.eye + core::Vec3{0, 100, 0}).y, 0);
    }
    // Looking down +z from the origin is the identity; looking along +x puts world -z on view +x.
    EXPECT_EQ(core::Mat4::lookAt({0, 0, 0}, {0, 0, 5}, {0, 1, 0}), core::Mat4{});
    const core::Mat4 sideways = core::Mat4::lookAt({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_NEAR(sideways.transformPoint({0, 0, -1}).x, 1, 1e-6);
    // Looking straight along up gives no side axis: those rows stay zero instead of turning NaN.
    const core::Mat4 straightUp = core::Mat4::lookAt({0, 0, 0}, {0, 10, 0}, {0, 1, 0});
    for (float v : straightUp.m)
        EXPECT_FALSE(std::isnan(v));
}

}  // namespace
