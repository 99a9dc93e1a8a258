// The cars' ground effects and flares drawn for real on the GPU device (Vulkan through lavapipe
// under Xvfb) and read back: a car's silhouette in its shadow texture, and a frame over flat ground
// with a shadow decal, a skid ribbon and a lamp flare that the scene can hide.
#include "effects/effect_materials.h"
#include "effects/ground_decal.h"
#include "effects/light_flares.h"
#include "effects/skid_marks.h"
#include "scene/car_model.h"
#include "tests/support/effect_game.h"
#include "tests/support/gpu_test.h"
#include "tests/support/small_car.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Pixel = std::array<int, 4>;

Pixel texel(const gfx::Capture& capture, unsigned column, unsigned row) {
    const unsigned char* p = &capture.pixels.at((std::size_t{row} * capture.width + column) * 4);
    return {p[0], p[1], p[2], p[3]};
}

class CarShadowGpuTest : public testing_support::GpuTest {};

TEST_F(CarShadowGpuTest, TheSilhouetteFillsTheShadowTextureWithinTheCarsOutline) {
    testing_support::TempDir game;
    const auto car = testing_support::makeSmallCar();
    testing_support::writeSmallCar(game, car);
    scene::CarModel model(*device, game.path().string(), car.name, nullptr, nullptr, false, nullptr, nullptr);
    ASSERT_FALSE(model.silhouettes.empty());
    // The fixture's silhouette is wider than the car's box; a tenth of it lies well inside.
    model.silhouettes[0].model.at(0, 0) *= 0.1f;
    model.silhouettes[0].model.at(2, 2) *= 0.1f;

    // The sun straight overhead: the texture's columns run along x and its rows against z.
    scene::ProjectedShadow shadow(*device);
    shadow.update(model, {0, -1, 0}, 1, false, {});
    const gfx::Capture capture = device->readTexture(shadow.texture);
    ASSERT_EQ(capture.width, 256u);
    ASSERT_EQ(capture.height, 256u);

    core::Vec3 centre;
    float radius = 0;
    shadow.centre(model, centre, radius);
    // The silhouette is a square of +-100 in x and z of its mesh, placed by its draw's matrix:
    // +-10 around its centre now.
    const core::Mat4 place = model.placement * model.silhouettes[0].model;
    const auto texelOf = [&](float x, float z) {
        const core::Vec3 d = place.transformPoint({x, 0, z}) - centre;
        const float u = 0.5f + d.x / (2 * radius), v = 0.5f - d.z / (2 * radius);
        return texel(capture, static_cast<unsigned>(std::clamp(u, 0.0f, 0.999f) * 256),
                     static_cast<unsigned>(std::clamp(v, 0.0f, 0.999f) * 256));
    };
    const Pixel clear{0, 0, 0, 0};
    for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, {80.0f, 80.0f}, {-80.0f, 80.0f}, {-80.0f, -80.0f}, {80.0f, -80.0f}})
        EXPECT_NE(texelOf(x, z), clear) << "inside at " << x << "," << z;
    for (const auto& [x, z] : {std::pair{125.0f, 0.0f}, {-125.0f, 0.0f}, {0.0f, 125.0f}, {0.0f, -125.0f}})
        EXPECT_EQ(texelOf(x, z), clear) << "outside at " << x << "," << z;
}

// Flat grey ground seen from straight above; world x runs to the right of the picture and z up it.
// The pictures share the window frame's depth, as the race's main scene does, so that flares can
// be hidden by their occlusion test: they are the window's size.
class GroundEffectsGpuTest : public testing_support::GpuTest {
protected:
    static constexpr unsigned kWide = 64, kHigh = 48;
    static constexpr float kHeight = 1000;

    void SetUp() override {
        testing_support::GpuTest::SetUp();
        if (IsSkipped())
            return;
        testing_support::EffectGame files;
        assets::PmdMaterial skid;
        skid.program = "Vert-Col Alpha Blend";
        skid.properties = {{"Texture", "white"}};
        files.materials.emplace_back("skid", skid);
        files.textures = {{"white", testing_support::solidTexture(4, 4, {255, 255, 255, 255})},
                          {"gen_shadow", testing_support::solidTexture(4, 4, {0, 0, 0, 255})},
                          {"glow", testing_support::solidTexture(4, 4, {255, 255, 255, 255})}};
        materials = std::make_unique<scene::EffectMaterials>(
            *device, testing_support::writeEffectGame(dir, files).string());

        std::vector<gfx::Vertex> vertices;
        for (const auto& [x, z] : {std::pair{-2000.0f, -2000.0f}, {2000.0f, -2000.0f}, {-2000.0f, 2000.0f}, {2000.0f, 2000.0f}}) {
            gfx::Vertex v;
            v.position = {x, 0, z};
            v.normal = {0, 1, 0};
            v.colour = {128, 128, 128, 255};
            vertices.push_back(v);
        }
        groundCall.mesh = device->createMesh(vertices, {0, 1, 2, 2, 1, 3});
        groundCall.indexCount = 6;
        groundCall.shading = gfx::VertexColour;
        groundCall.twoSided = true;
        groundCall.albedo = materials->texture("white", groundCall.albedoSampler);

        // One frame of the window makes the frame's depth that the pictures share.
        ASSERT_TRUE(device->beginFrame({}));
        device->endFrame();
    }
    void TearDown() override {
        if (device && groundCall.mesh != 0)
            device->destroyMesh(groundCall.mesh);
        materials.reset();
        testing_support::GpuTest::TearDown();
    }

