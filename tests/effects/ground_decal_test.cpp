/*
 * Exercises the patches that a car lays on the ground, against a recording device, so nothing is
 * rasterised and the tests read back meshes and draw calls. Ground triangles come from a canned
 * query; update() cuts them to the patch and fills the mesh, and draw() then issues the calls that
 * the tests inspect. The second half does the same for the sun's shadow, where update() first
 * renders the car's silhouettes into a texture and then builds the receiving mesh. Update has to
 * come before draw, since indexCount and the mesh are its results.
 */
#include "effects/ground_decal.h"

#include "scene/car_model.h"
#include "tests/support/recording_device.h"
#include "tests/support/small_car.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Triangle = scene::GroundDecal::Triangle;

// Builds a ground query that ignores the area asked for and appends the whole list, so any
// filtering and cutting seen in a test is the decal's own work. The lambda holds its own copy of
// the triangles, so it stays valid after the argument is gone.
scene::GroundDecal::Query groundOf(std::vector<Triangle> ground) {
    return [ground](float, float, float, float, std::vector<Triangle>& out) {
        out.insert(out.end(), ground.begin(), ground.end());
    };
}

class GroundDecalTest : public ::testing::Test {
protected:
    // The two albedo numbers exist only to tell the base draw (7) from the neon draw (8) in the
    // recorded calls.
    void SetUp() override {
        base.albedo = 7;
        neon.albedo = 8;
        device.beginFrame({});
    }
    scene::GroundDecal make(bool flipV = false) {
        // A 200 x 400 patch around the car's origin.
        return scene::GroundDecal(device, {-100, 0, -200, 100, 50, 200}, base, neon, flipV);
    }
    // Looks the mesh up afresh on each call; at() throws if the decal's handle has no recorded
    // mesh, which fails the test instead of reading a wrong one.
    const testing_support::RecordingDevice::Mesh& mesh(const scene::GroundDecal& decal) {
        return device.meshes.at(decal.mesh);
    }

    testing_support::RecordingDevice device;
    gfx::DrawCall base, neon;
};

TEST_F(GroundDecalTest, TrianglesInsideAreKeptAndCrossingOnesCut) {
    scene::GroundDecal decal = make();
    decal.update(core::Mat4{}, groundOf({{{-50, 0, -50}, {50, 0, -50}, {0, 0, 50}, 1}}));
    // An ASSERT, because the lines after it index the vertices and must not run on an empty mesh.
    ASSERT_EQ(decal.indexCount, 3u);
    const auto& inside = mesh(decal).vertices;
    // The ground lies at height 0 and the vertex at 5: the decal is lifted by 5 above the triangle
    // it covers.
    EXPECT_EQ(inside[0].position, (std::array<float, 3>{-50, 5, -50}));
    // Texture coordinates are the position's share of the patch: u = (-50 + 100) / 200 = 0.25 and
    // v = (-50 + 200) / 400 = 0.375.
    EXPECT_FLOAT_EQ(inside[0].uv[0], 0.25f);
    EXPECT_FLOAT_EQ(inside[0].uv[1], 0.375f);

    // Half of this one lies beyond the patch's right edge (x = 100): cut at u = 1.
    decal.update(core::Mat4{}, groundOf({{{0, 0, 0}, {200, 20, 0}, {0, 0, 100}, 1}}));
    for (const gfx::Vertex& v : mesh(decal).vertices) {
        EXPECT_LE(v.uv[0], 1.0f + 1e-6f);
        EXPECT_LE(v.position[0], 100.0f + 1e-3f);
    }
    // The edge from (0, 0, 0) to (200, 20, 0) meets x = 100 halfway, at height 10; with the lift
    // of 5 the cut point must be at 15.
    bool cut = false;
    for (const gfx::Vertex& v : mesh(decal).vertices)
        cut |= std::fabs(v.position[0] - 100) < 1e-3f && std::fabs(v.position[1] - 15) < 1e-3f;
    EXPECT_TRUE(cut);  // the cut point's height is interpolated along the edge
}

