// Uploads and environment cubes on the real GPU device (Vulkan through lavapipe under Xvfb):
// every test draws and reads the pixels back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gamedata/ddt_texture.h"
#include "platform/window.h"
#include "scene/car_model.h"
#include "scene/environment_map.h"
#include "scene/gpu_upload.h"
#include "scene/prop_model.h"
#include "scene/track_model.h"
#include "tests/support/byte_writer.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/dat_writer.h"
#include "tests/support/dds_texture.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/display.h"
#include "tests/support/ortho_frame.h"
#include "tests/support/small_car.h"
#include "tests/support/small_prop.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"

namespace {

// A perspective view into `target` from `eye` along the axes side `s`, up `u` and forward `f`.
gfx::FrameParams viewAlong(unsigned target, const core::Vec3& eye, const core::Vec3& s, const core::Vec3& u,
                           const core::Vec3& f) {
    gfx::FrameParams params;
    params.renderTarget = target;
    params.eye = eye;
    params.fovY = 1.0f;
    params.nearPlane = 1;
    params.farPlane = 1000000;
    const core::Vec3* rows[3] = {&s, &u, &f};
    for (int r = 0; r < 3; ++r) {
        params.view.at(r, 0) = rows[r]->x;
        params.view.at(r, 1) = rows[r]->y;
        params.view.at(r, 2) = rows[r]->z;
        params.view.at(r, 3) = -rows[r]->dot(eye);
    }
    return params;
}

using Rgb = std::array<int, 3>;
using testing_support::Bytes;

Rgb pixelAt(const gfx::Capture& capture, unsigned x, unsigned y) {
    const unsigned char* p = &capture.pixels.at((std::size_t{y} * capture.width + x) * 4);
    return {p[0], p[1], p[2]};
}

void expectNear(const Rgb& actual, const Rgb& expected, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 3)
            << what << " channel " << i << ": got " << actual[0] << "," << actual[1] << "," << actual[2];
}

gfx::Vertex corner(float x, float y, float u, float v, const core::Vec3& normal) {
    gfx::Vertex vertex;
    vertex.position = {x, y, 0.5f};
    vertex.normal = {normal.x, normal.y, normal.z};
    vertex.colour = {255, 255, 255, 255};
    vertex.uv = {u, v};
    return vertex;
}

// A quad over the whole target, its corners' normals all `normal`.
std::vector<gfx::Vertex> fullQuad(const core::Vec3& normal = {0, 0, -1}) {
    return {corner(-1, 1, 0, 0, normal), corner(1, 1, 1, 0, normal), corner(1, -1, 1, 1, normal),
            corner(-1, -1, 0, 1, normal)};
}
const std::vector<std::uint16_t> kQuadIndices = {0, 1, 2, 0, 2, 3};

// A solid 4x4 DXT1 block of one 5:6:5 colour.
Bytes solidBlock(std::uint16_t colour) {
    Bytes block;
    testing_support::appendU16(block, colour);
    testing_support::appendU16(block, colour);
    testing_support::appendU32(block, 0);
    return block;
}

