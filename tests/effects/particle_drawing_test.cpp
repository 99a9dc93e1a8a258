// Particle effects drawn for real on the GPU device (Vulkan through lavapipe under Xvfb) into a
// render texture that is read back: each effect's material shows where its quads lie.
#include "effects/effect_materials.h"
#include "effects/smoke_sparks.h"
#include "effects/weather_particles.h"

#include "platform/window.h"
#include "tests/support/display.h"
#include "tests/support/effect_game.h"
#include "tests/support/ortho_frame.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Side of the square target in texels. It is also the screen size given to the effects, so screen
// positions of the drops map one to one to texels.
constexpr unsigned kSide = 64;

using Rgba = std::array<int, 4>;

// The texel under a point of the orthographic view, whose x and y run from -1 to 1 (y up).
Rgba pixelAt(const gfx::Capture& capture, float x, float y) {
    // Rows count from the top while y points up, hence 1 - y. The point (0.5, 0.5) gives column
    // 1.5 / 2 x 64 = 48 and row 0.5 / 2 x 64 = 16. Keep x below 1 and y above -1: at the edge
    // itself the index would be 64, one past the last.
    const auto column = static_cast<unsigned>((x + 1) / 2 * kSide);
    const auto row = static_cast<unsigned>((1 - y) / 2 * kSide);
    const unsigned char* p = &capture.pixels.at((std::size_t{row} * capture.width + column) * 4);
    return {p[0], p[1], p[2], p[3]};
}

// Takes screen pixels with y pointing down and turns them into the view's range, so that pixelAt()
// can do the lookup: x = 48 becomes 2 x 48 / 64 - 1 = 0.5.
Rgba pixelAtScreen(const gfx::Capture& capture, float x, float y) {
    return pixelAt(capture, 2 * x / kSide - 1, 1 - 2 * y / kSide);
}

// One particle for each effect unless a test raises numPoints, so that a single quad with a known
// place can be sampled.
assets::EffectDef definition(const std::string& className, const std::string& material) {
    assets::EffectDef def;
    def.name = className;
    def.className = className;
    def.material = material;
    def.numPoints = 1;
    return def;
}

