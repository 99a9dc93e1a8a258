// The car model on the recording device: loading with its parts, wheels, lights and flares;
// materials, textures and paints; meshes and their keys; hand-over to a rebuilt model; read-ahead;
// posing and drawing; dents and repairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "core/byte_reader.h"
#include "core/jobs.h"
#include "scene/car_model.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/small_car.h"
#include "tests/support/temp_dir.h"

namespace {

using scene::CarModel;
using testing_support::RecordingDevice;
using testing_support::SmallCar;
using testing_support::TempDir;

class CarModelTest : public ::testing::Test {
protected:
    void write(const SmallCar& car) { testing_support::writeSmallCar(folder, car); }
    std::unique_ptr<CarModel> build(const assets::CarLook* look = nullptr, const assets::Paint* paint = nullptr,
                                    CarModel* earlier = nullptr, bool ui = false) {
        return std::make_unique<CarModel>(device, folder.path().string(), "VEXA", paint, look, ui, nullptr, earlier);
    }
    // The draw calls made from the named material, in drawing order.
    std::vector<const gfx::DrawCall*> drawsOf(const CarModel& model, const std::string& materialKey) {
        const CarModel::Material& m = model.materials.at(materialKey);
        std::vector<const gfx::DrawCall*> out;
        for (const auto& call : model.drawCalls)
            if (call.tint == m.colour && call.shading == m.shading && call.albedo == m.texture)
                out.push_back(&call);
        return out;
    }
    bool hasKey(const CarModel& model, const std::string& key) { return model.madeMeshes.count(key) > 0; }

