// The city seen from high above with the outline model of one route dropped onto it and the
// camera circling the route; the career's fly-by orbits a given point with it instead.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_files.h"
#include "core/math.h"
#include "platform/gfx_device.h"
#include "scene/prop_model.h"
#include "ui/ui_screen.h"

namespace play {

class RoutePreview {
public:
    struct Route {
        std::unique_ptr<scene::PropModel> model;
        core::Vec3 centre;
    };

    RoutePreview(gfx::Device& device, const std::string& gameFolder, bool widescreen);
    ~RoutePreview();
    RoutePreview(const RoutePreview&) = delete;
    RoutePreview& operator=(const RoutePreview&) = delete;

    // Loads "ui_<name>_gui" for every name (any case) not loaded yet; a failed one is logged
    // and left out.
    void load(const std::vector<std::string>& names);
    // Selects a route (any case) and drops its model again; an unknown one keeps the focus.
    void select(const std::string& name);
    // Orbits a point with no route; the next step places the camera without a glide.
    void orbitPoint(core::Vec3 point, float speed, float fieldOfView);
    core::Vec3 orbitCamera() const;
    void step(float dt);
    void draw(gfx::Device& target, const scene::UiScreen::ViewRect& rect) const;

    gfx::Device& device;
    bool widescreen = false;
    core::GameFiles files;
    std::unique_ptr<scene::PropModel> city;
    std::map<std::string, Route> routes;
    std::string selected;
    gfx::Atmosphere atmosphere;
    float drop = 0;
    float speed = 0.3f;
    float fieldOfView = 0.6f;
    float heading = 0;
    float pitch = -0.8f;
    core::Vec3 focus;
    core::Vec3 viewPosition;
    float viewYaw = 0;
    float viewPitch = 0;
    bool snap = true;
};

}  // namespace play
