// The career's fly-by window: the city map with no route, seen from a camera circling a point,
// under a cover that fades away, stays open while a narration plays and fades back before the
// flow moves on.
#pragma once

#include <memory>
#include <string>

#include "core/math.h"
#include "ui/menu_input.h"

namespace gfx {
class Device;
}
namespace play {
class FrontEndWindow;
class RoutePreview;
}  // namespace play

namespace tarnvale {

class CareerFlyby {
public:
    // What step returns.
    enum Code : int { kStay = 0, kShown = 1, kDone = 2, kSkipped = 3 };

    CareerFlyby(gfx::Device& device, std::string gameFolder, bool widescreen);
    ~CareerFlyby();
    CareerFlyby(const CareerFlyby&) = delete;
    CareerFlyby& operator=(const CareerFlyby&) = delete;

    // Stores the flag and hands it to the preview when there is one.
    void setWidescreen(bool wide);
    // Starts the fly-by around `point` (world units) under a closed cover.
    void open(play::FrontEndWindow& window, core::Vec3 point);
    // One menu step; `keepGoing` holds the view open (the narration is still playing).
    int step(play::FrontEndWindow& window, frontend::UiCode code, float dt, bool keepGoing);
    // Moves the camera, per drawn frame.
    void animate(float dt);

    gfx::Device& device;
    std::string gameFolder;
    bool widescreen = false;
    std::unique_ptr<play::RoutePreview> routePreview;
    float fade = 0;
    bool shown = false;
    bool leaving = false;
    bool done = false;
};

}  // namespace tarnvale