// The six faces' colours, as 5:6:5 words and as the bytes they decode to.
constexpr std::uint16_t kFace565[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0x07FF, 0xF81F};
const Rgb kFaceRgb[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

class SceneDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        testing_support::keepGpuDriverResident();
        window = platform::createWindow("scene test", 64, 48, false);
        device = gfx::createDevice(*window);
    }
    void TearDown() override {
        device.reset();
        window.reset();
    }

    // World draws through an orthographic camera that maps x and y straight to the target,
    // seen from an eye in front of the quads.
    gfx::Capture drawInto(unsigned size, const std::vector<gfx::DrawCall>& calls) {
        const unsigned target = device->createRenderTexture(size, size);
        return drawFrame(testing_support::orthoFrame(target, 1, 1, {0, 0, -1000}), [&] {
            for (const auto& call : calls) device->draw(call);
        });
    }

    // Draws one frame with `params` and reads its target back; the target is given back after.
    gfx::Capture drawFrame(const gfx::FrameParams& params, const std::function<void()>& draw) {
        EXPECT_TRUE(device->beginFrame(params));
        draw();
        device->endFrame();
        gfx::Capture capture = device->readTexture(params.renderTarget);
        device->destroyTexture(params.renderTarget);
        return capture;
    }

    gfx::DrawCall unlitQuad(unsigned texture, const gfx::Sampler& sampler) {
        gfx::DrawCall call;
        call.mesh = device->createMesh(fullQuad(), kQuadIndices);
        call.indexCount = 6;
        call.shading = gfx::Unlit;
        call.albedo = texture;
        call.albedoSampler = sampler;
        return call;
    }

    // The colour a shiny, fully reflective quad shows when its reflection points along `to`,
    // seen along +z.
    Rgb reflected(unsigned cube, const core::Vec3& to) {
        // The normal halves the turn from the view direction (0, 0, 1) to `to`; straight ahead
        // is a grazing normal.
        core::Vec3 n{to.x, to.y, to.z - 1};
        if (to.z > 0.5f) n = {1, 0, 0};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = {n.x / length, n.y / length, n.z / length};
        const Bytes clear{0, 0, 0, 0};
        gfx::DrawCall call;
        call.mesh = device->createMesh(fullQuad(n), kQuadIndices);
        call.indexCount = 6;
        call.shading = gfx::Shiny;
        call.albedo = device->createTexture(gfx::RGBA8, {{1, 1, clear.data(), clear.size()}});
        call.environment = cube;
        call.tint = {0.5f, 0.5f, 0.5f, 1};  // the program doubles the reflection
        const gfx::Capture capture = drawInto(4, {call});
        device->destroyMesh(call.mesh);
        device->destroyTexture(call.albedo);
        return pixelAt(capture, 1, 1);
    }

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::Device> device;
};

TEST_F(SceneDeviceTest, UploadedTexturesDrawWithTheirTexelColours) {
    const gfx::Sampler nearest{gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0};

    // DXT1: the top row of texels red, the rest blue.
    auto dxt1 = testing_support::makeDdtTexture(assets::DdtFormat::dxt1, 4, 4, 1);
    dxt1.minFilter = dxt1.magFilter = dxt1.mipFilter = 1;
    dxt1.addressU = dxt1.addressV = 3;
    dxt1.levels[0].bytes = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0x55, 0x55};
    const auto parsedDxt1 = assets::parseDdt(testing_support::writeDdt(dxt1), "dxt1.ddt");
    EXPECT_EQ(scene::samplerFor(parsedDxt1), nearest);
    const unsigned blocks = scene::uploadTexture(*device, parsedDxt1);
    ASSERT_NE(blocks, 0u);
    const gfx::Capture first = drawInto(4, {unlitQuad(blocks, scene::samplerFor(parsedDxt1))});
    for (unsigned x = 0; x < 4; ++x) {
        expectNear(pixelAt(first, x, 0), {255, 0, 0}, "dxt1 top row");
        expectNear(pixelAt(first, x, 3), {0, 0, 255}, "dxt1 bottom row");
    }

    // 32-bit without alpha: four texels stored blue, green, red, unused.
    auto rgb = testing_support::makeDdtTexture(assets::DdtFormat::xrgb32, 2, 2, 1);
    rgb.levels[0].bytes = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 40, 80, 120, 0};
    const auto parsedRgb = assets::parseDdt(testing_support::writeDdt(rgb), "rgb.ddt");
    const unsigned pixels = scene::uploadTexture(*device, parsedRgb);
    ASSERT_NE(pixels, 0u);
    const gfx::Capture second = drawInto(4, {unlitQuad(pixels, nearest)});
    expectNear(pixelAt(second, 0, 0), {255, 0, 0}, "top-left");
    expectNear(pixelAt(second, 3, 0), {0, 255, 0}, "top-right");
    expectNear(pixelAt(second, 0, 3), {0, 0, 255}, "bottom-left");
    expectNear(pixelAt(second, 3, 3), {120, 80, 40}, "bottom-right");
}