TEST(ParticleDrawing, EffectsShowTheirMaterialWhereTheirQuadsLie) {
    // The test needs a real device, so it is skipped where there is no display.
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    auto window = platform::createWindow("effects", 64, 64, false);
    auto device = gfx::createDevice(*window);

    testing_support::TempDir dir;
    testing_support::EffectGame game;
    // Each effect gets a colour of its own, so a sampled texel tells which effect covered it. Blue
    // comes only from the rainsmear texture and marks the screen drops.
    for (const char* name : {"red", "green", "yellow"}) {
        assets::PmdMaterial material;
        material.program = "Vert-Col Alpha Blend";
        material.properties = {{"Texture", name}};
        game.materials.emplace_back(name, material);
    }
    game.textures = {{"red", testing_support::solidTexture(4, 4, {255, 0, 0, 255})},
                     {"green", testing_support::solidTexture(4, 4, {0, 255, 0, 255})},
                     {"yellow", testing_support::solidTexture(4, 4, {255, 255, 0, 255})},
                     {"rainsmear", testing_support::solidTexture(4, 4, {0, 0, 255, 255})}};
    scene::EffectMaterials materials(*device, testing_support::writeEffectGame(dir, game).string());
    scene::EffectContext context;
    // The context holds plain pointers, so the device and the materials have to outlive the
    // effects made from it; declaring them first ensures that.
    context.device = device.get();
    context.materials = &materials;

    scene::EffectFrame frame;
    frame.dt = 1.0f / 60;
    frame.screenSize = {kSide, kSide};

    // Rain: one streak 0.6 square from (0.2, 0.2), top right.
    assets::EffectDef rainDef = definition("RAIN", "red");
    // The drift is tiny, so the streak starts practically at the eye, which is moved to (0.2, 0.2)
    // before the rain is drawn.
    rainDef.randomDrift = 0.0001f;
    rainDef.startSize = 0.6f;
    rainDef.bounciness = 0.6f;
    scene::RainEffect rain(rainDef, context);
    rain.setAmount(1);

    // Smoke: one puff 0.3 across each way around (-0.5, 0.5), top left.
    assets::EffectDef smokeDef = definition("SMOKE", "green");
    smokeDef.startSize = 0.3f;
    // With growth, drift, heat and wind at zero the puff stays where it is born, and without a
    // fade-in it is opaque from its first frame. Otherwise the sample at its centre could miss it
    // or find it too dim.
    smokeDef.growthRate = 0;
    smokeDef.randomDrift = 0;
    smokeDef.initialTemp = 0;
    smokeDef.windResistance = 0;
    smokeDef.fadeInTime = 0;
    smokeDef.colourStart[3] = 255;
    scene::SmokeEffect smoke(smokeDef, context);
    smoke.position = {-0.5f, 0.5f, 0.8f};
    smoke.setAmount(1);

    // Sparks: one streak flying left from (-0.2, -0.5), bottom left.
    assets::EffectDef sparksDef = definition("SPARKS", "yellow");
    sparksDef.emitDirection[0] = sparksDef.emitDirection[1] = sparksDef.emitDirection[2] = 0;
    sparksDef.emitSpeed = 0.5f;
    sparksDef.growthRate = 1;
    sparksDef.startSize = 0.1f;
    sparksDef.ageRange = 1;
    sparksDef.colourStart[3] = 255;
    scene::SparksEffect sparks(sparksDef, context);
    sparks.position = {-0.2f, -0.5f, 0.5f};
    // The streak trails against this velocity: moving towards +x puts the quad to the left of the
    // origin.
    sparks.velocity = {1, 0, 0};
    sparks.setAmount(1);

    // Screen drops: a handful of drops wherever they are born.
    assets::EffectDef dropsDef = definition("SMEAR", "");
    dropsDef.numPoints = 4;
    dropsDef.startSize = 3;
    dropsDef.growthRate = 0;
    dropsDef.randomDrift = 0;
    dropsDef.gravity = 0;
    scene::ScreenDrops drops(dropsDef, context);
    // An age beyond 1 makes a drop due for rebirth, so the coming draw places it within the screen
    // size given in the frame.
    for (auto& drop : drops.drops)
        drop.age = 2;

    const unsigned target = device->createRenderTexture(kSide, kSide);
    const gfx::FrameParams params = testing_support::orthoFrame(target);
    // Only the rain follows this eye; it is put back to the origin before the other effects are
    // drawn, so their positions stay as set above.
    frame.eye = {0.2f, 0.2f, 0.5f};
    ASSERT_TRUE(device->beginFrame(params));
    rain.draw(*device, frame);
    frame.eye = {};
    smoke.draw(*device, frame);
    sparks.draw(*device, frame);
    drops.draw(*device, frame);
    device->endFrame();
    const gfx::Capture capture = device->readTexture(target);
    ASSERT_EQ(capture.pixels.size(), std::size_t{kSide} * kSide * 4);

    // The streak covers 0.2 to 0.8 both ways, so (0.5, 0.5) is its middle.
    const Rgba rainPixel = pixelAt(capture, 0.5f, 0.5f);
    EXPECT_NEAR(rainPixel[0], 56, 3);  // alpha 56 over black
    EXPECT_EQ(rainPixel[1], 0);
    const Rgba smokePixel = pixelAt(capture, -0.5f, 0.5f);
    EXPECT_GT(smokePixel[1], 200);
    EXPECT_EQ(smokePixel[0], 0);
    const auto& spark = sparks.sparks[0];
    // The length depends on the spark's own first value, so it is read back from the effect.
    // Sampling at half of this reach lies a quarter of the way along the streak, inside it for
    // whatever value the spark got.
    const float reach = 0.5f * (spark[0] + 1) * sparksDef.emitSpeed;  // half the streak's length
    const Rgba sparkPixel = pixelAt(capture, -0.2f - reach / 2, -0.5f);
    // Yellow needs both red and green; the smoke's green or the rain's red alone would fail one of
    // the two checks.
    EXPECT_GT(sparkPixel[0], 200);
    EXPECT_GT(sparkPixel[1], 200);
    for (const auto& drop : drops.drops) {
        // Clamping serves as a test of bounds here: a drop whose position changes has its centre
        // off the screen and is skipped, since there is no texel to read for it.
        const float x = std::clamp(drop.position[0], 0.0f, kSide - 1.0f);
        const float y = std::clamp(drop.position[1], 0.0f, kSide - 1.0f);
        if (x != drop.position[0] || y != drop.position[1])
            continue;
        EXPECT_GT(pixelAtScreen(capture, x, y)[2], 60) << x << "," << y;
    }
    // The bottom right corner, texel (60, 60), must still hold the opaque black background.
    EXPECT_EQ(pixelAt(capture, 0.9f, -0.9f), (Rgba{0, 0, 0, 255}));

    // The texture is a bare handle with no owner, so it is released by hand while the device is
    // still alive.
    device->destroyTexture(target);
}

}  // namespace