TEST_F(GroundDecalTest, WallsAndHighGroundGetNothing) {
    scene::GroundDecal decal = make();
    // The first triangle stands upright and carries 0.5 as its last value, where the accepted ones
    // carry 1. The second is level enough but spans heights 45 to 60, past the patch's top of 50.
    // With neither kept, draw() must issue no call at all.
    decal.update(core::Mat4{}, groundOf({{{-50, 0, 0}, {50, 0, 0}, {0, 80, 0}, 0.5f},
                                         {{-50, 45, -50}, {50, 45, -50}, {0, 60, 50}, 1}}));
    EXPECT_EQ(decal.indexCount, 0u);
    decal.draw(device);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(GroundDecalTest, AtMostOneHundredTrianglesAFrame) {
    scene::GroundDecal decal = make();
    // Each of the 150 triangles lies wholly inside the patch, so none is cut into more pieces and
    // the cap shows directly: 100 triangles x 3 = 300 indices.
    std::vector<Triangle> ground(150, Triangle{{-10, 0, -10}, {10, 0, -10}, {0, 0, 10}, 1});
    decal.update(core::Mat4{}, groundOf(ground));
    EXPECT_EQ(decal.indexCount, 300u);
}

TEST_F(GroundDecalTest, FlippedDecalsRunTheirSecondCoordinateBackwards) {
    scene::GroundDecal decal = make(true);
    decal.update(core::Mat4{}, groundOf({{{-50, 0, -200}, {50, 0, -200}, {0, 0, 0}, 1}}));
    // Vertex 0 lies on the patch's low z edge, where v is (-200 + 200) / 400 = 0 without the flip
    // and so 1 with it.
    EXPECT_FLOAT_EQ(mesh(decal).vertices[0].uv[1], 1);
}

TEST_F(GroundDecalTest, NeonWithoutAlphaIsHidden) {
    scene::GroundDecal decal = make();
    decal.update(core::Mat4{}, groundOf({{{-50, 0, -50}, {50, 0, -50}, {0, 0, 50}, 1}}));
    decal.setNeonColour({255, 0, 0, 0});
    decal.draw(device);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].albedo, 7u);
    // Draws accumulate over the test: one from the first draw(), then base and neon from the
    // second, which makes three and puts the neon call at index 2.
    decal.setNeonColour({255, 0, 0, 10});
    decal.draw(device);
    ASSERT_EQ(device.draws.size(), 3u);
    // The tint doubles the colour, so red 255 becomes 2, while alpha 10 gives a full 1: here alpha
    // switches the neon on and does not scale it.
    EXPECT_EQ(device.draws[2].tint, (std::array<float, 4>{2, 0, 0, 1}));
    EXPECT_EQ(device.draws[2].indexCount, 3u);
}

// Both footprints are derived from the car's box. The shadow reaches 25 past the side and 20 past
// the end. The headlight patch starts 40 inside the high z end (200 - 40 = 160), runs 1200 beyond
// it and spreads 600 past the side.
TEST(GroundDecalFootprints, ShadowAndHeadlightPatches) {
    const auto shadow = scene::GroundDecal::shadowFootprint({-100, 0, -200}, {100, 120, 200});
    EXPECT_FLOAT_EQ(shadow.minX, -125);
    EXPECT_FLOAT_EQ(shadow.maxZ, 220);
    const auto lights = scene::GroundDecal::headlightFootprint({-100, 0, -200}, {100, 120, 200});
    EXPECT_FLOAT_EQ(lights.minX, -700);
    EXPECT_FLOAT_EQ(lights.minZ, 160);
    EXPECT_FLOAT_EQ(lights.maxZ, 1400);
}