TEST_F(SceneDeviceTest, LoadedCubeShowsTheFaceTheReflectionPointsAt) {
    testing_support::TempDir dir;
    auto cube = testing_support::makeDdsTexture(assets::DdtFormat::dxt1, 4, 4, 1, 6);
    for (int f = 0; f < 6; ++f) cube.faces[f][0].bytes = solidBlock(kFace565[f]);
    testing_support::DatWriter().stored("textures\\faces.dds", testing_support::writeDds(cube)).write(dir, "textures.dat");
    const unsigned handle = scene::loadEnvironmentMap(*device, dir.path().string(), "faces");
    ASSERT_NE(handle, 0u);
    for (int f = 0; f < 6; ++f)
        expectNear(reflected(handle, scene::CubeFace::kForward[f]), kFaceRgb[f], "face " + std::to_string(f));
}

TEST_F(SceneDeviceTest, RenderedCubeShowsTheFaceTheReflectionPointsAt) {
    const unsigned cube = device->createRenderCube(16);
    const Bytes white{255, 255, 255, 255};
    const unsigned plain = device->createTexture(gfx::RGBA8, {{1, 1, white.data(), white.size()}});
    const unsigned mesh = device->createMesh(fullQuad(), kQuadIndices);
    gfx::FrameParams params;
    params.clearColour = {0, 0, 0, 1};
    int faceIndex = 0;
    scene::renderEnvironment(*device, cube, 16, {5, 6, 7}, params,
                             [&](gfx::Device& d, const scene::CubeFace& face) {
                                 // Which face this is, from its forward direction.
                                 for (int f = 0; f < 6; ++f)
                                     if (face.forward.x == scene::CubeFace::kForward[f].x &&
                                         face.forward.y == scene::CubeFace::kForward[f].y &&
                                         face.forward.z == scene::CubeFace::kForward[f].z)
                                         faceIndex = f;
                                 gfx::DrawCall call;
                                 call.mesh = mesh;
                                 call.indexCount = 6;
                                 call.shading = gfx::Unlit;
                                 call.screenSpace = true;
                                 call.albedo = plain;
                                 call.tint = {kFaceRgb[faceIndex][0] / 255.0f, kFaceRgb[faceIndex][1] / 255.0f,
                                              kFaceRgb[faceIndex][2] / 255.0f, 1};
                                 d.draw(call);
                             },
                             63);
    for (int f = 0; f < 6; ++f)
        expectNear(reflected(cube, scene::CubeFace::kForward[f]), kFaceRgb[f], "face " + std::to_string(f));
}

TEST_F(SceneDeviceTest, SmallTrackLoadsDrawsItsRoadAndGivesEverythingBack) {
    testing_support::TempDir game;
    const auto track = testing_support::makeSmallTrack();
    testing_support::writeSmallTrack(game, track);
    const gfx::Device::Held before = device->holding();
    {
        scene::TrackModel model(*device, game.path().string(), track.name, 0, "noon", false, "");
        // Nothing the model asked for was refused.
        EXPECT_FALSE(model.textures.empty());
        for (const auto& [index, texture] : model.textures) EXPECT_NE(texture.first, 0u) << "texture " << index;
        for (const auto& [index, map] : model.shadowMaps) EXPECT_NE(map, 0u) << "shadow map " << index;
        for (const auto& [name, texture] : model.effectTextures) EXPECT_NE(texture, 0u) << name;
        EXPECT_NE(model.environmentMap, 0u);
        for (std::size_t i = 0; i < model.draws.size(); ++i)
            EXPECT_TRUE(model.draws[i].call.mesh != 0 || model.batches.batchOf[i] >= 0) << i;

        // Looking straight down on the road from above, 80 units across.
        const gfx::Capture capture =
            drawFrame(testing_support::topDownFrame(device->createRenderTexture(64, 64), {0, 100, 0}, 40),
                      [&] { model.draw(*device); });
        // The road's first instance covers -10..10 on x and z, away from the markings: world
        // (8, 0, 2) and (8, 0, -2) both lie on it.
        for (unsigned row : {28u, 35u}) {
            const Rgb texel = pixelAt(capture, 38, row);
            // Red as the road texture, shaded by the unlit view's fixed light.
            EXPECT_GT(texel[0], 80) << row;
            EXPECT_LT(texel[1], 10) << row;
            EXPECT_LT(texel[2], 10) << row;
        }
    }
    const gfx::Device::Held after = device->holding();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.meshes, before.meshes);
}

