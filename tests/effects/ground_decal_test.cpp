#include "effects/ground_decal.h"

#include "tests/support/recording_device.h"

#include <gtest/gtest.h>

namespace {

using Triangle = scene::GroundDecal::Triangle;

scene::GroundDecal::Query groundOf(std::vector<Triangle> ground) {
    return [ground](float, float, float, float, std::vector<Triangle>& out) {
        out.insert(out.end(), ground.begin(), ground.end());
    };
}

class GroundDecalTest : public ::testing::Test {
protected:
    void SetUp() override {
        base.albedo = 7;
        neon.albedo = 8;
        device.beginFrame({});
    }
    scene::GroundDecal make(bool flipV = false) {
        // A 200 x 400 patch around the car's origin.
        return scene::GroundDecal(device, {-100, 0, -200, 100, 50, 200}, base, neon, flipV);
    }
    const testing_support::RecordingDevice::Mesh& mesh(const scene::GroundDecal& decal) {
        return device.meshes.at(decal.mesh);
    }

    testing_support::RecordingDevice device;
    gfx::DrawCall base, neon;
};

TEST_F(GroundDecalTest, TrianglesInsideAreKeptAndCrossingOnesCut) {
    scene::GroundDecal decal = make();
    decal.update(core::Mat4{}, groundOf({{{-50, 0, -50}, {50, 0, -50}, {0, 0, 50}, 1}}));
    ASSERT_EQ(decal.indexCount, 3u);
    const auto& inside = mesh(decal).vertices;
    EXPECT_EQ(inside[0].position, (std::array<float, 3>{-50, 5, -50}));
    EXPECT_FLOAT_EQ(inside[0].uv[0], 0.25f);
    EXPECT_FLOAT_EQ(inside[0].uv[1], 0.375f);

    // Half of this one lies beyond the patch's right edge (x = 100): cut at u = 1.
    decal.update(core::Mat4{}, groundOf({{{0, 0, 0}, {200, 20, 0}, {0, 0, 100}, 1}}));
    for (const gfx::Vertex& v : mesh(decal).vertices) {
        EXPECT_LE(v.uv[0], 1.0f + 1e-6f);
        EXPECT_LE(v.position[0], 100.0f + 1e-3f);
    }
    bool cut = false;
    for (const gfx::Vertex& v : mesh(decal).vertices)
        cut |= std::fabs(v.position[0] - 100) < 1e-3f && std::fabs(v.position[1] - 15) < 1e-3f;
    EXPECT_TRUE(cut);  // the cut point's height is interpolated along the edge
}

TEST_F(GroundDecalTest, WallsAndHighGroundGetNothing) {
    scene::GroundDecal decal = make();
    decal.update(core::Mat4{}, groundOf({{{-50, 0, 0}, {50, 0, 0}, {0, 80, 0}, 0.5f},
                                         {{-50, 45, -50}, {50, 45, -50}, {0, 60, 50}, 1}}));
    EXPECT_EQ(decal.indexCount, 0u);
    decal.draw(device);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(GroundDecalTest, AtMostOneHundredTrianglesAFrame) {
    scene::GroundDecal decal = make();
    std::vector<Triangle> ground(150, Triangle{{-10, 0, -10}, {10, 0, -10}, {0, 0, 10}, 1});
    decal.update(core::Mat4{}, groundOf(ground));
    EXPECT_EQ(decal.indexCount, 300u);
}

TEST_F(GroundDecalTest, FlippedDecalsRunTheirSecondCoordinateBackwards) {
    scene::GroundDecal decal = make(true);
    decal.update(core::Mat4{}, groundOf({{{-50, 0, -200}, {50, 0, -200}, {0, 0, 0}, 1}}));
    EXPECT_FLOAT_EQ(mesh(decal).vertices[0].uv[1], 1);
}

TEST_F(GroundDecalTest, NeonWithoutAlphaIsHidden) {
    scene::GroundDecal decal = make();
    decal.update(core::Mat4{}, groundOf({{{-50, 0, -50}, {50, 0, -50}, {0, 0, 50}, 1}}));
    decal.setNeonColour({255, 0, 0, 0});
    decal.draw(device);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].albedo, 7u);
    decal.setNeonColour({255, 0, 0, 10});
    decal.draw(device);
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[2].tint, (std::array<float, 4>{2, 0, 0, 1}));
    EXPECT_EQ(device.draws[2].indexCount, 3u);
}

TEST(GroundDecalFootprints, ShadowAndHeadlightPatches) {
    const auto shadow = scene::GroundDecal::shadowFootprint({-100, 0, -200}, {100, 120, 200});
    EXPECT_FLOAT_EQ(shadow.minX, -125);
    EXPECT_FLOAT_EQ(shadow.maxZ, 220);
    const auto lights = scene::GroundDecal::headlightFootprint({-100, 0, -200}, {100, 120, 200});
    EXPECT_FLOAT_EQ(lights.minX, -700);
    EXPECT_FLOAT_EQ(lights.minZ, 160);
    EXPECT_FLOAT_EQ(lights.maxZ, 1400);
}

}  // namespace
