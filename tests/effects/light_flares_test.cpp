/*
 * Checks light flares from their text keys to the quads they draw. Parsed descriptions are added
 * as flares, which are grouped into batches by texture, and three separate passes draw the glow,
 * its reflection on the ground and its mirrored streak. The device only records, so the tests read
 * alpha, positions and counts from the last mesh drawn.
 */
#include "effects/light_flares.h"

#include "effects/effect_materials.h"
#include "tests/support/effect_game.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// The second argument tells a wet race from a dry one. With false the DRY key wins (80), with true
// the plain one (150). Key names match in any case, and a key that is absent, such as the streak's
// height, keeps its default of 200.
TEST(LightFlareKeys, DryRacesPreferTheDryVariants) {
    const std::map<std::string, std::string> keys = {
        {"lightflare", "Lamp"}, {"LIGHTFLARE_YREFLECT_SIZE_X", "150"}, {"LIGHTFLARE_DRYYREFLECT_SIZE_X", "80"},
        {"LightFlare_Size", "40"}, {"LIGHTFLARE_OFFSET", "near"}};
    const auto dry = assets::parseLightFlare(keys, false);
    ASSERT_TRUE(dry);
    EXPECT_EQ(dry->texture, "Lamp");
    EXPECT_EQ(dry->streakWidth, 80);
    EXPECT_EQ(dry->size, 40);
    EXPECT_EQ(dry->offset, 0);  // not a number
    EXPECT_EQ(dry->streakHeight, 200);
    EXPECT_EQ(assets::parseLightFlare(keys, true)->streakWidth, 150);

    const auto fromText =
        assets::parseLightFlare("LIGHTFLARE = glow\nLIGHTFLARE_YREFLECT_SIZE_X = 150\nLIGHTFLARE = glow2\n", false);
    ASSERT_TRUE(fromText);
    // When a key is repeated in the text, the last one wins. The streak's width shows the other
    // rule: a dry race falls back to the plain key if there is no dry variant.
    EXPECT_EQ(fromText->texture, "glow2");
    EXPECT_EQ(fromText->streakWidth, 150);
    // A flare exists only if it names a texture; a size alone, or an empty name, gives no
    // description.
    EXPECT_FALSE(assets::parseLightFlare("LIGHTFLARE_SIZE = 3\n", false));
    EXPECT_FALSE(assets::parseLightFlare("LIGHTFLARE =\n", false));
}

class LightFlaresTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::EffectGame game;
        for (const char* name : {"glow", "pool", "streak"})
            game.textures.emplace_back(name, testing_support::solidTexture(4, 4, {255, 255, 255, 255}));
        materials = std::make_unique<scene::EffectMaterials>(device, testing_support::writeEffectGame(dir, game).string());
        flares = std::make_unique<scene::LightFlares>(device, *materials);
        device.beginFrame({});
    }

    // A flare at p shining down, with equal fall-off angles: no angle fade.
    std::uint64_t addAt(const core::Vec3& p, const std::string& texture = "glow") {
        // The reflection and streak textures are set for each flare, so one call to addAt() feeds
        // all three passes.
        assets::LightFlareDesc desc;
        desc.texture = texture;
        desc.falloffMin = desc.falloffMax = 5;
        desc.reflectionTexture = "pool";
        desc.streakTexture = "streak";
        return flares->add(desc, core::Mat4::translated(p));
    }

    // Needs at least one recorded draw, since back() on an empty list is undefined. The reference
    // shows whatever the mesh holds now, so fetch it again after a further draw.
    const std::vector<gfx::Vertex>& lastVertices() { return device.meshes.at(device.draws.back().mesh).vertices; }

    testing_support::TempDir dir;
    testing_support::RecordingDevice device;
    // The flares are built on the materials and both on the device, so this order lets them be
    // destroyed before what they refer to.
    std::unique_ptr<scene::EffectMaterials> materials;
    std::unique_ptr<scene::LightFlares> flares;
};