TEST_F(SceneDeviceTest, TrackViewShowsTheSkyAboveAndTheRoadBelow) {
    testing_support::TempDir game;
    const auto track = testing_support::makeSmallTrack();
    testing_support::writeSmallTrack(game, track);
    scene::TrackModel model(*device, game.path().string(), track.name, 0, "noon", false, "");

    // From behind the road and above it, looking along +z and a little down.
    const core::Vec3 eye{0, 30, -60};
    const core::Vec3 f = [] {
        const float l = std::sqrt(0.09f + 1);
        return core::Vec3{0, -0.3f / l, 1 / l};
    }();
    const core::Vec3 s{1, 0, 0};
    const core::Vec3 u{f.y * s.z - f.z * s.y, f.z * s.x - f.x * s.z, f.x * s.y - f.y * s.x};
    const unsigned target = device->createRenderTexture(64, 64);
    gfx::FrameParams params = viewAlong(target, eye, s, u, f);
    model.setupFrame(params);
    ASSERT_TRUE(device->beginFrame(params));
    model.draw(*device);
    device->endFrame();
    const gfx::Capture capture = device->readTexture(target);
    device->destroyTexture(target);

    // The pixel a world point lands on.
    const float g = 1 / std::tan(0.5f);
    const auto pixelOf = [&](const core::Vec3& p) {
        const core::Vec3 d{p.x - eye.x, p.y - eye.y, p.z - eye.z};
        const float x = s.x * d.x + s.y * d.y + s.z * d.z, y = u.x * d.x + u.y * d.y + u.z * d.z,
                    z = f.x * d.x + f.y * d.y + f.z * d.z;
        return pixelAt(capture, unsigned((x * g / z + 1) / 2 * 64), unsigned((1 - y * g / z) / 2 * 64));
    };
    // The road's red texture where its first instance lies, clear of the markings.
    const Rgb road = pixelOf({6, 0, 4});
    EXPECT_GT(road[0], 2 * (road[1] + 1)) << road[0] << "," << road[1] << "," << road[2];
    // Above the horizon, the dome: between the horizon's and the zenith's colours, bluer than red.
    const Rgb sky = pixelAt(capture, 32, 1);
    EXPECT_GT(sky[2], sky[0]) << sky[0] << "," << sky[1] << "," << sky[2];
    EXPECT_LE(sky[2], 222);
    EXPECT_GE(sky[2], 158);
}

// The car seen from straight above its middle: the painted body, the glass over its rear half and
// the brake lamp behind it.
TEST_F(SceneDeviceTest, CarShowsItsPaintGlassOverTheBodyAndBrakeLightsWhenOn) {
    testing_support::TempDir game;
    testing_support::writeSmallCar(game, testing_support::makeSmallCar());
    assets::Paint blue;
    blue.base = {0, 0, 1};
    scene::CarModel car(*device, game.path().string(), "Vexa", &blue, nullptr, false, nullptr, nullptr);

    const core::Vec3 eye{10, 80, 20};
    const core::Vec3 s{1, 0, 0}, u{0, 0, 1}, f{0, -1, 0};
    const auto shot = [&] {
        const unsigned target = device->createRenderTexture(64, 64);
        gfx::FrameParams params = viewAlong(target, eye, s, u, f);
        params.clearColour = {0, 0, 0, 1};
        EXPECT_TRUE(device->beginFrame(params));
        car.draw(*device);
        device->endFrame();
        gfx::Capture capture = device->readTexture(target);
        device->destroyTexture(target);
        return capture;
    };
    // The pixel a world point lands on.
    const float g = 1 / std::tan(0.5f);
    const auto pixelOf = [&](const gfx::Capture& capture, const core::Vec3& p) {
        const core::Vec3 d = p - eye;
        const float x = s.dot(d), y = u.dot(d), z = f.dot(d);
        return pixelAt(capture, unsigned((x * g / z + 1) / 2 * 64), unsigned((1 - y * g / z) / 2 * 64));
    };

    const gfx::Capture dark = shot();
    const Rgb body = pixelOf(dark, {10, 0, 10});
    EXPECT_GT(body[2], 2 * (body[0] + body[1] + 1)) << body[0] << "," << body[1] << "," << body[2];
    // The grey-blue glass (low Fresnel values, base opacity 0.3) lets the blue body through.
    const Rgb glass = pixelOf(dark, {10, 5, 30});
    EXPECT_GT(glass[2], body[2] / 2) << glass[0] << "," << glass[1] << "," << glass[2];
    EXPECT_LT(glass[2], body[2]);
    EXPECT_GT(glass[1], body[1]);
    EXPECT_EQ(pixelOf(dark, {4, 1, -3}), (Rgb{0, 0, 0}));

    car.setLights(true, false, false);
    const gfx::Capture lit = shot();
    const Rgb brake = pixelOf(lit, {4, 1, -3});
    EXPECT_GT(brake[0], 200);
    EXPECT_LT(brake[1] + brake[2], 20);
}

