#include "tests/support/playable_car.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/text.h"
#include "gamedata/pmd_material.h"
#include "tests/support/boh_node.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/pmd_material.h"
#include "tests/support/shape_builder.h"

namespace testing_support {

namespace {

// The wheels' centres: 75 units either side, 135 ahead and behind, 30 up (the tyres' radius).
constexpr float kWheelX = 75;
constexpr float kWheelZ = 135;
constexpr float kWheelRadius = 30;

// The vertices' colour: white, undamaged (the top byte is the damage the paint shows).
constexpr std::uint32_t kUndamaged = 0x00ffffff;

// A mesh file of one group drawn with the material of the group's name.
std::vector<unsigned char> meshOf(const std::string& material, const Shape& shape) {
    return writeShapeMesh(material, shape, kUndamaged);
}

std::vector<unsigned char> material(const std::string& program, const std::map<std::string, std::string>& values) {
    assets::PmdMaterial pmd;
    pmd.program = program;
    pmd.properties = values;
    pmd.properties["Double-sided"] = "true";
    return writePmd(pmd);
}

Shape boxShape(const Point3& low, const Point3& high) {
    Shape shape;
    shape.box(low, high);
    return shape;
}

// The wheels' list in the game's parts format; their physics value is the race game's wheels' one
// for each level, so that a car drives alike on any wheel of a level.
std::string wheelList() {
    const std::map<std::string, const char*> dataValues = {{"street", "1"}, {"sports", "1.05"}, {"prototype", "1.1"}};
    std::string text;
    for (const PlayableWheel& wheel : playableWheels())
        text += "[BeginMod] WHEEL\n  LEVEL " + wheel.level + "\n  SUPPLIER " + wheel.supplier + "\n  SHAPE " + wheel.shape +
                "\n  UIONTEX " + wheel.picture + "\n  TEXT \"" + wheel.name + "\"\n  COST " + std::to_string(wheel.cost) +
                "\n  DATAVAL " + dataValues.at(wheel.level) + "\n[EndMod]\n";
    return text;
}

std::string wheelColourWords(const std::array<int, 3>& colour) {
    return std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " + std::to_string(colour[2]);
}

}  // namespace

const std::vector<PlayableWheel>& playableWheels() {
    static const std::vector<PlayableWheel> wheels = {
        {"Rimco", "street", "rimco_sprint", "ui_wheel_rimco_sprint", "Rimco Sprint", {200, 200, 210}, 600},
        {"Rimco", "street", "rimco_star", "ui_wheel_rimco_star", "Rimco Star", {230, 190, 40}, 750},
        {"Rimco", "street", "rimco_disc", "ui_wheel_rimco_disc", "Rimco Disc", {240, 240, 240}, 900},
        {"Spokeline", "street", "spokeline_mesh", "ui_wheel_spokeline_mesh", "Spokeline Mesh", {40, 160, 220}, 650},
        {"Spokeline", "street", "spokeline_twin", "ui_wheel_spokeline_twin", "Spokeline Twin", {220, 60, 40}, 800},
        {"Spokeline", "street", "spokeline_deep", "ui_wheel_spokeline_deep", "Spokeline Deep", {60, 200, 90}, 950},
        {"Rimco", "sports", "rimco_track", "ui_wheel_rimco_track", "Rimco Track", {150, 150, 160}, 2000},
        {"Spokeline", "prototype", "spokeline_race", "ui_wheel_spokeline_race", "Spokeline Race", {90, 90, 100}, 4000}};
    return wheels;
}

std::string playableSupplierLogo(const std::string& supplier, bool highlighted) {
    return "ui_" + core::toLower(supplier) + (highlighted ? "_on" : "_off");
}

void dressPlayableCar(RaceGame& game) {
    auto& car = game.car;
    for (auto entry = car.begin(); entry != car.end();)
        entry = entry->first.rfind("mesh\\", 0) == 0 || entry->first.rfind("models\\", 0) == 0 ? car.erase(entry)
                                                                                               : std::next(entry);
    // The body from the sills to the waist, the full length of the hull.
    car["mesh\\racer_body.d8m"] = meshOf("racer_body", boxShape({-85, 30, -200}, {85, 90, 190}));
    Shape cabin;
    cabin.box({-72, 90, -110}, {72, 135, 50});
    car["mesh\\racer_cabin.d8m"] = meshOf("racer_glass", cabin);
    car["mesh\\racer_chassis.d8m"] = meshOf("racer_chassis", boxShape({-80, 22, -195}, {80, 30, 185}));
    car["mesh\\racer_fbump.d8m"] = meshOf("racer_body", boxShape({-85, 25, -12}, {85, 55, 12}));
    car["mesh\\racer_rbump.d8m"] = meshOf("racer_body", boxShape({-85, 25, -12}, {85, 55, 12}));
    car["mesh\\racer_bonnet.d8m"] = meshOf("racer_body", boxShape({-70, 0, -60}, {70, 4, 60}));
    Shape lamps;
    lamps.box({-75, 65, 190}, {-40, 80, 193});
    lamps.box({40, 65, 190}, {75, 80, 193});
    car["mesh\\racer_lamps.d8m"] = meshOf("racer_lamps", lamps);
    Shape tails;
    tails.box({-80, 65, -203}, {-45, 80, -200});
    tails.box({45, 65, -203}, {80, 80, -200});
    car["mesh\\racer_tails.d8m"] = meshOf("racer_tails", tails);
    Shape brake;
    brake.box({-80, 65, -205}, {-45, 80, -203});
    brake.box({45, 65, -205}, {80, 80, -203});
    car["mesh\\racer_brklight.d8m"] = meshOf("racer_brklight", brake);
    Shape beams;
    beams.box({-75, 65, 193}, {-40, 80, 195});
    beams.box({40, 65, 193}, {75, 80, 195});
    car["mesh\\racer_lightson.d8m"] = meshOf("racer_lightson", beams);
    Shape wheel;
    wheel.wheel({0, 0, 0}, kWheelRadius, 22);
    car["mesh\\racer_wheel.d8m"] = meshOf("racer_wheel", wheel);

    // The body's paint work: clear everywhere, so that the paint shows through all of it.
    auto clear = makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 1);
    for (auto& level : clear.levels)
        std::fill(level.bytes.begin(), level.bytes.end(), 0);
    car["textures\\racer_paint.ddt"] = writeDdt(clear);
    car["mesh\\mats\\racer_body.pmd"] =
        material("Car Body", {{"Car Colour", "200 20 20"}, {"Metallic", "true"}, {"Metallic Colour", "255 255 255"},
                              {"Metallic Shininess", "10"}, {"Paint Work", "racer_paint"}});
    car["mesh\\mats\\racer_glass.pmd"] =
        material("Car Glass", {{"Colour", "60 80 100"}, {"Base Opacity", "0.7"}, {"Front Fresnel", "0.5"},
                               {"Side Fresnel", "1"}});
    car["mesh\\mats\\racer_chassis.pmd"] = material("Standard", {{"Colour", "25 25 25"}});
    car["mesh\\mats\\racer_wheel.pmd"] = material("Standard", {{"Colour", "35 35 40"}});
    car["mesh\\mats\\racer_lamps.pmd"] = material("Standard", {{"Colour", "250 250 220"}});
    car["mesh\\mats\\racer_tails.pmd"] = material("Standard", {{"Colour", "120 0 0"}});
    car["mesh\\mats\\racer_brklight.pmd"] = material("Standard", {{"Colour", "255 30 30"}, {"Additive", "true"}});
    car["mesh\\mats\\racer_lightson.pmd"] = material("Standard", {{"Colour", "255 255 200"}, {"Additive", "true"}});