void expectShadowNear(const core::Vec3& actual, const core::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// Projected shadows of the small car on the recording device: the silhouette render from the
// sun, the receiving mesh and its limits.
class ProjectedShadowTest : public ::testing::Test {
protected:
    // The car's files must be on disk before the model is built, because it is given only the
    // directory and the car's name.
    void SetUp() override {
        testing_support::writeSmallCar(game, testing_support::makeSmallCar());
        car = std::make_unique<scene::CarModel>(device, game.path().string(), "Vexa", nullptr, nullptr, false,
                                                nullptr, nullptr);
    }
    // Members are destroyed in reverse order, so the car goes before the device it was built with.
    // Keep the car last.
    testing_support::TempDir game;
    testing_support::RecordingDevice device;
    std::unique_ptr<scene::CarModel> car;
};

TEST_F(ProjectedShadowTest, RendersTheSilhouetteFromTheSunAndShadesTheGroundUnderTheCar) {
    scene::ProjectedShadow shadow(device);
    ASSERT_NE(shadow.texture, 0u);
    core::Vec3 centre;
    float radius = 0;
    shadow.centre(*car, centre, radius);
    expectShadowNear(centre, (car->modelMin + car->modelMax) / 2);
    // The radius is half the diagonal of the model's box, so a sphere around the centre holds the
    // whole box.
    EXPECT_FLOAT_EQ(radius, (car->modelMax - car->modelMin).length() / 2);

    const core::Vec3 down{0, -1, 0};
    const Triangle under{
        {centre.x - 5, 0, centre.z - 5}, {centre.x + 5, 0, centre.z - 5}, {centre.x, 0, centre.z + 5}, 1};
    const Triangle wall{{centre.x, 0, centre.z}, {centre.x + 5, 50, centre.z}, {centre.x, 0, centre.z + 5}, 0.5f};
    shadow.update(*car, down, 1, true, groundOf({under, wall}));
    ASSERT_FALSE(device.frames.empty());
    const auto& render = device.frames.back();
    EXPECT_EQ(render.params.renderTarget, shadow.texture);
    // The view is a third wider than it is high, and its half height is exactly the radius.
    EXPECT_FLOAT_EQ(render.params.orthoHalfWidth, radius * 1.333f);
    EXPECT_FLOAT_EQ(render.params.orthoHalfHeight, radius);
    EXPECT_EQ(render.draws.size(), car->silhouettes.size());
    // The ground triangle under the centre, not the wall: three black vertices of alpha 64, lifted by
    // 9, the centre at the middle of the texture.
    ASSERT_EQ(shadow.indexCount, 3u);
    const auto& vertices = device.meshes.at(shadow.mesh).vertices;
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0].colour, (std::array<std::uint8_t, 4>{0, 0, 0, 64}));
    EXPECT_FLOAT_EQ(vertices[0].position[1], 9);
    // Vertex 0 lies 5 left of the centre and the texture spans 2 x radius on the ground, so u
    // falls short of the middle by 5 / (2 x radius).
    EXPECT_NEAR(vertices[0].uv[0], 0.5f - 5 / (2 * radius), 1e-5f);

    // The silhouette draws were recorded too; clearing them leaves the shadow's own call as the
    // only one counted.
    device.draws.clear();
    device.beginFrame({});
    shadow.draw(device);
    device.endFrame();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].albedo, shadow.texture);
    EXPECT_EQ(device.draws[0].blend, gfx::Blend);
    EXPECT_EQ(device.draws[0].shading, gfx::SoftMask);
    EXPECT_EQ(device.draws[0].albedoSampler.addressU, gfx::Clamp);

    // Strength 0, or a frame that cannot be drawn, hides it.
    shadow.update(*car, down, 0, false, groundOf({}));
    EXPECT_EQ(shadow.indexCount, 0u);
    device.frameAvailable = false;
    // Uses the triangle that gave three indices earlier, at full strength, so the zero comes from
    // the refused frame and not from missing ground.
    shadow.update(*car, down, 1, false, groundOf({under}));
    EXPECT_EQ(shadow.indexCount, 0u);
}

TEST_F(ProjectedShadowTest, TakesAtMostItsShareOfTrianglesAndKnowsItsRange) {
    scene::ProjectedShadow shadow(device);
    core::Vec3 centre;
    float radius = 0;
    shadow.centre(*car, centre, radius);
    std::vector<Triangle> ground;
    for (int i = 0; i < 400; ++i)
        ground.push_back({{centre.x, 0, centre.z}, {centre.x + 1, 0, centre.z}, {centre.x, 0, centre.z + 1}, 1});
    shadow.update(*car, core::Vec3{0.3f, -1, 0.2f}.normalised(), 1, false, groundOf(ground));
    EXPECT_GT(shadow.indexCount, 900u);
    // The cap is 333 triangles, 999 indices. With 400 offered under the centre, the count must
    // come close to the cap without passing it.
    EXPECT_LE(shadow.indexCount, 333u * 3);
    EXPECT_LT(device.meshes.at(shadow.mesh).vertices.size(), 999u);

    EXPECT_TRUE(shadow.inRange(*car, centre));
    // The range grows with the shadow's size: a point a little over 10000 beyond the radius is
    // already out.
    EXPECT_FALSE(shadow.inRange(*car, centre + core::Vec3{10001 + radius, 0, 0}));
    // The centre keeps the offset of the first call when the car turns.
    core::Mat4 turned = core::Mat4::translated({500, 0, 0});
    // Negating the x and z axes is a half turn about the vertical. An offset that turned with the
    // car would change sign in x and z, so the expected result is the old centre moved by 500
    // alone. This relies on the same shadow having been asked for its centre before the turn.
    turned.at(0, 0) = turned.at(2, 2) = -1;
    car->setPlacement(turned);
    core::Vec3 moved;
    shadow.centre(*car, moved, radius);
    expectShadowNear(moved, centre + core::Vec3{500, 0, 0});
}

}  // namespace