// Adds a 32-bit texture of the given stored blue, green, red, alpha texels to the model's
// directory and pool; returns its number.
int addPooledTexture(scene::TrackModel& model, std::uint32_t width, std::uint32_t height, const Bytes& texels) {
    auto texture = testing_support::makeDdtTexture(assets::DdtFormat::argb32, width, height, 1);
    texture.minFilter = texture.magFilter = texture.mipFilter = 1;
    texture.addressU = texture.addressV = 3;
    texture.levels[0].bytes = texels;
    const auto file = testing_support::writeDdt(texture);
    assets::TrackTexture entry;
    std::copy(file.begin(), file.begin() + 44, entry.header.begin());
    entry.offset = static_cast<std::uint32_t>(model.texturePool.size());
    entry.size = static_cast<std::uint32_t>(file.size() - 44);
    model.texturePool.insert(model.texturePool.end(), file.begin() + 44, file.end());
    model.textureDirectory.push_back(entry);
    return static_cast<int>(model.textureDirectory.size() - 1);
}

// Adds a material record of the type with one texture; returns its mesh material number.
std::int32_t addMaterial(scene::TrackModel& model, std::uint32_t type, int texture,
                         std::vector<std::vector<unsigned char>> properties = {}) {
    model.trackMaterials.materials.push_back({type, std::move(properties), {texture}});
    model.trackMaterials.remap.push_back(static_cast<std::int32_t>(model.trackMaterials.materials.size() - 1));
    return static_cast<std::int32_t>(model.trackMaterials.remap.size() - 1);
}

// A unit square on the ground, wound clockwise from above, placed over x0..x0+size, z0..z0+size
// at the height y, with texture coordinates 0..1 across it.
void addSquare(scene::TrackModel& model, std::int32_t material, float x0, float z0, float size, float y = 2) {
    assets::D8mMesh mesh;
    mesh.indices = {0, 2, 1, 1, 2, 3};
    mesh.groups = {testing_support::makeD8mGroup("", assets::Primitive::list, 6, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}})};
    mesh.groups[0].material = material;
    core::Mat4 place;
    place.at(0, 0) = place.at(2, 2) = size;
    place.at(0, 3) = x0;
    place.at(1, 3) = y;
    place.at(2, 3) = z0;
    model.addDrawCalls(mesh, place);
}

