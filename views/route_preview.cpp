/*
 * Shows a city model with the chosen route dropping onto it while a camera circles a focus point.
 * Routes are loaded ahead by name, and choosing one sets the focus and restarts the drop. Each
 * step advances the drop and the orbit, then lets the actual view glide after the orbit's ideal
 * position; drawing uses only that glided view. Load a route before selecting it, since the focus
 * is taken at selection.
 */
#include "views/route_preview.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/log.h"
#include "core/text.h"
#include "views/menu_view.h"

namespace play {
namespace {

const char* const kRouteArea = "route map";
constexpr float kOrbitDistance = 240000;
constexpr float kDropStart = 20000;
constexpr float kDropEnd = 250;
constexpr float kDropSpeed = 15000;  // units per second

}  // namespace

RoutePreview::RoutePreview(gfx::Device& device, const std::string& gameFolder, bool widescreen)
    : device(device), widescreen(widescreen), files(gameFolder) {
    // The archives must be mounted before the city and atmosphere are read through files.
    mountViewArchives(files, false);
    city = loadMapCity(device, files, kRouteArea);
    readViewAtmosphere(device, files, gameFolder, "map", kRouteArea, atmosphere, nullptr);
}

RoutePreview::~RoutePreview() = default;

void RoutePreview::load(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        const std::string key = core::toLower(name);
        if (routes.count(key))
            continue;
        Route route;
        try {
            route.model = std::make_unique<scene::PropModel>(device, files, "ui_" + key + "_gui");
        } catch (const std::exception& e) {
            // A failed route is not recorded, so a later call tries it again.
            core::log(kViewFailure, std::string(kRouteArea) + ": " + e.what());
            continue;
        }
        // A route's "centre0" node marks the point to circle; without one the middle of its
        // ground outline is taken.
        if (const auto marker = route.model->nodeTransform("centre0"))
            route.centre = marker->translation();
        else
            route.centre = {(route.model->boundsMin.x + route.model->boundsMax.x) / 2, 0,
                            (route.model->boundsMin.z + route.model->boundsMax.z) / 2};
        route.model->setHidden("centre0", true);
        routes.emplace(key, std::move(route));
    }
}

// An unknown name keeps the old focus and draws the city alone. The view glides to the new focus,
// as snap is not set.
void RoutePreview::select(const std::string& name) {
    selected = core::toLower(name);
    pitch = -0.4f;
    drop = kDropStart;
    speed = 0.3f;
    fieldOfView = 0.6f;
    if (const auto it = routes.find(selected); it != routes.end())
        focus = it->second.centre;
}

void RoutePreview::orbitPoint(core::Vec3 point, float newSpeed, float newFieldOfView) {
    selected.clear();
    focus = point;
    pitch = -0.4f;
    speed = newSpeed;
    fieldOfView = newFieldOfView;
    // The next step jumps straight to the new orbit instead of gliding.
    snap = true;
}

core::Vec3 RoutePreview::orbitCamera() const { return orbitEye(focus, kOrbitDistance, heading, pitch); }

void RoutePreview::step(float dt) {
    // From 20000 to 250 at 15000 a second, the fall takes about 1.3 seconds.
    drop = std::clamp(drop - kDropSpeed * dt, kDropEnd, kDropStart);
    heading = wrapAngle(heading + speed * dt);
    pitch = std::clamp(pitch, -1.5f, -0.15f);
    const core::Vec3 eye = orbitCamera();
    const core::Vec3 d = focus - eye;
    const float yaw = std::atan2(d.x, d.z);
    const float elevation = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    // The same glide per second at any frame rate.
    const float t = snap ? 1.0f : 1 - std::pow(0.9f, 60 * dt);
    snap = false;
    // A step of 1/60 s closes 0.1 of the gap and one of 1/30 s closes 0.19, the same as two short
    // ones.
    viewPosition += (eye - viewPosition) * t;
    // The difference is wrapped before scaling because atan2 jumps between pi and -pi.
    viewYaw = wrapAngle(wrapAngle(yaw - viewYaw) * t + viewYaw);
    viewPitch += (elevation - viewPitch) * t;
}

void RoutePreview::draw(gfx::Device& target, const scene::UiScreen::ViewRect& rect) const {
    if (!city)
        return;
    ViewCamera camera{lookAlong(viewPosition, yawPitchForward(viewYaw, viewPitch)), viewPosition, fieldOfView, 3999,
                      5000000};
    // On failure this returns without endView, which is called only for a view that began.
    if (!beginMenuView(target, rect, camera, widescreen, atmosphere, 0))
        return;
    city->draw(target, core::Mat4{}, nullptr, false, false);
    if (const auto it = routes.find(selected); it != routes.end())
        it->second.model->draw(target, core::Mat4::translated({0, drop, 0}), nullptr, false, false);
    target.endView();
}

}  // namespace play
