// The yard outside the garage with the player's cars on it while the career's test drive moves
// them on the physics model: each car posed from its vehicle with its wheels turning and a ground
// shadow under it, seen from a fixed camera.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/game_files.h"
#include "core/math.h"
#include "gamedata/car_look.h"
#include "platform/gfx_device.h"
#include "race/vehicle.h"
#include "scene/car_model.h"
#include "scene/prop_model.h"
#include "ui/ui_screen.h"
#include "views/menu_view.h"

namespace play {

class TestDriveView {
public:
    struct Car {
        std::string car;
        assets::CarLook look;
    };

    struct Shown {
        std::unique_ptr<scene::CarModel> model;  // empty when the car could not be built
        core::Mat4 shadowMatrix;
        std::array<float, 4> wheelAngles{};
        float clock = 0;
    };

    // One shown slot per car, in order, whether or not its model could be built.
    TestDriveView(gfx::Device& device, const std::string& gameFolder, bool widescreen, const std::vector<Car>& cars,
                  const std::string& atmosphere);
    ~TestDriveView();
    TestDriveView(const TestDriveView&) = delete;
    TestDriveView& operator=(const TestDriveView&) = delete;

    // Poses car `index` from its vehicle; other indexes and cars without a model are ignored.
    void pose(int index, const physics::Vehicle& vehicle, float dt);
    void draw(gfx::Device& target, const scene::UiScreen::ViewRect& rect) const;

    gfx::Device& device;
    bool widescreen = false;
    core::GameFiles files;
    std::unique_ptr<scene::PropModel> scene;
    std::unique_ptr<scene::PropModel> shadow;
    std::vector<Shown> shown;
    gfx::Atmosphere atmosphere;
    OwnedTexture environment;
    core::Vec3 eye{1800, 75, 2000};
    core::Vec3 target;
};

}  // namespace play
