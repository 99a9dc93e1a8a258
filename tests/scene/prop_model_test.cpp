#include "scene/prop_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/byte_reader.h"
#include "tests/support/boh_node.h"
#include "tests/support/log_capture.h"
#include "tests/support/pmd_material.h"
#include "tests/support/recording_device.h"
#include "tests/support/small_prop.h"
#include "tests/support/temp_dir.h"

namespace {

using scene::PropModel;
using testing_support::LogCapture;
using testing_support::RecordingDevice;
using testing_support::SmallProp;

// The small prop's archive mounted on a store of its own game folder.
struct PropGame {
    explicit PropGame(const SmallProp& prop = testing_support::makeSmallProp()) : prop(prop), files(dir.path().string()) {
        testing_support::writeSmallProp(dir, prop);
        files.mount("props.dat");
    }
    std::unique_ptr<PropModel> load(gfx::Device& device) { return std::make_unique<PropModel>(device, files, prop.name); }
    testing_support::TempDir dir;
    SmallProp prop;
    core::GameFiles files;
};

std::vector<unsigned char> pmdOf(const std::string& program, const std::map<std::string, std::string>& properties) {
    assets::PmdMaterial material;
    material.program = program;
    material.properties = properties;
    return testing_support::writePmd(material);
}

// The part drawn with a group's material, by the order the small prop makes them: post, board,
// leaves (two groups, the second without a material file), then one per program.
constexpr std::size_t kPost = 0, kBoard = 1, kLeaves = 2, kNoMaterial = 3, kFirstProgram = 4;

TEST(PropModel, LoadsNodesPartsTexturesAndBounds) {
    PropGame game;
    RecordingDevice device;
    LogCapture log;
    auto model = game.load(device);
    std::vector<std::string> names;
    for (const auto& node : model->nodes) names.push_back(node.name);
    EXPECT_EQ(names, (std::vector<std::string>{"signpost", "post", "board", "board_light", "leaves", "ghost", "details",
                                               "panels"}));
    EXPECT_EQ(model->nodes[3].transform.translation(), (core::Vec3{1, 3, 0}));
    ASSERT_EQ(model->parts.size(), kFirstProgram + game.prop.programs.size());
    EXPECT_EQ(model->parts[kBoard].node, 2u);
    EXPECT_EQ(model->parts[kBoard].draw.model.translation(), (core::Vec3{1, 0, 0}));
    EXPECT_EQ(model->parts[kBoard].draw.indexCount, 6u);

    // "Alpha Texture" wins over "Texture"; both were loaded, the green under its base name.
    EXPECT_EQ(model->parts[kBoard].draw.albedo, model->textures.at("green"));
    EXPECT_NE(model->textures.at("white"), 0u);
    EXPECT_EQ(model->parts[kPost].draw.albedo, model->textures.at("red"));
    EXPECT_EQ(model->parts[kPost].draw.shading, gfx::Unlit);
    // The leaves' second group has no material: opaque, standard, white, untextured.
    const gfx::DrawCall& plain = model->parts[kNoMaterial].draw;
    EXPECT_EQ(plain.blend, gfx::Opaque);
    EXPECT_EQ(plain.shading, gfx::Standard);
    EXPECT_EQ(plain.tint, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(plain.albedo, 0u);
    // What the game's files lack is an error, so that the log file names it; an unknown
    // program still draws.
    for (const char* line : {"model Signpost: no material no_such_material", "model Signpost: no mesh absent_mesh"})
        EXPECT_TRUE(log.has(line, 3)) << line;
    EXPECT_TRUE(log.has("model Signpost: material program_17 (Mystery Shader) drawn as Standard Opaque", 2));

    // The box over every vertex: x -1..1, y 0..2, z 0..50 (the panels stand 50 back).
    EXPECT_EQ(model->boundsMin, (core::Vec3{-1, 0, 0}));
    EXPECT_EQ(model->boundsMax, (core::Vec3{1, 2, 50}));

    // Everything made goes back.
    const std::size_t meshes = device.meshes.size(), textures = device.textures.size();
    EXPECT_EQ(meshes, model->parts.size());
    EXPECT_EQ(textures, 3u);
    model.reset();
    EXPECT_TRUE(device.meshes.empty());
    EXPECT_TRUE(device.textures.empty());
}

TEST(PropModel, ProgramsSetBlendShadingAndSides) {
    SmallProp prop = testing_support::makeSmallProp();
    // Numbers for the programs that read them.
    prop.entries["mats\\program_11.pmd"] = pmdOf("Building", {{"Front Fresnel", "0.5"}, {"Side Fresnel", "2"},
                                                              {"Opacity", "0.25 thick"}, {"Fade Start", "100"},
                                                              {"Fade End", "200"}});
    prop.entries["mats\\program_12.pmd"] = pmdOf("Shiny Opaque", {{"Front Fresnel", "x"}, {"Side Fresnel", "3"}});
    prop.entries["mats\\program_13.pmd"] = pmdOf("AmbientLit", {{"Ambient 4x Mult", "64 128 32"}});
    prop.entries["mats\\program_16.pmd"] = pmdOf("Anim Alpha-Add", {{"X-Cells", "4.7"}, {"Y-Cells", "-2"}});
    prop.entries["mats\\program_0.pmd"] = pmdOf("Standard Opaque", {{"Double Sided", "TRUE"}, {"Disable Fog", "true"},
                                                                    {"Colour", "255 0 51"}});
    PropGame game(prop);
    RecordingDevice device;
    LogCapture log;
    auto model = game.load(device);
    struct Expected {
        gfx::BlendMode blend;
        gfx::Shading shading;
        bool twoSided;
    };
    const Expected expected[] = {
        {gfx::Opaque, gfx::Standard, true},  // made two-sided by its "Double Sided"
        {gfx::Opaque, gfx::Standard, false},  {gfx::Opaque, gfx::Standard, false},
        {gfx::Opaque, gfx::Standard, false},  {gfx::Opaque, gfx::Unlit, false},
        {gfx::Blend, gfx::Unlit, false},      {gfx::AlphaTest, gfx::Standard, false},
        {gfx::Blend, gfx::Standard, false},   {gfx::AlphaTest, gfx::Standard, true},
        {gfx::AlphaTest, gfx::Unlit, true},   {gfx::Blend, gfx::Standard, false},
        {gfx::Blend, gfx::Standard, false},   {gfx::Opaque, gfx::Standard, false},
        {gfx::AlphaTest, gfx::Standard, true}, {gfx::AlphaTest, gfx::Tree, true},
        {gfx::AlphaTest, gfx::Tree, true},    {gfx::Add, gfx::Unlit, true},
        {gfx::Opaque, gfx::Standard, false},
    };
    ASSERT_EQ(std::size(expected), game.prop.programs.size());
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const gfx::DrawCall& call = model->parts[kFirstProgram + i].draw;
        EXPECT_EQ(call.blend, expected[i].blend) << game.prop.programs[i];
        EXPECT_EQ(call.shading, expected[i].shading) << game.prop.programs[i];
        EXPECT_EQ(call.twoSided, expected[i].twoSided) << game.prop.programs[i];
        EXPECT_EQ(model->parts[kFirstProgram + i].wind.has_value(), i == 14 || i == 15) << game.prop.programs[i];
        EXPECT_EQ(call.fogged, i != 0 && i != 16) << game.prop.programs[i];
    }
    const auto part = [&](std::size_t program) -> const gfx::DrawCall& { return model->parts[kFirstProgram + program].draw; };
    EXPECT_FLOAT_EQ(part(0).tint[2], 0.2f);
    EXPECT_EQ(part(11).light.lightModel, 7);
    EXPECT_EQ(part(11).light.lightParams, (std::array<float, 4>{0.5f, 2, 0.25f, 0}));
    EXPECT_FLOAT_EQ(part(11).light.fadeStart, 80);
    EXPECT_FLOAT_EQ(part(11).light.fadeEnd, 160);
    EXPECT_EQ(part(12).light.lightModel, 5);
    EXPECT_EQ(part(12).light.lightParams, (std::array<float, 4>{0, 3, 0, 0}));
    EXPECT_EQ(part(13).light.lightModel, 3);
    EXPECT_FLOAT_EQ(part(13).light.lightParams[0], 1);
    EXPECT_FLOAT_EQ(part(13).light.lightParams[1], 2);
    EXPECT_FLOAT_EQ(part(13).light.lightParams[2], 0.5f);
    EXPECT_TRUE(part(15).tree.spriteTree);
    EXPECT_FALSE(part(14).tree.spriteTree);
    EXPECT_FLOAT_EQ(part(16).uvTransform[0], 0.25f);
    EXPECT_FLOAT_EQ(part(16).uvTransform[1], 1);
}

TEST(PropModel, FilesAreFoundInTheirPlacesOrReported) {
    // The model at the archive's root is read before the one under "models\".
    SmallProp prop = testing_support::makeSmallProp();
    prop.entries["signpost.boh"] = testing_support::writeBoh(testing_support::makeBohMeshNode("Root_Copy", "none"));
    {
        PropGame game(prop);
        RecordingDevice device;
        auto model = game.load(device);
        ASSERT_EQ(model->nodes.size(), 1u);
        EXPECT_EQ(model->nodes[0].name, "root_copy");
        EXPECT_TRUE(model->parts.empty());
        EXPECT_EQ(model->boundsMin, (core::Vec3{1e30f, 1e30f, 1e30f}));
        EXPECT_EQ(model->boundsMax, (core::Vec3{-1e30f, -1e30f, -1e30f}));
    }
    // A missing texture is reported once and drawn untextured.
    prop = testing_support::makeSmallProp();
    prop.entries.erase("textures\\green.ddt");
    prop.entries["mats\\leaves.pmd"] = pmdOf("Tree-Standard", {{"Texture", "Green.tga"}});
    {
        PropGame game(prop);
        RecordingDevice device;
        LogCapture log;
        auto model = game.load(device);
        EXPECT_EQ(log.count("model Signpost: no texture green", 3), 1);
        EXPECT_EQ(model->textures.at("green"), 0u);
        EXPECT_EQ(model->parts[kLeaves].draw.albedo, 0u);
    }
    // No model at all, and a damaged mesh: nothing is made and nothing kept.
    prop = testing_support::makeSmallProp();
    prop.entries.erase("models\\signpost.boh");
    {
        PropGame game(prop);
        RecordingDevice device;
        try {
            game.load(device);
            ADD_FAILURE() << "loaded without a model file";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "no model Signpost.boh");
        }
    }
    prop = testing_support::makeSmallProp();
    prop.entries["sign_leaves.d8m"].resize(20);
    {
        PropGame game(prop);
        RecordingDevice device;
        EXPECT_THROW(game.load(device), core::ParseError);
        EXPECT_TRUE(device.meshes.empty());
        EXPECT_TRUE(device.textures.empty());
    }
}