TEST_F(SceneDeviceTest, BlendedAdditiveAndAlphaTestedDrawsOverTheRoad) {
    testing_support::TempDir game;
    const auto track = testing_support::makeSmallTrack();
    testing_support::writeSmallTrack(game, track);
    scene::TrackModel model(*device, game.path().string(), track.name, 0, "noon", false, "");

    const int green = addPooledTexture(model, 1, 1, {0, 255, 0, 128});
    const int solidGreen = addPooledTexture(model, 1, 1, {0, 255, 0, 255});
    // Left texel cut out, right texel blue.
    const int half = addPooledTexture(model, 2, 1, {0, 0, 0, 0, 255, 0, 0, 255});
    addSquare(model, addMaterial(model, 4, green), 1, 1, 4);        // blended
    addSquare(model, addMaterial(model, 33, solidGreen), 5, 5, 4);  // additive
    addSquare(model, addMaterial(model, 29, half), 22, 2, 6);       // alpha-tested

    // Straight down on the road, 80 units across; world (x, z) lands on pixel
    // ((x / 40 + 1) * 32, (1 - z / 40) * 32).
    const auto view = [&] {
        return drawFrame(testing_support::topDownFrame(device->createRenderTexture(64, 64), {0, 100, 0}, 40),
                         [&] { model.draw(*device); });
    };
    const gfx::Capture capture = view();
    const auto at = [&](float x, float z) {
        return pixelAt(capture, unsigned((x / 40 + 1) * 32), unsigned((1 - z / 40) * 32));
    };
    const Rgb road = at(8, -2);
    ASSERT_GT(road[0], 60);
    const Rgb blended = at(3, 3);
    EXPECT_GT(blended[0], 15) << "the road shows through";
    EXPECT_LT(blended[0], road[0] - 15);
    EXPECT_GT(blended[1], 20);
    const Rgb added = at(7, 7);
    EXPECT_GE(added[0], road[0] - 3) << "added to the road";
    EXPECT_GT(added[1], 150);
    const Rgb cut = at(23.5f, 5);
    EXPECT_GT(cut[0], 60);
    EXPECT_LT(cut[2], 20);
    const Rgb kept = at(26.5f, 5);
    EXPECT_LT(kept[0], 20);
    EXPECT_GT(kept[2], 150);
}

TEST_F(SceneDeviceTest, SunFlareShowsInTheOpenAndHidesBehindGeometry) {
    testing_support::TempDir game;
    const auto track = testing_support::makeSmallTrack();
    testing_support::writeSmallTrack(game, track);
    scene::TrackModel model(*device, game.path().string(), track.name, 0, "noon", false, "");
    ASSERT_NE(model.sun, nullptr);
    ASSERT_GT(model.sun->flareSize, 0);

    // Looking straight at the sun from above the track.
    const core::Vec3 eye{0, 10, 0};
    const core::Vec3 d = model.sun->direction;
    const core::Vec3 f{-d.x, -d.y, -d.z};
    core::Vec3 s{f.z, 0, -f.x};  // up x f with up (0, 1, 0)
    const float across = std::sqrt(s.x * s.x + s.z * s.z);
    s = {s.x / across, 0, s.z / across};
    const core::Vec3 u{f.y * s.z - f.z * s.y, f.z * s.x - f.x * s.z, f.x * s.y - f.y * s.x};
    const auto centre = [&](bool withSun) {
        const unsigned target = device->createRenderTexture(64, 64);
        gfx::FrameParams params = viewAlong(target, eye, s, u, f);
        model.setupFrame(params);
        EXPECT_TRUE(device->beginFrame(params));
        model.draw(*device);
        if (withSun) model.drawSun(*device);
        device->endFrame();
        const gfx::Capture capture = device->readTexture(target);
        device->destroyTexture(target);
        return pixelAt(capture, 32, 32);
    };
    const Rgb sky = centre(false);
    const Rgb flare = centre(true);
    EXPECT_GT(flare[0], sky[0] + 60) << "the flare adds its yellow";

    // A wall right in front of the eye, facing it, both sides drawn.
    const std::int32_t wall = addMaterial(model, 3, 0, {{1, 0, 0, 0}});
    assets::D8mMesh mesh;
    mesh.indices = {0, 1, 2, 2, 1, 3};
    mesh.groups = {testing_support::makeD8mGroup("", assets::Primitive::list, 6, {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}})};
    mesh.groups[0].material = wall;
    core::Mat4 place;
    const core::Vec3* axes[3] = {&s, &u, &f};
    for (int c = 0; c < 3; ++c) {
        place.at(0, c) = axes[c]->x * 50;
        place.at(1, c) = axes[c]->y * 50;
        place.at(2, c) = axes[c]->z * 50;
    }
    place.at(0, 3) = eye.x + f.x * 20;
    place.at(1, 3) = eye.y + f.y * 20;
    place.at(2, 3) = eye.z + f.z * 20;
    model.addDrawCalls(mesh, place);
    EXPECT_EQ(centre(true), centre(false)) << "the wall hides the flare";
}