TEST_F(LightFlaresTest, FlaresFadeOutBetweenTwentyAndThirtyThousandUnits) {
    const core::Vec3 right{1, 0, 0}, up{0, 1, 0};
    // Alpha falls linearly over the last 10000 units: at 29800 it is (30000 - 29800) / 10000 x 255
    // = 5.1, stored as 5.
    for (const auto& [distance, alpha] : {std::pair{20000.0f, 255}, {29800.0f, 5}}) {
        // Removing the previous flare keeps each round to a single quad, which the count of four
        // vertices depends on.
        flares->flares.clear();
        addAt({0, 0, distance});
        flares->draw({}, right, up, 0.5f);
        ASSERT_EQ(lastVertices().size(), 4u);
        EXPECT_EQ(lastVertices()[0].colour[3], alpha) << distance;
        EXPECT_EQ(lastVertices()[0].uv2, (std::array<float, 2>{1, 0}));
        EXPECT_TRUE(device.draws.back().occlusionTest);
        EXPECT_EQ(device.draws.back().blend, gfx::AlphaAdd);
    }
    const std::size_t draws = device.draws.size();
    flares->flares.clear();
    // Here the fade leaves 0.0025 x 255 = 0.64, less than one step of alpha, and the flare costs
    // no draw call.
    addAt({0, 0, 29975});
    flares->draw({}, right, up, 0.5f);
    EXPECT_EQ(device.draws.size(), draws);
}

TEST_F(LightFlaresTest, TextureNamesInAnyCaseShareOneBatchAndOneDrawAPass) {
    addAt({0, 0, 100}, "Glow");
    addAt({0, 0, 200}, "GLOW");
    EXPECT_EQ(flares->batches.size(), 3u);  // glow, pool, streak
    flares->draw({}, {1, 0, 0}, {0, 1, 0}, 0.5f);
    flares->drawReflections({0, 500, 1000});
    flares->drawStreaks({0, 0, -1000}, {1, 0, 0}, {0, 1, 0}, {});
    // One call for each pass although two flares were added: each mesh holds both quads, 8
    // vertices. The streak pass gets no ground lookup and still draws.
    ASSERT_EQ(device.draws.size(), 3u);
    for (const gfx::DrawCall& call : device.draws)
        EXPECT_EQ(device.meshes.at(call.mesh).vertices.size(), 8u);
    EXPECT_FALSE(device.draws[1].occlusionTest);
}

TEST_F(LightFlaresTest, StreaksHangMirroredUnderTheGround) {
    addAt({0, 300, 0});
    int looks = 0;
    const auto ground = [&looks](float, float, float, float& height) {
        ++looks;
        height = 0;
        return true;
    };
    flares->drawStreaks({0, 0, -1000}, {1, 0, 0}, {0, 1, 0}, ground);
    flares->drawStreaks({0, 0, -1000}, {1, 0, 0}, {0, 1, 0}, ground);
    EXPECT_EQ(looks, 1);  // the height is kept while the flare stays put
    const auto& v = lastVertices();
    // The streak is centred as far below the ground as the flare is above it: 2 x 0 - 300 = -300.
    // With the default height of 200 it runs from -400 to -200.
    EXPECT_FLOAT_EQ((v[0].position[1] + v[2].position[1]) / 2, -300);
    EXPECT_FLOAT_EQ(v[2].position[1] - v[0].position[1], 200);
}

TEST_F(LightFlaresTest, ReflectionsFaceTheEyeAndCollapseStraightAbove) {
    // The reflection lies flat and its width runs across the line to the eye: with the eye along
    // z, the corners spread 10 to each side in x.
    const auto corners = scene::flareReflectionCorners({0, 0, 0}, {0, 0, 100}, 10);
    EXPECT_EQ(corners[0], (core::Vec3{-10, 0, 0}));
    EXPECT_EQ(corners[3], (core::Vec3{10, 0, 0}));
    // Straight above there is no horizontal direction to turn towards, so the width becomes zero
    // and the corners meet in pairs. The quad then covers no area.
    const auto above = scene::flareReflectionCorners({0, 0, 0}, {0, 100, 0}, 10);
    EXPECT_EQ(above[0], above[3]);
    EXPECT_EQ(above[1], above[2]);
}

TEST_F(LightFlaresTest, ABatchStopsBeforeItsIndicesWouldWrap) {
    // 16400 flares would need 65600 vertices, more than 16-bit indices can address. The batch
    // stops at 16383 quads, which is 65532 vertices, and leaves out the rest.
    for (int i = 0; i < 16400; ++i)
        addAt({0, 0, 100});
    flares->draw({}, {1, 0, 0}, {0, 1, 0}, 0.5f);
    EXPECT_EQ(lastVertices().size(), 65532u);
}

}  // namespace