    // The frame's set-up: the eye kHeight above the origin looking straight down.
    gfx::FrameParams view(unsigned target) const {
        gfx::FrameParams params;
        params.renderTarget = target;
        params.shareDepth = true;
        params.clearColour = {0, 0, 0, 1};
        params.eye = {0, kHeight, 0};
        params.fovY = 1.0f;
        params.nearPlane = 1;
        params.farPlane = 100000;
        const core::Vec3 rows[3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
        for (int r = 0; r < 3; ++r) {
            params.view.at(r, 0) = rows[r].x;
            params.view.at(r, 1) = rows[r].y;
            params.view.at(r, 2) = rows[r].z;
            params.view.at(r, 3) = -rows[r].dot(params.eye);
        }
        return params;
    }
    // The picture's pixel over the ground point (x, 0, z).
    static Pixel over(const gfx::Capture& capture, float x, float z) {
        const float k = kHigh / 2 / (kHeight * std::tan(0.5f));
        return texel(capture, static_cast<unsigned>(kWide / 2 + x * k), static_cast<unsigned>(kHigh / 2 - z * k));
    }
    gfx::Capture drawFrame(const std::function<void()>& draw) {
        const unsigned target = device->createRenderTexture(kWide, kHigh);
        EXPECT_TRUE(device->beginFrame(view(target)));
        device->draw(groundCall);
        draw();
        device->endFrame();
        gfx::Capture capture = device->readTexture(target);
        device->destroyTexture(target);
        return capture;
    }

    testing_support::TempDir dir;
    std::unique_ptr<scene::EffectMaterials> materials;
    gfx::DrawCall groundCall;
};

TEST_F(GroundEffectsGpuTest, DecalAndRibbonDarkenTheGroundAndTheFlareBrightensIt) {
    // A car's shadow blob at x = -250 on the ground's two triangles.
    gfx::DrawCall shadowCall;
    shadowCall.albedo = materials->texture("gen_shadow", shadowCall.albedoSampler);
    shadowCall.blend = gfx::Blend;
    shadowCall.shading = gfx::Unlit;
    scene::GroundDecal decal(*device, scene::GroundDecal::shadowFootprint({-100, 0, -200}, {100, 50, 200}),
                             shadowCall, gfx::DrawCall{}, false);
    decal.update(core::Mat4::translated({-250, 0, 0}), [](float, float, float, float,
                                                          std::vector<scene::GroundDecal::Triangle>& out) {
        out.push_back({{-2000, 0, -2000}, {-2000, 0, 2000}, {2000, 0, -2000}, 1});
        out.push_back({{-2000, 0, 2000}, {2000, 0, 2000}, {2000, 0, -2000}, 1});
    });
    ASSERT_GT(decal.indexCount, 0u);

    // A black skid ribbon along z at x = 250.
    assets::EffectDef tracks;
    tracks.material = "skid";
    tracks.colourStart[0] = tracks.colourStart[1] = tracks.colourStart[2] = 0;
    scene::SkidRibbon ribbon;
    ribbon.def = &tracks;
    for (float z : {-250.0f, 250.0f})
        ribbon.points.push_back({{220, 1, z}, {280, 1, z}, 255, 255, 0});
    scene::SkidMarkRenderer skids(*device, *materials);

    // A lamp 50 above the ground at z = 250, shining up at the eye.
    scene::LightFlares flares(*device, *materials);
    assets::LightFlareDesc lamp;
    lamp.texture = "glow";
    lamp.size = 2000;
    lamp.falloffMin = lamp.falloffMax = 5;
    core::Mat4 upward;
    upward.at(1, 1) = upward.at(2, 2) = -1;
    upward.at(1, 3) = 50;
    upward.at(2, 3) = 250;
    flares.add(lamp, upward);

    const core::Vec3 eye{0, kHeight, 0}, right{1, 0, 0}, up{0, 0, 1};
    const gfx::Capture plain = drawFrame([] {});
    const gfx::Capture dressed = drawFrame([&] {
        skids.draw({ribbon});
        decal.draw(*device);
        flares.draw(eye, right, up, 0.5f);
    });
    const Pixel ground = over(plain, 0, -300);
    EXPECT_GT(ground[0], 60);
    EXPECT_EQ(over(dressed, 0, -300), ground) << "untouched ground";
    EXPECT_LT(over(dressed, -250, 0)[0], ground[0] - 10) << "under the shadow decal";
    EXPECT_LT(over(dressed, 250, 0)[0], ground[0] - 40) << "under the skid ribbon";
    EXPECT_GT(over(dressed, 0, 250)[0], ground[0] + 40) << "at the flare";

    // An opaque plate halfway down the line from the eye to the lamp hides the flare by the
    // occlusion test; the flare itself is not depth-tested.
    gfx::DrawCall plate = groundCall;
    const float along = (kHeight - 500) / (kHeight - 70);
    plate.model = core::Mat4::translated({0, 500, 250 * along});
    plate.model.at(0, 0) = plate.model.at(2, 2) = 0.1f;
    const gfx::Capture covered = drawFrame([&] { device->draw(plate); });
    const gfx::Capture coveredFlare = drawFrame([&] {
        device->draw(plate);
        flares.draw(eye, right, up, 0.5f);
    });
    EXPECT_EQ(over(coveredFlare, 0, 250), over(covered, 0, 250));
    EXPECT_GT(over(coveredFlare, 0, 250)[0], 0) << "the plate is drawn";
}

}  // namespace