TEST_F(SceneDeviceTest, ShadowMapDarkensItsInstanceInALitView) {
    testing_support::TempDir game;
    const auto track = testing_support::makeSmallTrack();
    testing_support::writeSmallTrack(game, track);
    scene::TrackModel model(*device, game.path().string(), track.name, 0, "noon", false, "");

    // A black shadow map added to the route's shadow directory.
    auto black = testing_support::makeDdtTexture(assets::DdtFormat::dxt1, 4, 4, 1);
    black.levels[0].bytes.assign(8, 0);
    const auto file = testing_support::writeDdt(black);
    assets::TrackTexture entry;
    std::copy(file.begin(), file.begin() + 44, entry.header.begin());
    entry.offset = static_cast<std::uint32_t>(model.shadowPool.size());
    entry.size = static_cast<std::uint32_t>(file.size() - 44);
    model.shadowPool.insert(model.shadowPool.end(), file.begin() + 44, file.end());
    model.shadowDirectory.push_back(entry);
    const int dark = static_cast<int>(model.shadowDirectory.size() - 1);

    // Two instances of the tarmac object side by side: one names the black map, its twin a map
    // that does not exist.
    auto objects = assets::parseD8g(track.looseFiles.at("tracks/docks/docks_road.d8g"), "road");
    scene::TrackModel::Layer layer;
    layer.name = "twins";
    for (auto& object : objects)
        if (object.material == 6) layer.objects.push_back(object);
    ASSERT_EQ(layer.objects.size(), 1u);
    layer.objects[0].instances.assign(2, core::Mat4{});
    layer.objects[0].instances[0].at(0, 3) = -30;
    layer.objects[0].instances[0].at(2, 3) = -30;
    layer.objects[0].instances[1].at(0, 3) = -30;
    layer.objects[0].instances[1].at(2, 3) = 10;
    model.addLayer(layer, {dark, 99});

    gfx::FrameParams params = testing_support::topDownFrame(device->createRenderTexture(64, 64), {0, 100, 0}, 40);
    model.setupFrame(params);
    model.frustumValid = false;  // the culling planes are a perspective view's
    ASSERT_TRUE(params.lit);
    const gfx::Capture capture = drawFrame(params, [&] { model.draw(*device); });
    const Rgb shadowed = pixelAt(capture, 8, 56);
    const Rgb open = pixelAt(capture, 8, 24);
    EXPECT_LT(shadowed[0] + shadowed[1] + shadowed[2] + 60, open[0] + open[1] + open[2])
        << shadowed[0] << "," << shadowed[1] << "," << shadowed[2] << " against " << open[0] << "," << open[1] << ","
        << open[2];
}

TEST_F(SceneDeviceTest, MergedDrawsWithShadowMapsOfTheirOwnLookAsTheyDoUnmerged) {
    testing_support::TempDir game;
    const auto track = testing_support::makeShadowMappedTrack();
    testing_support::writeSmallTrack(game, track);
    // Straight down on the road and the harbour, 80 units across in 80 pixels: world (x, z)
    // lands on pixel (x + 10, 40 - z).
    const auto view = [&] {
        scene::TrackModel model(*device, game.path().string(), track.name, 0, "noon", false, "");
        gfx::FrameParams params =
            testing_support::topDownFrame(device->createRenderTexture(80, 80), {30, 100, 0}, 40);
        model.setupFrame(params);
        model.frustumValid = false;  // the culling planes are a perspective view's
        return std::make_pair(model.batches.list.size(), drawFrame(params, [&] { model.draw(*device); }));
    };
    scene::TrackModel::setMerging(false);
    const auto [plainBatches, plain] = view();
    scene::TrackModel::setMerging(true);
    const auto [batches, merged] = view();
    EXPECT_EQ(plainBatches, 0u);
    EXPECT_EQ(batches, 2u);

    // The road's two instances and the harbour, clear of the markings, under their black, grey
    // and white maps.
    const auto light = [](const gfx::Capture& capture, unsigned x, unsigned z) {
        const Rgb p = pixelAt(capture, x + 10, 40 - z);
        return p[0] + p[1] + p[2];
    };
    EXPECT_LT(light(plain, 6, 4) + 30, light(plain, 26, 4));
    EXPECT_LT(light(plain, 26, 4) + 30, light(plain, 60, 0));
    ASSERT_EQ(merged.width, plain.width);
    ASSERT_EQ(merged.pixels.size(), plain.pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(plain.pixels[i]) - int(merged.pixels[i])));
    EXPECT_LE(worst, 2);
}