    auto root = makeBohMeshNode("racer", "racer_body");
    root.children = {
        placed(makeBohMeshNode("racer_cabin", "racer_cabin"), 0, 0, 0),
        makeBohMeshNode("racer_chass", "racer_chassis"),
        placed(makeBohMeshNode("FBUMP", "none"), 0, 0, 200),
        placed(makeBohMeshNode("RBUMP", "none"), 0, 0, -205),
        placed(makeBohMeshNode("BONNET", "none"), 0, 90, 120),
        makeBohMeshNode("racer_lamps", "racer_lamps"),
        makeBohMeshNode("racer_tails", "racer_tails"),
        makeBohMeshNode("racer_brklight", "racer_brklight"),
        makeBohMeshNode("racer_lightson", "racer_lightson"),
        placed(makeBohMeshNode("WHEEL_FL", "none"), kWheelX, kWheelRadius, kWheelZ),
        placed(makeBohMeshNode("WHEEL_FR", "none"), -kWheelX, kWheelRadius, kWheelZ),
        placed(makeBohMeshNode("WHEEL_RL", "none"), kWheelX, kWheelRadius, -kWheelZ),
        placed(makeBohMeshNode("WHEEL_RR", "none"), -kWheelX, kWheelRadius, -kWheelZ),
    };
    car["models\\racer_stock.boh"] = writeBoh(root);
    // The parts the workshop offers in place of the stock bumper are the stock one's shape.
    game.carMeshes["mesh\\racer_fb1.d8m"] = car["mesh\\racer_fbump.d8m"];
    // The wheels the workshop sells, each the stock wheel's size with faces and a colour of its
    // own, so that every wheel on the list puts four wheels on the car and each looks its own.
    const std::string wheels = wheelList();
    game.scripts["wheels.txt"] = std::vector<unsigned char>(wheels.begin(), wheels.end());
    int sides = 8;
    for (const PlayableWheel& fitted : playableWheels()) {
        Shape shape;
        shape.wheel({0, 0, 0}, kWheelRadius, 22, sides);
        sides += 2;
        game.carMeshes["mesh\\" + fitted.shape + ".d8m"] = meshOf(fitted.shape, shape);
        game.carMeshes["mesh\\mats\\" + fitted.shape + ".pmd"] = material("Standard", {{"Colour", wheelColourWords(fitted.colour)}});
    }
}

}  // namespace testing_support
