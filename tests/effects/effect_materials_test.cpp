/*
 * Checks how EffectMaterials turns named game materials into draw call templates, and how it
 * loads, shares and releases their textures. SetUp writes a game folder with materials that each
 * exercise one rule; the tests then ask for them by name and look at the template, the device's
 * textures and the log. Templates and textures are cached, including failed texture lookups, and
 * destroying the object returns its textures to the device.
 */
#include "effects/effect_materials.h"

#include "core/byte_reader.h"
#include "tests/support/effect_game.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/log_capture.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testing_support::EffectGame;

assets::PmdMaterial material(const std::string& program, std::map<std::string, std::string> properties) {
    assets::PmdMaterial m;
    m.program = program;
    m.properties = std::move(properties);
    return m;
}

class EffectMaterialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EffectGame game;
        // The texture Effects\Puff.TGA has to find the plain puff, so folder, extension and case
        // are dropped. The value yes in mild does not count as additive, while TRUE in glow does.
        game.materials = {
            {"smoke", material("Vert-Col Alpha Blend", {{"Texture", "Effects\\Puff.TGA"}})},
            {"glow", material("Vert-Col Alpha Blend", {{"Texture", "puff"}, {"Additive", "TRUE"}})},
            {"mild", material("Vert-Col Alpha Blend", {{"Additive", "yes"}})},
            {"leaf", material("Vert-Col Alpha Test", {{"Texture", "puff"}, {"Alpha Texture", "leaf"}})},
            {"odd", material("Standard Opaque", {})},
            {"lost", material("Vert-Col Alpha Blend", {{"Texture", "nowhere"}})},
            {"broken", material("Vert-Col Alpha Blend", {{"Texture", "broken"}})},
        };
        auto puff = testing_support::makeDdtTexture(assets::DdtFormat::dxt1, 8, 8, 1);
        puff.addressU = 3;
        game.textures = {{"puff", puff},
                         {"leaf", testing_support::makeDdtTexture(assets::DdtFormat::dxt5, 4, 4, 1)}};
        // Three bytes are too few for a texture, so this file is found but fails to parse, unlike
        // one that is missing.
        game.rawTextures = {{"textures\\broken.ddt", {1, 2, 3}}};
        folder = testing_support::writeEffectGame(dir, game).string();
    }

    testing_support::TempDir dir;
    std::string folder;
    testing_support::RecordingDevice device;
};

TEST_F(EffectMaterialsTest, MaterialsBecomeTemplatesByProgramAndTexture) {
    testing_support::LogCapture log;
    scene::EffectMaterials materials(device, folder);
    const gfx::DrawCall& smoke = materials.get("Smoke");
    // Equal addresses show that names differing in case share one cached template.
    EXPECT_EQ(&smoke, &materials.get("SMOKE"));
    EXPECT_NE(smoke.albedo, 0u);
    EXPECT_EQ(smoke.blend, gfx::Blend);
    EXPECT_EQ(smoke.shading, gfx::VertexColour);
    EXPECT_EQ(smoke.tint, (std::array<float, 4>{2, 2, 2, 1}));
    EXPECT_EQ(smoke.albedoSampler.addressU, gfx::Clamp);  // the texture's own sampler
    EXPECT_EQ(device.textures.size(), 1u);

    EXPECT_EQ(materials.get("glow").blend, gfx::AlphaAdd);
    EXPECT_EQ(materials.get("glow").albedo, smoke.albedo);  // one upload per texture
    EXPECT_EQ(materials.get("mild").blend, gfx::Blend);
    EXPECT_EQ(materials.get("leaf").blend, gfx::AlphaTest);
    EXPECT_EQ(device.textures.at(materials.get("leaf").albedo).format, gfx::BC3);  // "Alpha Texture" first

    EXPECT_EQ(materials.get("odd").blend, gfx::Blend);
    // Asked for a second time so that the count below proves the fallback is logged once and not
    // on every request.
    materials.get("odd");
    EXPECT_EQ(log.count("effect material odd: program Standard Opaque drawn as Vert-Col Alpha Blend", 2), 1);

    // An unknown material still gives a usable template, with no texture, instead of an exception.
    EXPECT_EQ(materials.get("absent").albedo, 0u);
    EXPECT_EQ(log.count("effect material not found: absent", 2), 1);
}

TEST_F(EffectMaterialsTest, MissingTexturesAreRememberedAndBadOnesThrow) {
    testing_support::LogCapture log;
    {
        // Lives in an inner block so that its destructor has run before the device's textures are
        // counted at the end.
        scene::EffectMaterials materials(device, folder);
        gfx::Sampler sampler;
        // Starts from a non-default value, so the comparison below proves that a missing texture
        // resets the sampler.
        sampler.addressV = gfx::Clamp;
        EXPECT_EQ(materials.texture("Nowhere.dds", sampler), 0u);
        EXPECT_EQ(sampler, gfx::Sampler{});
        EXPECT_EQ(materials.get("lost").albedo, 0u);
        // Two requests, one with an extension and one through a material, lead to the same missing
        // name and to a single message.
        EXPECT_EQ(log.count("effect texture not found: nowhere", 2), 1);

        EXPECT_NE(testing_support::parseErrorText([&] { materials.get("broken"); }), "no error");
        // A failed parse leaves the object working: other textures still load afterwards.
        EXPECT_NE(materials.texture("puff", sampler), 0u);
    }
    EXPECT_EQ(device.textures.size(), 0u);  // every uploaded texture given back
}

}  // namespace
