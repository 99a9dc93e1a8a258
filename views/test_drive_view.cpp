/*
 * Shows several cars in a yard, each following its own vehicle. The constructor makes the slots,
 * `pose` updates one slot's placement, wheels and shadow matrix, and `draw` renders the yard, the
 * cars and then the shadows from a fixed eye. The shadow model is shared, so what differs between
 * cars is kept in the slot. Models that fail to load are logged and skipped when drawing.
 */
#include "views/test_drive_view.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/log.h"

namespace play {
namespace {

const char* const kDriveArea = "test drive scene";

}  // namespace

TestDriveView::TestDriveView(gfx::Device& device, const std::string& gameFolder, bool widescreen,
                             const std::vector<Car>& cars, const std::string& atmosphereName)
    : device(device), widescreen(widescreen), files(gameFolder), environment(device) {
    mountViewArchives(files, true);
    try {
        scene = std::make_unique<scene::PropModel>(device, files, "outsidegarage");
        shadow = std::make_unique<scene::PropModel>(device, files, "gen_shadow");
    } catch (const std::exception& e) {
        core::log(kViewFailure, std::string(kDriveArea) + ": " + e.what());
    }
    for (const auto& car : cars) {
        // Added before the build, so a car that fails still takes its place and later cars keep
        // the index that `pose` expects.
        Shown& entry = shown.emplace_back();
        try {
            entry.model = std::make_unique<scene::CarModel>(device, gameFolder, car.car, nullptr, &car.look, false,
                                                            nullptr, nullptr);
        } catch (const std::exception& e) {
            core::log(kViewFailure, std::string(kDriveArea) + ": " + e.what());
            continue;
        }
        // Has its own handler so that a failure to set the lights does not cost the car its model.
        try {
            entry.model->setLights(false, false, false);
        } catch (const std::exception& e) {
            core::log(kViewFailure, std::string(kDriveArea) + ": " + e.what());
        }
    }
    readViewAtmosphere(device, files, gameFolder, atmosphereName, kDriveArea, atmosphere, &environment.handle);
}

TestDriveView::~TestDriveView() = default;

void TestDriveView::pose(int index, const physics::Vehicle& vehicle, float dt) {
    if (index < 0 || static_cast<std::size_t>(index) >= shown.size() || !shown[index].model)
        return;
    Shown& entry = shown[index];
    const core::Mat4 placement = vehicle.placement();
    entry.model->setPlacement(placement);
    const std::size_t n = vehicle.wheels.size();
    const std::size_t turned = std::min<std::size_t>(n, 4);
    // Each slot has its own clock because `pose` runs once per car; a shared one would advance
    // several times per frame.
    entry.clock += dt;
    while (entry.clock >= kViewTick) {
        entry.clock -= kViewTick;
        for (std::size_t i = 0; i < turned; ++i)
            entry.wheelAngles[i] += vehicle.wheels[i].speed / 60;
    }
    for (std::size_t i = 0; i < turned; ++i)
        entry.model->setWheelPose(static_cast<int>(i), vehicle.wheels[i].lift, vehicle.wheels[i].steerAngle,
                                  entry.wheelAngles[i]);
    if (shadow) {
        // The direction of the car's own z axis on the ground.
        const float heading = std::atan2(placement.at(0, 2), placement.at(2, 2));
        // Applied right to left: fit to the car, turn to its heading, move under it. The height is
        // 0, so the shadow stays on the ground when the car rises.
        entry.shadowMatrix = core::Mat4::translated({placement.at(0, 3), 0, placement.at(2, 3)}) *
                             turnMatrix(heading) * fitUnderCar(*entry.model, *shadow, 1.0f);
    }
}

void TestDriveView::draw(gfx::Device& device_, const scene::UiScreen::ViewRect& rect) const {
    // `target` is the member the camera looks at, which is why the device parameter has another
    // name here.
    ViewCamera camera{lookAlong(eye, target - eye), eye, 1, 10, 5000000};
    if (!beginMenuView(device_, rect, camera, widescreen, atmosphere, environment.handle))
        return;
    if (scene)
        scene->draw(device_, core::Mat4::translated({0, 52, 0}), nullptr, false, false);
    for (const auto& entry : shown)
        if (entry.model)
            entry.model->draw(device_);
    // A car not yet posed draws its shadow with the slot's initial matrix.
    if (shadow)
        for (const auto& entry : shown)
            if (entry.model)
                shadow->draw(device_, entry.shadowMatrix, nullptr, false, false);
    device_.endView();
}

}  // namespace play
