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

}  // namespace