TEST_F(SceneDeviceTest, TrackNodeFileMeshesSpinAndRide) {
    testing_support::TempDir game;
    const auto track = testing_support::makeSmallTrack();
    testing_support::writeSmallTrack(game, track);
    scene::TrackModel model(*device, game.path().string(), track.name, 0, "noon", false, "");

    // Straight down on the node file's corner, 80 units across: world (x, z) lands on pixel
    // ((x - 250) / 40 + 1) * 32, (1 - (z + 80) / 40) * 32).
    const auto view = [&] {
        return drawFrame(testing_support::topDownFrame(device->createRenderTexture(64, 64), {250, 100, -80}, 40),
                         [&] { model.draw(*device); });
    };
    const auto red = [](const gfx::Capture& capture, float x, float z) {
        return pixelAt(capture, unsigned(((x - 250) / 40 + 1) * 32), unsigned((1 - (z + 80) / 40) * 32))[0];
    };
    const gfx::Capture before = view();
    // The fan lies flat at (230, -80); the cable car waits at (270, -110).
    EXPECT_GT(red(before, 230, -80), 60);
    EXPECT_GT(red(before, 270, -110), 60);
    EXPECT_LT(red(before, 270, -94), 10);

    // A quarter turn of the fan about its x axis stands it on edge; the car rides 15.7 units on.
    for (int step = 0; step < 94; ++step) model.animate(1.0f / 60);
    const gfx::Capture after = view();
    EXPECT_LT(red(after, 230, -80), 10);
    EXPECT_LT(red(after, 270, -110), 10);
    EXPECT_GT(red(after, 270, -94), 60);
}

TEST_F(SceneDeviceTest, PropDrawsItsTexturedPartsHiddenOrTinted) {
    testing_support::TempDir game;
    const auto prop = testing_support::makeSmallProp();
    testing_support::writeSmallProp(game, prop);
    core::GameFiles files(game.path().string());
    files.mount("props.dat");
    const gfx::Device::Held before = device->holding();
    {
        scene::PropModel model(*device, files, prop.name);
        model.setHidden("leaves", true);
        model.setHidden("panels", true);
        // Five units in front of the sign, looking along +z: the red post over x -1..0 and the
        // green board over 0..1, both 0..2 high.
        const core::Vec3 eye{0, 1, -5};
        const auto look = [&](const float* tint) {
            const unsigned target = device->createRenderTexture(64, 64);
            gfx::FrameParams params = viewAlong(target, eye, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
            params.clearColour = {0, 0, 0, 1};
            EXPECT_TRUE(device->beginFrame(params));
            model.draw(*device, core::Mat4{}, tint, false, false);
            device->endFrame();
            const gfx::Capture capture = device->readTexture(target);
            device->destroyTexture(target);
            const float g = 1 / std::tan(0.5f);
            const auto at = [&](float x) { return pixelAt(capture, unsigned((x * g / 5 + 1) / 2 * 64), 32); };
            return std::pair{at(-0.5f), at(0.5f)};
        };
        const auto [post, board] = look(nullptr);
        EXPECT_GT(post[0], 200);
        EXPECT_LT(post[1], 30);
        EXPECT_GT(board[1], 200);
        EXPECT_LT(board[0], 30);

        model.setHidden("post", true);
        const float half[4] = {0.5f, 0.5f, 0.5f, 1};
        const auto [gone, tinted] = look(half);
        EXPECT_LT(gone[0] + gone[1] + gone[2], 10);
        EXPECT_NEAR(tinted[1], 128, 8);
        EXPECT_LT(tinted[0], 20);
    }
    const gfx::Device::Held after = device->holding();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.meshes, before.meshes);
}

}  // namespace