    TempDir folder;
    RecordingDevice device;
};

void expectVecNear(const core::Vec3& actual, const core::Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

core::Vec3 positionOf(const gfx::Vertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

TEST_F(CarModelTest, StockCarHasItsPartsWheelsLightsFlaresAndBlendedDrawsLast) {
    write(testing_support::makeSmallCar());
    testing_support::LogCapture log;
    auto car = build();

    EXPECT_EQ(car->car, "vexa");
    ASSERT_NE(car->carDef, nullptr);
    // Body (5 drawn groups), stickers 4, lamps 3, FBUMP, RBUMP, BONNET, two skirts, two exhausts,
    // four wheels; the silhouette and far detail level are not drawn.
    EXPECT_EQ(car->drawCalls.size(), 5u + 4 + 3 + 5 + 2 + 4);
    EXPECT_EQ(car->silhouettes.size(), 1u);
    EXPECT_EQ(car->silhouettes[0].shading, gfx::Unlit);
    EXPECT_TRUE(car->silhouettes[0].twoSided);
    EXPECT_FALSE(car->silhouettes[0].fogged);

    // Glass and the four stickers are blended: they come last, in the order they were made.
    const std::size_t n = car->drawCalls.size();
    for (std::size_t i = 0; i < n; ++i) {
        const bool blended = car->drawCalls[i].blend == gfx::Blend || car->drawCalls[i].blend == gfx::AlphaAdd;
        EXPECT_EQ(blended, i >= n - 5) << i;
        EXPECT_TRUE(car->drawCalls[i].fogged && car->drawCalls[i].altLights);
    }
    for (std::size_t i = n - 5; i + 1 < n; ++i)
        EXPECT_LT(car->drawCalls[i].mesh, car->drawCalls[i + 1].mesh);

    // The box holds the drawn meshes and leaves out the silhouette (+-100) and the far level (y 100).
    EXPECT_LT(car->modelMin.x, -9.0f);
    EXPECT_GT(car->modelMin.x, -11.0f);
    EXPECT_LT(car->modelMax.y, 10.0f);
    EXPECT_GT(car->modelMax.z, 45.0f);
    EXPECT_LT(car->modelMax.z, 47.0f);

    // Lights start hidden; one draw per group.
    for (std::size_t group = 0; group < 3; ++group) {
        ASSERT_EQ(car->lightDraws[group].size(), 1u) << group;
        EXPECT_TRUE(car->hidden[car->lightDraws[group][0]]);
    }
    EXPECT_EQ(std::count(car->hidden.begin(), car->hidden.end(), true), 3);

    ASSERT_EQ(car->flareNodes.size(), 2u);
    EXPECT_EQ(car->flareNodes[0].kind, 2u);
    EXPECT_EQ(car->flareNodes[1].kind, 0u);
    EXPECT_EQ(car->flareNodes[0].properties.at("LIGHTFLARE"), "Car_Flare01");
    // "car_flare01" flares are tilted by 5 degrees about their x axis; the others keep the node's.
    const float a = 5.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(car->flareNodes[0].transform.at(1, 2), -std::sin(a), 1e-6f);
    EXPECT_NEAR(car->flareNodes[0].transform.at(2, 1), std::sin(a), 1e-6f);
    expectVecNear(car->flareNodes[0].transform.translation(), {18, 2, 41});
    EXPECT_EQ(car->flareNodes[1].transform.at(1, 2), 0.0f);
    EXPECT_TRUE(log.has("vexa: light node vexa_foglamp is not a head- or brake light; skipped", 2));

    ASSERT_TRUE(car->exhaustS && car->exhaustO);
    expectVecNear(car->exhaustO->translation(), {5, 1, -6});

    // Keys: path#group, "m" mirrored, "z" for an alpha-cleared group, "c" for a silhouette.
    EXPECT_TRUE(hasKey(*car, "mesh\\vexa_body.d8m#0"));
    EXPECT_TRUE(hasKey(*car, "mesh\\vexa_body.d8m#1z"));
    EXPECT_TRUE(hasKey(*car, "mesh\\vexa_body.d8m#5c"));
    EXPECT_FALSE(hasKey(*car, "mesh\\vexa_body.d8m#6"));
    EXPECT_TRUE(hasKey(*car, "exhaust_std.d8m#0"));
    EXPECT_TRUE(hasKey(*car, "exhaust_std.d8m#0m"));
    EXPECT_EQ(car->madeMeshes.size(), car->meshes.size());

    EXPECT_EQ(log.count("mesh not found: Vexa_Ghost", 2), 1);
    EXPECT_EQ(log.count("mesh not found"), 1);  // fitted parts are looked for silently
    EXPECT_TRUE(log.has("mesh\\vexa_broken.d8m", 2));
    EXPECT_TRUE(log.has("car vexa: 23 draw calls, ", 0));
    EXPECT_TRUE(log.has(" 1/1/1 brake/reverse/lights-on draw calls", 0));
}

TEST_F(CarModelTest, WheelsComeFromTheirAttachmentPointsAndMeshSources) {
    SmallCar fixture = testing_support::makeSmallCar();
    // A "WHEEL_" name that is none of the four is the last wheel, not mirrored.
    for (auto& node : fixture.stockTree.children)
        if (node.name == "WHEEL_RR")
            node.name = "WHEEL_X";
    write(fixture);
    auto car = build();

    const core::Vec3 centres[4] = {{20, 3, 32}, {0, 3, 32}, {20, 3, 8}, {0, 3, 8}};
    const bool mirrored[4] = {false, true, false, false};
    for (std::size_t w = 0; w < 4; ++w) {
        const CarModel::Wheel& wheel = car->wheels[w];
        SCOPED_TRACE(w);
        EXPECT_EQ(wheel.centre, centres[w]);
        EXPECT_EQ(wheel.mirrored, mirrored[w]);
        EXPECT_EQ(wheel.end - wheel.first, 1u);
        ASSERT_EQ(wheel.drawCalls.size(), 1u);
        EXPECT_EQ(wheel.base.translation(), core::Vec3{});
        EXPECT_EQ(wheel.base.at(0, 0), mirrored[w] ? -1.0f : 1.0f);
    }
    // The standard wheels are a car mesh: "mesh\" is read before the bare name.
    EXPECT_TRUE(car->materials.count("wheel_std"));
    EXPECT_FALSE(car->materials.count("wheel_wrong"));

    // A look's wheels are a part mesh: the bare name is read first.
    assets::CarLook look;
    look.wheelName = "Rim_Sport";
    car.reset();
    car = build(&look);
    EXPECT_EQ(car->wheelMaterial, "rim_sport");
    EXPECT_TRUE(car->materials.count("rim_sport"));
    EXPECT_FALSE(car->materials.count("rim_wrong"));
}

TEST_F(CarModelTest, CarWithoutDefinitionGetsNoStockPartsButKeepsExhaustPoints) {
    SmallCar fixture = testing_support::makeSmallCar();
    fixture.carDefs = "[BeginCar] Other\r\n[EndCar]\r\n";
    write(fixture);
    testing_support::LogCapture log;
    auto car = build();
    EXPECT_EQ(car->carDef, nullptr);
    EXPECT_TRUE(log.has("cardefs.txt has no entry for vexa; no stock parts", 2));
    EXPECT_TRUE(car->exhaustS && car->exhaustO);
    EXPECT_EQ(car->drawCalls.size(), 5u + 4 + 3);
    for (const auto& wheel : car->wheels)
        EXPECT_TRUE(wheel.drawCalls.empty());
}

TEST_F(CarModelTest, LookFitsPartsDecalAndLowersTheChassis) {
    write(testing_support::makeSmallCar());
    assets::CarLook look;
    look.partChoices = {1, 0, -1, 1, -1, -1, -1, -1, 1};  // custom bumper, wing, decal
    look.rideHeight = 0.5f;
    look.decalColour = {0.1f, 0.2f, 0.3f};
    auto car = build(&look);

    EXPECT_TRUE(hasKey(*car, "mesh\\vexa_fbump_b.d8m#0"));
    EXPECT_FALSE(hasKey(*car, "mesh\\vexa_fbump.d8m#0"));
    EXPECT_TRUE(hasKey(*car, "mesh\\vexa_wing.d8m#0"));
    EXPECT_TRUE(hasKey(*car, "mesh\\vexa_decal_a.d8m#0"));
    EXPECT_EQ(car->decalMaterial, "decal_a");
    const CarModel::Material& decal = car->materials.at("decal_a");
    EXPECT_EQ(decal.depthBias, 0.4f);
    EXPECT_EQ(decal.colour, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1}));
    // Fitted parts take the body's paint in place of their primer.
    EXPECT_FALSE(car->materials.count("vexa_primer"));

    // The chassis sits at (0, -MAXDROPHEIGHT x lowering, 0): its body draw's matrix.
    const auto bodies = drawsOf(*car, "vexa_body");
    ASSERT_FALSE(bodies.empty());
    expectVecNear(bodies[0]->model.translation(), {0, -2.5f, 0});

    // Dentable meshes: the chassis' five drawn groups, both bumpers, the bonnet (-1 keeps the
    // standard) and the skirts as body; stickers and the decal as trim; the wing is not dentable.
    std::size_t body = 0, trim = 0;
    for (const auto& d : car->dentMeshes)
        (d.body ? body : trim) += 1;
    EXPECT_EQ(body, 5u + 2 + 1 + 2);
    EXPECT_EQ(trim, 4u + 1);
}

TEST_F(CarModelTest, BadInputThrowsAndGivesBackEveryMeshAndTexture) {
    struct Case {
        const char* what;
        std::function<void(SmallCar&)> spoil;
        bool ui;
        std::string message;  // empty: any parse error
    };
    const Case cases[] = {
        {"missing tree", [](SmallCar& c) { c.hasStockTree = false; }, false,
         "cars/vexa.dat has no models\\vexa_stock.boh"},
        {"missing tree, front-end archive", [](SmallCar& c) { c.hasStockTree = false; }, true,
         "cars/vexa.dat has no models\\vexa_stock.boh"},
        {"corrupt texture", [](SmallCar& c) { c.ownEntries["textures\\vexa_glass.ddt"] = {1, 2, 3}; }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir own;
        SmallCar fixture = testing_support::makeSmallCar();
        c.spoil(fixture);
        testing_support::writeSmallCar(own, fixture);
        RecordingDevice fresh;
        try {
            CarModel model(fresh, own.path().string(), "Vexa", nullptr, nullptr, c.ui, nullptr, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const core::ParseError& error) {
            EXPECT_TRUE(c.message.empty()) << error.what();
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_TRUE(fresh.meshes.empty());
        EXPECT_TRUE(fresh.textures.empty());
    }
}

TEST_F(CarModelTest, FailedRebuildLeavesTheEarlierModelWhole) {
    write(testing_support::makeSmallCar());
    auto first = build();
    const auto meshes = first->meshes;
    const auto textureCount = first->textures.size();
    // The rebuild reuses the body's meshes and textures, then meets a corrupt texture.
    SmallCar spoilt = testing_support::makeSmallCar();
    spoilt.ownEntries["textures\\decal_zento.ddt"] = {1, 2, 3};
    TempDir other;
    testing_support::writeSmallCar(other, spoilt);
    assets::CarLook look;
    look.stickers[0] = "Zento";
    EXPECT_THROW(CarModel(device, other.path().string(), "vexa", nullptr, &look, false, nullptr, first.get()),
                 core::ParseError);
    EXPECT_EQ(std::set(first->meshes.begin(), first->meshes.end()), std::set(meshes.begin(), meshes.end()));
    EXPECT_EQ(first->textures.size(), textureCount);
    ASSERT_NE(first->carDef, nullptr);
    for (unsigned mesh : meshes)
        EXPECT_TRUE(device.meshes.count(mesh));
    first.reset();
    EXPECT_TRUE(device.meshes.empty());
    EXPECT_TRUE(device.textures.empty());
}

TEST_F(CarModelTest, RebuildOfTheSameCarMakesOnlyWhatChanged) {
    write(testing_support::makeSmallCar());
    auto first = build();
    const std::size_t meshesBefore = device.meshes.size();
    const std::size_t texturesBefore = device.textures.size();

    // Another car's model gives nothing up.
    {
        SmallCar stranger = testing_support::makeSmallCar();
        stranger.name = "Kato";
        testing_support::writeSmallCar(folder, stranger);
        CarModel kato(device, folder.path().string(), "kato", nullptr, nullptr, false, nullptr, first.get());
        EXPECT_FALSE(first->meshes.empty());
        EXPECT_NE(first->carDef, nullptr);
        EXPECT_TRUE(kato.takenMeshes.empty());
    }
    ASSERT_EQ(device.meshes.size(), meshesBefore);

    // A new front bumper and stickers: one mesh and the two sticker textures are made, the rest
    // reused.
    assets::CarLook look;
    look.partChoices[0] = 1;
    look.stickers[0] = "Zento";
    auto second = build(&look, nullptr, first.get());
    EXPECT_EQ(device.meshes.size(), meshesBefore + 1);
    EXPECT_EQ(device.textures.size(), texturesBefore + 2);  // the sticker's and "alpha2"
    EXPECT_EQ(first->carDef, nullptr);
    EXPECT_NE(second->carDef, nullptr);
    // The earlier model's standard bumper is kept as stock; it holds no meshes or textures.
    EXPECT_EQ(second->takenMeshes.count("mesh\\vexa_fbump.d8m#0"), 1u);
    EXPECT_TRUE(first->meshes.empty());
    EXPECT_TRUE(first->textures.empty());
    const std::size_t destroyed = device.destroyedMeshes.size();
    first.reset();
    EXPECT_EQ(device.destroyedMeshes.size(), destroyed);

    // Back to the standard bumper: it comes from the stock, nothing new is made.
    auto third = build(nullptr, nullptr, second.get());
    EXPECT_EQ(device.meshes.size(), meshesBefore + 1);
    EXPECT_TRUE(third->takenMeshes.count("mesh\\vexa_fbump_b.d8m#0"));
    second.reset();
    third.reset();
    EXPECT_TRUE(device.meshes.empty());
    EXPECT_TRUE(device.textures.empty());
    const std::set<unsigned> unique(device.destroyedMeshes.begin(), device.destroyedMeshes.end());
    EXPECT_EQ(unique.size(), device.destroyedMeshes.size());
}

TEST_F(CarModelTest, ReadAheadOnTheWorkerBuildsTheSameModel) {
    write(testing_support::makeSmallCar());
    const std::string game = folder.path().string();
    CarModel::PreRead entries;
    std::thread::id ranOn;
    core::jobs().start([&] {
        ranOn = std::this_thread::get_id();
        entries = CarModel::readAhead(game, "Vexa", true);
    }).wait();
    EXPECT_NE(ranOn, std::this_thread::get_id());
    ASSERT_NE(entries, nullptr);

    RecordingDevice other;
    CarModel fromDisk(other, game, "vexa", nullptr, nullptr, true, nullptr, nullptr);
    CarModel fromEntries(device, game, "vexa", nullptr, nullptr, true, entries, nullptr);
    EXPECT_EQ(fromEntries.drawCalls, fromDisk.drawCalls);
    EXPECT_EQ(fromEntries.madeMeshes, fromDisk.madeMeshes);

    EXPECT_EQ(CarModel::readAhead(game, "nothing", false), nullptr);
}

TEST_F(CarModelTest, MaterialsTakeGlassPaintChromeAndFileValues) {
    write(testing_support::makeSmallCar());
    testing_support::LogCapture log;
    auto car = build();

    const CarModel::Material& body = car->materials.at("vexa_body");
    EXPECT_EQ(body.shading, gfx::CarPaint);
    EXPECT_EQ(body.blend, gfx::Opaque);
    // The recorded body colour is the file's, before the metallic darkening.
    EXPECT_EQ(car->bodyColour, (std::array<float, 3>{200 / 255.0f, 20 / 255.0f, 20 / 255.0f}));
    EXPECT_FLOAT_EQ(body.colour[0], 200 / 255.0f * 0.8f);
    EXPECT_EQ(body.metallic, (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(body.pearl, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(body.metallicShine, 12.0f);
    EXPECT_EQ(body.paintSide, 0.3f);
    // The car's own archive is searched before "textures.dat".
    ASSERT_NE(body.texture, 0u);
    EXPECT_EQ(device.textures.at(body.texture).width, 4u);
    EXPECT_NE(body.secondTexture, 0u);

    const CarModel::Material& glass = car->materials.at("vexa_glass");
    EXPECT_EQ(glass.shading, gfx::CarGlass);
    EXPECT_EQ(glass.blend, gfx::Blend);
    EXPECT_FLOAT_EQ(glass.colour[2], 80 / 255.0f);
    EXPECT_FLOAT_EQ(glass.baseOpacity, 0.3f);
    EXPECT_FLOAT_EQ(glass.glassFront, 0.05f);

    const CarModel::Material& chrome = car->materials.at("vexa_chrome");
    EXPECT_EQ(chrome.blend, gfx::Opaque);
    EXPECT_EQ(chrome.shading, gfx::Shiny);

    EXPECT_EQ(car->materials.at("vexa_grille").colour, (std::array<float, 4>{0.55f, 0.57f, 0.6f, 1}));
    EXPECT_TRUE(log.has("material without file (shown grey): vexa_grille", 1));
    EXPECT_FLOAT_EQ(car->materials.at("vexa_trim").colour[1], 200 / 255.0f);  // read from "mats\"

    // The glass's "Scratch" names no file: the empty name is looked for once.
    EXPECT_EQ(log.count("texture not found: ", 2), 1);

    // A paint or glass group without vertex colours starts with damage byte 0; one with colours
    // keeps them.
    const auto& glassMesh = device.meshes.at(car->madeMeshes.find("mesh\\vexa_body.d8m#1z")->second);
    EXPECT_EQ(glassMesh.vertices[0].colour[3], 0);
    const auto& bodyMesh = device.meshes.at(car->madeMeshes.find("mesh\\vexa_body.d8m#0")->second);
    EXPECT_EQ(bodyMesh.vertices[0].colour[3], 3);

    // A draw call carries its material.
    const auto glassDraws = drawsOf(*car, "vexa_glass");
    ASSERT_EQ(glassDraws.size(), 1u);
    EXPECT_EQ(glassDraws[0]->glass.glassFresnel, (std::array<float, 2>{0.05f, 0.1f}));
    EXPECT_EQ(glassDraws[0]->glass.glassOpacity, 0.3f);
    const auto bodyDraws = drawsOf(*car, "vexa_body");
    ASSERT_FALSE(bodyDraws.empty());
    EXPECT_EQ(bodyDraws[0]->paint.paintMetallic, (std::array<float, 4>{1, 1, 1, 12}));
    EXPECT_EQ(bodyDraws[0]->detail, body.secondTexture);
}

TEST_F(CarModelTest, LookAndPaintColourTheCar) {
    write(testing_support::makeSmallCar());
    assets::Paint paint;
    paint.base = {0, 0, 1};
    paint.metallic = {0, 1, 0};
    assets::CarLook look;
    look.paint.base = {0, 1, 0};
    look.paint.metallicPower = 0.5f;
    look.paint.pearlPower = 0.5f;
    look.windowTint = 0.7f;
    look.wheelName = "rim_sport";
    look.wheelColoured = true;
    look.wheelColour = {0.2f, 0.3f, 0.4f};

    auto painted = build(nullptr, &paint);
    EXPECT_EQ(painted->bodyColour, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(painted->materials.at("vexa_body").metallic, (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(painted->materials.at("vexa_body").metallicShine, 12.0f);
    painted.reset();

    // The look's paint wins over the paint on the car's own body material.
    auto dressed = build(&look, &paint);
    const CarModel::Material& body = dressed->materials.at("vexa_body");
    EXPECT_EQ(dressed->bodyColour, (std::array<float, 3>{0, 1, 0}));
    EXPECT_FLOAT_EQ(body.metallicShine, 30 - 25 * 0.5f);
    EXPECT_FLOAT_EQ(body.pearlShine, 0.01f + 6 * 0.5f);
    const CarModel::Material& glass = dressed->materials.at("vexa_glass");
    EXPECT_EQ(glass.colour, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(glass.baseOpacity, 0.7f);
    for (const char* rim : {"rim_sport", "rim_sport_b"})
        EXPECT_EQ(dressed->materials.at(rim).colour, (std::array<float, 4>{0.2f, 0.3f, 0.4f, 1})) << rim;
}

TEST_F(CarModelTest, StickersShowTheMakersOfTheLook) {
    SmallCar fixture = testing_support::makeSmallCar();
    for (const char* name : {"decal_spons_4294967297", "decal_spons_000001"})
        fixture.ownEntries[std::string("mesh\\mats\\") + name + ".pmd"] =
            fixture.ownEntries["mesh\\mats\\decal_spons_1.pmd"];
    write(fixture);
    assets::CarLook look;
    look.stickers[0] = "Zento";
    look.stickerColour = {0.5f, 0.6f, 0.7f};
    auto car = build(&look);
    gfx::Sampler sampler;
    const unsigned zento = car->texture("decal_zento", sampler);
    const unsigned alpha2 = car->texture("alpha2", sampler);
    ASSERT_NE(zento, 0u);
    ASSERT_NE(alpha2, 0u);
    struct Case {
        const char* material;
        unsigned texture;
    };
    // Sticker 2 is empty, 0 and 10 are no stickers; a number too long for an int is none either.
    for (const Case& c : {Case{"decal_spons_1", zento}, Case{"decal_spons_2", alpha2}, Case{"decal_spons_0", alpha2},
                          Case{"decal_spons_10", alpha2}, Case{"decal_spons_4294967297", alpha2},
                          Case{"decal_spons_000001", zento}})
        EXPECT_EQ(car->material(c.material).texture, c.texture) << c.material;
    EXPECT_EQ(car->materials.at("decal_spons_1").colour, (std::array<float, 4>{0.5f, 0.6f, 0.7f, 1}));
    EXPECT_EQ(car->materials.at("decal_spons_2").colour, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(CarModelTest, PaintsComeFromTheCarDefinitions) {
    write(testing_support::makeSmallCar());
    const auto paints = scene::loadPaints(folder.path().string());
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].name, "Midnight Blue");
    EXPECT_EQ(paints[1].name, "Sand");
    TempDir empty;
    EXPECT_TRUE(scene::loadPaints(empty.path().string()).empty());
}

TEST_F(CarModelTest, PosesWheelsLightsAndPlacement) {
    write(testing_support::makeSmallCar());
    auto car = build();
    const auto madeModels = car->drawCalls;

    car->setWheelPose(4, 1, 1, 1);
    car->setWheelPose(-1, 1, 1, 1);
    EXPECT_EQ(car->drawCalls, madeModels);
    // A rest pose gives each wheel the matrix it was made with (mirrored on the right).
    for (int w = 0; w < 4; ++w)
        car->setWheelPose(w, 0, 0, 0);
    for (std::size_t i = 0; i < madeModels.size(); ++i)
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(car->drawCalls[i].model.m[k], madeModels[i].model.m[k], 1e-6f);
    // One spin turns both wheels of an axle the same way: their tops move the same way along z.
    car->setWheelPose(0, 0, 0, 0.3f);
    car->setWheelPose(1, 0.5f, 0, 0.3f);
    const auto& left = car->drawCalls[car->wheels[0].drawCalls[0]].model;
    const auto& right = car->drawCalls[car->wheels[1].drawCalls[0]].model;
    EXPECT_NEAR(left.transformDirection({0, 1, 0}).z, right.transformDirection({0, 1, 0}).z, 1e-6f);
    EXPECT_GT(left.transformDirection({0, 1, 0}).z, 0.2f);
    EXPECT_FLOAT_EQ(right.translation().y, 3.5f);

    // Lights: only the brake draw shows after setLights(true, false, false); off hides it again.
    device.beginFrame({});
    car->draw(device);
    const std::size_t dark = device.draws.size();
    car->setLights(true, false, false);
    device.draws.clear();
    car->draw(device);
    EXPECT_EQ(device.draws.size(), dark + 1);
    EXPECT_TRUE(car->lightStates[0]);
    EXPECT_EQ(std::count(car->hidden.begin(), car->hidden.end(), true), 2);
    car->setLights(false, false, false);
    EXPECT_EQ(std::count(car->hidden.begin(), car->hidden.end(), true), 3);

    // Drawing places every call under the placement; a reflection mirrors it and turns the winding.
    core::Mat4 placement = core::Mat4::translated({100, 0, 0});
    car->setPlacement(placement);
    device.draws.clear();
    car->draw(device);
    car->drawReflection(device, core::Mat4{});
    car->drawSilhouette(device);
    device.endFrame();
    ASSERT_EQ(device.draws.size(), 2 * dark + 1);
    for (std::size_t i = 0; i < dark; ++i) {
        EXPECT_EQ(device.draws[i + dark].model, device.draws[i].model);
        EXPECT_FALSE(device.draws[i].mirrored);
        EXPECT_TRUE(device.draws[i + dark].mirrored);
    }
    EXPECT_EQ(device.draws[0].model, placement * car->drawCalls[0].model);
    EXPECT_EQ(device.draws.back().model.translation().x, 100.0f);

    // The world box: the model box moved, and larger under a 45-degree turn.
    expectVecNear(car->boundsMin(), car->modelMin + core::Vec3{100, 0, 0}, 1e-3f);
    core::Mat4 turned;
    const float c = std::cos(0.785398f), s = std::sin(0.785398f);
    turned.at(0, 0) = c;
    turned.at(0, 2) = s;
    turned.at(2, 0) = -s;
    turned.at(2, 2) = c;
    car->setPlacement(turned);
    EXPECT_GT(car->boundsMax().x - car->boundsMin().x, car->modelMax.x - car->modelMin.x);
}

// Zones of the dent tests: the body's vertex at the origin, its vertex at (20, 0, 0) and the trim's
// vertex at (10, 0, 0); every other vertex is in no zone.
int testZone(core::Vec3 p) {
    if (p == core::Vec3{0, 0, 0})
        return 7;
    if (p == core::Vec3{20, 0, 0})
        return 8;
    if (p == core::Vec3{10, 0, 0})
        return 9;
    return -1;
}

TEST_F(CarModelTest, DentsMoveVerticesByTheirNoiseAndRepair) {
    write(testing_support::makeSmallCar());
    auto car = build();
    car->enableDents(testZone);
    CarModel::DentMesh& body = car->dentMeshes[0];
    ASSERT_TRUE(body.body);
    ASSERT_EQ(positionOf(body.current[0]), (core::Vec3{0, 0, 0}));

    // Out of range zones and amounts change nothing.
    car->dent(256, {10, 0, 0}, 1, 1);
    car->dent(-1, {10, 0, 0}, 1, 1);
    car->dent(7, {10, 0, 0}, 0, 1);
    car->dent(7, {10, 0, 0}, std::numeric_limits<float>::quiet_NaN(), 1);
    EXPECT_EQ(body.current[0].colour[3], 3);
    EXPECT_FALSE(body.dirty);

    car->dent(7, {10, 0, 0}, 1, 0);
    expectVecNear(positionOf(body.current[0]), {9.2104797f, 0, 0});
    EXPECT_NEAR(body.current[0].normal[0], -0.0069779f, 1e-6f);
    EXPECT_NEAR(body.current[0].normal[1], 0.9999756f, 1e-6f);
    EXPECT_EQ(body.current[0].normal[2], 0.0f);
    EXPECT_EQ(body.current[0].colour[3], 3);

    const auto trim = std::find_if(car->dentMeshes.begin(), car->dentMeshes.end(),
                                   [](const CarModel::DentMesh& d) { return !d.body; });
    ASSERT_NE(trim, car->dentMeshes.end());
    car->dent(9, {0, -20, 0}, 0.5f, 1);
    expectVecNear(positionOf(trim->current[0]), {10, -9.2104797f, 0});
    EXPECT_EQ(trim->current[0].colour[3], 255);  // trim takes no damage byte

    // Uploading: the changed meshes are made anew and the draw calls follow them.
    const unsigned oldBody = body.mesh;
    car->flushDents();
    EXPECT_NE(body.mesh, oldBody);
    EXPECT_FALSE(device.meshes.count(oldBody));
    EXPECT_EQ(positionOf(device.meshes.at(body.mesh).vertices[0]), positionOf(body.current[0]));
    EXPECT_TRUE(std::any_of(car->drawCalls.begin(), car->drawCalls.end(),
                            [&](const gfx::DrawCall& c) { return c.mesh == body.mesh; }));
    EXPECT_TRUE(std::count(car->meshes.begin(), car->meshes.end(), body.mesh));
    EXPECT_FALSE(car->madeMeshes.count("mesh\\vexa_body.d8m#0"));

    // Nothing dirty: no device call.
    const auto meshesBefore = device.meshes;
    const std::size_t destroyed = device.destroyedMeshes.size();
    car->flushDents();
    EXPECT_EQ(device.destroyedMeshes.size(), destroyed);
    EXPECT_EQ(device.meshes.size(), meshesBefore.size());

    car->repairDents();
    EXPECT_EQ(positionOf(device.meshes.at(body.mesh).vertices[0]), (core::Vec3{0, 0, 0}));
    EXPECT_EQ(device.meshes.at(body.mesh).vertices[0].colour[3], 3);
    EXPECT_EQ(positionOf(device.meshes.at(trim->mesh).vertices[0]), (core::Vec3{10, 0, 0}));
}

TEST_F(CarModelTest, DamageRaisesTheDamageByteOfBodyVertices) {
    write(testing_support::makeSmallCar());
    auto car = build();
    car->enableDents(testZone);
    CarModel::DentMesh& body = car->dentMeshes[0];
    struct Case {
        int zone;
        std::size_t vertex;
        float damage;
        int expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{7, 0, 1, 15}, Case{8, 1, 1, 16}, Case{7, 0, nan, 3}, Case{7, 0, 1e30f, 255},
                          Case{7, 0, -5, 3}}) {
        car->repairDents();
        car->dent(c.zone, {1, 0, 0}, 1, c.damage);
        EXPECT_EQ(body.current[c.vertex].colour[3], c.expected) << c.zone << " " << c.damage;
    }
    // A vertex without dent weight keeps its place and leaves its mesh clean.
    car->repairDents();
    car->dent(8, {1, 0, 0}, 1, 1);
    EXPECT_EQ(positionOf(body.current[1]), (core::Vec3{20, 0, 0}));
    EXPECT_FALSE(body.dirty);
}

}  // namespace
