/*
 * Fades a cover off an orbiting map view, holds that view while the caller asks for it, then fades
 * the cover back. open resets the flags that step sets in the order shown, leaving, done. step
 * moves the fade and reports progress as a code, while animate moves the camera separately.
 */
#include "career_screens/career_flyby.h"

#include <algorithm>
#include <utility>

#include "views/front_end_window.h"
#include "views/route_preview.h"

namespace tarnvale {

namespace {

constexpr float kFadeTime = 1.0f;     // seconds of each fade
constexpr float kOrbitSpeed = 0.1f;   // radians per second
constexpr float kOrbitView = 1.0f;    // view factor of the orbit

}  // namespace

CareerFlyby::CareerFlyby(gfx::Device& device, std::string gameFolder, bool widescreen)
    : device(device), gameFolder(std::move(gameFolder)), widescreen(widescreen) {}

CareerFlyby::~CareerFlyby() = default;

void CareerFlyby::setWidescreen(bool wide) {
    widescreen = wide;
    if (routePreview)
        routePreview->widescreen = wide;
}

void CareerFlyby::open(play::FrontEndWindow& window, core::Vec3 point) {
    if (!routePreview)
        routePreview = std::make_unique<play::RoutePreview>(device, gameFolder, widescreen);
    routePreview->orbitPoint(point, kOrbitSpeed, kOrbitView);
    fade = kFadeTime;
    shown = false;
    leaving = false;
    done = false;
    window.screen->setAlpha("FADE", 1);
    // The callback captures this object, so it must live as long as the window may draw the view.
    window.screen->setView("MAP3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (routePreview)
            routePreview->draw(target, rect);
    });
}

int CareerFlyby::step(play::FrontEndWindow& window, frontend::UiCode code, float dt, bool keepGoing) {
    if (fade > 0) {
        fade = std::max(0.0f, fade - dt);
        // The remaining seconds serve directly as alpha because kFadeTime is 1: with 0.25 left the
        // cover stands at 0.25 while opening and at 0.75 while closing.
        window.screen->setAlpha("FADE", shown ? 1 - fade : fade);
    }
    int result = kStay;
    if (shown) {
        if (!keepGoing && !leaving) {
            fade = kFadeTime;
            leaving = true;
        } else if (!keepGoing && fade <= 0) {
            done = true;
        }
    } else if (fade <= 0) {
        shown = true;
        result = kShown;
    }
    // Select outranks a kShown or kDone due in the same step, although the state above has already
    // advanced.
    if (code == frontend::UiCode::Select)
        return kSkipped;
    return done ? kDone : result;
}

void CareerFlyby::animate(float dt) {
    if (routePreview)
        routePreview->step(dt);
}

}  // namespace tarnvale
