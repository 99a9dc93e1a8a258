/*
 * Loads the city and its overlays, then draws them through an orbiting camera. show() only sets a
 * goal in `focus` and the orbit values; step() moves `lookAt` and `eye` towards it in fixed ticks,
 * and draw() reads the result. Overlays, tints and camera targets share one index from 0 to 8.
 */
#include "views/city_map_view.h"

#include <algorithm>
#include <exception>

#include "core/log.h"
#include "views/menu_view.h"

namespace play {
namespace {

const char* const kDistrictModels[9] = {"ui_westanderson", "ui_sanricardo", "ui_campbellhills",
                                        "ui_downtown",     "ui_orvelnorth", "ui_westanderson",
                                        "ui_southside",    "ui_eastorvel",  "ui_tarnvale"};

// Where the camera looks: index 0 the whole city, then one point per district.
const core::Vec3 kTargets[9] = {{151209, 9000, -306204}, {280589, 9000, -253165}, {355401, 9000, -409405},
                                {161209, 9000, -146204}, {-152652, 9000, -2689},  {-104294, 9000, -166310},
                                {-85101, 9000, -314828}, {115305, 9000, -454087}, {144842, 9000, -298442}};

const char* const kCityMapArea = "city map";

}  // namespace

CityMapView::CityMapView(gfx::Device& device, const std::string& gameFolder, bool widescreen)
    : device(device), widescreen(widescreen), files(gameFolder) {
    // The archives must be mounted before the models and the atmosphere are read from `files`.
    mountViewArchives(files, false);
    city = loadMapCity(device, files, kCityMapArea);
    for (int i = 0; i < 9; ++i) {
        // Each overlay has its own try, so one failure leaves a null slot that draw() skips and
        // the rest still load.
        try {
            districts[i] = std::make_unique<scene::PropModel>(device, files, kDistrictModels[i]);
        } catch (const std::exception& e) {
            core::log(kViewFailure, std::string(kCityMapArea) + ": " + e.what());
        }
        tints[i] = {1, 1, 1, 0.2f};
    }
    readViewAtmosphere(device, files, gameFolder, "respect", kCityMapArea, atmosphere, nullptr);
    focus = lookAt = kTargets[0];
    eye = orbitEye();
}

CityMapView::~CityMapView() = default;

void CityMapView::setTint(int district, unsigned colour) {
    // The cast turns a negative index into a huge one, so one test covers both ends.
    if (static_cast<unsigned>(district) > 8)
        return;
    tints[district] = {static_cast<float>((colour >> 16) & 0xFF) / 255, static_cast<float>((colour >> 8) & 0xFF) / 255,
                       static_cast<float>(colour & 0xFF) / 255, static_cast<float>((colour >> 24) & 0xFF) / 255};
}

void CityMapView::show(int district) {
    shown = std::clamp(district, 0, 8);
    distance = district < 1 ? 400000.0f : 300000.0f;
    heading = -1.57f;
    pitch = -0.4f;
    // `lookAt` and `eye` are left alone here, which is what makes the camera glide.
    focus = kTargets[shown];
}

core::Vec3 CityMapView::orbitEye() const { return play::orbitEye(lookAt, distance, heading, pitch); }

void CityMapView::step(float dt) {
    clock += dt;
    bool ticked = false;
    // Time left over stays in `clock`, so the speed does not depend on the frame rate.
    while (clock >= kViewTick) {
        clock -= kViewTick;
        heading = wrapAngle(heading - 0.0016666668f);
        // The first tick of all covers the whole distance; later ones cover a tenth, leaving about
        // 35% after ten ticks.
        const float k = snap && !ticked ? 1.0f : 0.1f;
        lookAt += (focus - lookAt) * k;
        // Must follow the `lookAt` update, because orbitEye() works from it.
        eye += (orbitEye() - eye) * k;
        ticked = true;
    }
    if (ticked)
        snap = false;
}

void CityMapView::draw(gfx::Device& target, const scene::UiScreen::ViewRect& rect) const {
    if (!city)
        return;
    ViewCamera camera{lookAlong(eye, lookAt - eye), eye, 1, 4000, 5000000};
    if (!beginMenuView(target, rect, camera, widescreen, atmosphere, 0))
        return;
    city->draw(target, core::Mat4{}, nullptr, false, false);
    for (int i = 0; i < 9; ++i) {
        // With 0 shown all overlays are drawn, otherwise just the chosen one.
        if (!districts[i] || (shown != 0 && shown != i))
            continue;
        const core::Mat4 lift = core::Mat4::translated({0, i == 6 ? 4000.0f : 2000.0f, 0});
        districts[i]->draw(target, lift, tints[i].data(), false, false);
    }
    target.endView();
}

}  // namespace play