TEST(PropModel, NamedNodesHideSpinAndGiveTransforms) {
    PropGame game;
    RecordingDevice device;
    auto model = game.load(device);
    EXPECT_EQ(model->nodeTransform("LIGHT")->translation(), (core::Vec3{1, 3, 0}));
    EXPECT_EQ(model->nodeTransform("")->translation(), (core::Vec3{0, 0, 0}));  // the first node
    EXPECT_FALSE(model->nodeTransform("wheel").has_value());

    const auto drawn = [&](const float* tint = nullptr, bool overlay = false) {
        device.draws.clear();
        device.beginFrame({});
        core::Mat4 world;
        world.at(1, 3) = 10;
        model->draw(device, world, tint, true, overlay);
        device.endFrame();
        return device.draws;
    };
    // Opaque and alpha-tested parts first, in order, then the blended ones.
    auto calls = drawn();
    ASSERT_EQ(calls.size(), model->parts.size());
    bool blendedSeen = false;
    for (const auto& call : calls) {
        const bool blended = call.blend == gfx::Blend || call.blend == gfx::AlphaAdd || call.blend == gfx::Add;
        EXPECT_TRUE(blended || !blendedSeen);
        blendedSeen = blendedSeen || blended;
        EXPECT_TRUE(call.mirrored);
    }
    EXPECT_EQ(calls[kBoard].model.translation(), (core::Vec3{1, 10, 0}));
    // The tree's weights come from where it is drawn.
    const auto weights = scene::treeWeights({0, 10, 0});
    EXPECT_EQ(calls[kLeaves].tree.swayWeights, weights);

    // Hiding the board hides its own parts, not the light under it; the empty text hides all.
    model->setHidden("BOARD", true);
    EXPECT_TRUE(model->nodes[3].hidden);
    EXPECT_EQ(drawn().size(), model->parts.size() - 1);
    model->setHidden("board", false);
    model->setHidden("", true);
    EXPECT_TRUE(drawn().empty());
    model->setHidden("", false);

    // A quarter turn lays the board's local y along its local z.
    model->setSpin("board", 0.0f);
    EXPECT_EQ(drawn()[kBoard].model.at(1, 1), 1);
    model->setSpin("board", 1.5707964f);
    const core::Mat4 turned = drawn()[kBoard].model;
    EXPECT_NEAR(turned.at(2, 1), 1, 1e-6);
    EXPECT_NEAR(turned.at(1, 2), -1, 1e-6);
    EXPECT_EQ(turned.translation(), (core::Vec3{1, 10, 0}));
    model->setSpin("", 0);

    // The overlay draws every part in list order, additive and unlit; a tint multiplies.
    const float tint[4] = {0.5f, 1, 0.25f, 0.5f};
    calls = drawn(tint, true);
    ASSERT_EQ(calls.size(), model->parts.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].mesh, model->parts[i].draw.mesh);
        EXPECT_EQ(calls[i].blend, gfx::AlphaAdd);
        EXPECT_EQ(calls[i].shading, gfx::Unlit);
    }
    EXPECT_EQ(calls[kPost].tint, (std::array<float, 4>{0.5f, 1, 0.25f, 0.5f}));
}

}  // namespace
