/*
 * Checks the sun built from atmosphere settings and a light direction: where it stands, which
 * textures it loads and how its flare quad is drawn. The Sun tests write a temporary game folder,
 * build suns over a recording device and then inspect the textures, meshes and draw calls it kept.
 * Textures live as long as their sun, but the flare's mesh is made by drawing, so a draw has to
 * come before the mesh checks. The corner test is plain geometry and needs no device.
 */
#include "scene/sun.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/flare_corners.h"
#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::LogCapture;
using testing_support::RecordingDevice;

// A game folder whose "textures.dat" holds the sun's flare and glint.
struct SunFiles {
    SunFiles() {
        const auto ddt = testing_support::writeDdt(testing_support::makeDdtTexture(assets::DdtFormat::dxt1, 8, 8, 1));
        testing_support::DatWriter()
            .stored("textures\\sunflare.ddt", ddt)
            .stored("glint.ddt", ddt)
            .write(dir, "textures.dat");
    }
    // Declared before files, which is built from this path; destruction runs in reverse, so the
    // folder outlives files.
    testing_support::TempDir dir;
    core::GameFiles files{dir.path().string()};
};

void expectNear(const core::Vec3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
    EXPECT_NEAR(v.z, z, 1e-3f);
}

// SunAngle sets the height in degrees and leaves the horizontal heading alone: at 60 the light
// (0.866, -0.5, 0) becomes (cos 60, -sin 60, 0), or (0.5, -0.866, 0). Without the key, or with 0,
// the light's own direction stays.
TEST(Sun, ElevationKeepsTheLightsAzimuth) {
    SunFiles game;
    RecordingDevice device;
    const struct {
        const char* atmosphere;
        core::Vec3 light;
        core::Vec3 expected;
    } cases[] = {
        {"", {0.6f, -0.8f, 0}, {0.6f, -0.8f, 0}},
        {"SunAngle 0\n", {0.6f, -0.8f, 0}, {0.6f, -0.8f, 0}},
        {"SunAngle 30\n", {0, -0.5f, 0.866f}, {0, -0.5f, 0.866f}},
        {"SunAngle 60\n", {0.866f, -0.5f, 0}, {0.5f, -0.866f, 0}},
    };
    for (const auto& c : cases) {
        scene::Sun sun(device, game.files, assets::AtmosphereFile(c.atmosphere), c.light);
        expectNear(sun.direction, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST(Sun, TexturesAndSizesOnlyWithAFlare) {
    SunFiles game;
    RecordingDevice device;
    {
        scene::Sun sun(device, game.files,
                       assets::AtmosphereFile("SunFlare SunFlare\nSunFlareSize 0.5\nSunReflection Glint\n"
                                              "SunReflectionSize 2\n"),
                       {0, -1, 0});
        EXPECT_NE(sun.flareTexture, 0u);
        EXPECT_NE(sun.reflectionTexture, 0u);
        // The flare's size is scaled by 1000 and the reflection's by 4000, so 0.5 gives 500 and 2
        // gives 8000.
        EXPECT_EQ(sun.flareSize, 500);
        EXPECT_NEAR(sun.reflectionSize, 8000, 0.01f);
    }
    // The inner scope has destroyed the sun, which must have given both textures back.
    EXPECT_TRUE(device.textures.empty());
    // A reflection named without a flare loads nothing, even though its texture exists.
    scene::Sun noFlare(device, game.files, assets::AtmosphereFile("SunFlareSize 3\nSunReflection glint\n"), {0, -1, 0});
    EXPECT_EQ(noFlare.flareTexture, 0u);
    EXPECT_EQ(noFlare.reflectionTexture, 0u);
    EXPECT_EQ(noFlare.flareSize, 0);
    LogCapture log;
    scene::Sun missing(device, game.files, assets::AtmosphereFile("SunFlare Moon\nSunFlareSize 3\n"), {0, -1, 0});
    EXPECT_EQ(missing.flareTexture, 0u);
    EXPECT_EQ(missing.flareSize, 0);
    EXPECT_TRUE(log.has("no sun texture Moon", 2));
    missing.drawFlare(device, {}, {1, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(device.meshes.empty());
}

TEST(Sun, FlareFacesTheCameraAndRemakesItsQuad) {
    SunFiles game;
    RecordingDevice device;
    scene::Sun sun(device, game.files, assets::AtmosphereFile("SunFlare sunflare\nSunFlareSize 0.1\n"), {0, -1, 0});
    device.beginFrame({});
    sun.drawFlare(device, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    // Read before the second draw, which destroys this mesh and stores a new one in its place.
    const unsigned first = sun.flareMesh;
    sun.drawFlare(device, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    device.endFrame();
    EXPECT_EQ(device.destroyedMeshes, (std::vector<unsigned>{first}));
    ASSERT_EQ(device.draws.size(), 2u);
    const auto& call = device.draws.back();
    EXPECT_EQ(call.blend, gfx::AlphaAdd);
    EXPECT_EQ(call.shading, gfx::Unlit);
    EXPECT_TRUE(call.occlusionTest);
    EXPECT_TRUE(call.twoSided);
    EXPECT_FALSE(call.fogged);
    const auto& mesh = device.meshes.at(sun.flareMesh);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
    // Centred 200000 units up, 100 units to each side; the normals carry the centre.
    EXPECT_EQ(mesh.vertices[0].position, (std::array<float, 3>{-100, 200000, -100}));
    EXPECT_EQ(mesh.vertices[3].position, (std::array<float, 3>{100, 200000, 100}));
    EXPECT_EQ(mesh.vertices[1].uv, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(mesh.vertices[2].normal, (std::array<float, 3>{0, 200000, 0}));
    EXPECT_EQ(mesh.vertices[2].uv2, (std::array<float, 2>{2, 0}));
}

TEST(FlareReflectionCorners, QuadFacesTheEyeOnItsDiagonals) {
    // The size runs from the centre to a corner, not along a side. Corners 0 and 3 lie opposite
    // each other, as do 1 and 2.
    const auto c = scene::flareReflectionCorners({0, 0, 0}, {0, 0, 10}, 2);
    expectNear(c[0], -2, 0, 0);
    expectNear(c[3], 2, 0, 0);
    expectNear(c[1], 0, -2, 0);
    expectNear(c[2], 0, 2, 0);
    // The eye on the point: the quad faces +z.
    const auto same = scene::flareReflectionCorners({1, 1, 1}, {1, 1, 1}, 1);
    expectNear(same[0], 0, 1, 1);
}

}  // namespace
