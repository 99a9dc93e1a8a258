/*
 * Swaps cars without stalling the menu. `show` records a wish and `read` starts a job for it;
 * `step` lowers `fade` while the wish is pending and calls `install` once `fade` is 0 and the
 * right read is done. Installing clears the wish, which makes the next steps raise `fade` again.
 * `draw` does not apply `fade` itself. Only the reading is shared with the job, and it must
 * outlive that job.
 */
#include "views/turntable_view.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "core/log.h"

namespace play {
namespace {

const char* const kArea = "turntable";
const core::Vec3 kLookAt{0, 20, 0};
constexpr float kSteer = 0.35f;
constexpr float kFadeSpeed = 2;  // per second

}  // namespace

// Runs on every reset of `reading`, so a reset blocks while the job is still working.
void TurntableView::WaitingDelete::operator()(Reading* reading) const {
    {
        // A ticket waits for its job when it goes.
        const core::Jobs::Ticket finished = std::move(reading->ticket);
    }
    delete reading;
}

TurntableView::TurntableView(gfx::Device& device, const std::string& gameFolder, bool widescreen)
    : TurntableView(device, gameFolder, widescreen, Style{}) {}

TurntableView::TurntableView(gfx::Device& device, const std::string& gameFolder, bool widescreen, const Style& style)
    : device(device), widescreen(widescreen), style(style), gameFolder(gameFolder), files(gameFolder),
      environment(device), random(std::random_device{}()) {
    mountViewArchives(files, true);
    if (style.props) {
        try {
            shadow = std::make_unique<scene::PropModel>(device, files, "arcade_shadow");
            neon = std::make_unique<scene::PropModel>(device, files, "gen_neon");
        } catch (const std::exception& e) {
            core::log(kViewFailure, std::string(kArea) + ": " + e.what());
        }
    }
    readViewAtmosphere(device, files, gameFolder, "arcadecars", kArea, atmosphere, &environment.handle);
}

TurntableView::~TurntableView() {
    // The read job goes first: it may still be writing into the reading.
    reading.reset();
}

void TurntableView::show(const std::string& name, const assets::CarLook& look) {
    wanted = Wanted{name, look};
    read();
}

void TurntableView::read() {
    if (!wanted)
        return;
    // A running read for another car is left to finish, since replacing it would block here.
    // `step` calls again each frame, so the read for the latest wish starts once the old one is
    // done.
    if (reading && (reading->car == wanted->car || !reading->ticket.done()))
        return;
    reading.reset(new Reading{wanted->car, nullptr, {}});
    // The job gets a plain pointer to the reading and its own copy of the folder, so it never
    // touches the view. The reading's `car` must not change while the job runs.
    Reading* target = reading.get();
    reading->ticket = core::jobs().start([target, folder = gameFolder] {
        target->preread = scene::CarModel::readAhead(folder, target->car, true);
    });
}

void TurntableView::restart() {
    // With no car left there is nothing to hide, yet a wish still waits for `fade` to run down:
    // from 0.6 at 2 per second that takes 0.3 seconds.
    fade = 0.6f;
    car.reset();
}

void TurntableView::step(float dt) {
    if (wanted) {
        fade = std::max(fade - kFadeSpeed * dt, 0.0f);
        read();
        if (fade <= 0 && reading && reading->car == wanted->car && reading->ticket.done())
            install();
    } else {
        fade = std::min(fade + kFadeSpeed * dt, 1.0f);
    }
    angle = wrapAngle(angle + dt * style.spinRate);
    if (car)
        car->setPlacement(turnMatrix(angle));
}

void TurntableView::install() {
    if (!wanted)
        return;
    // The wish is cleared before the build, so a car that fails is not tried again on every step.
    // Moving out of the optional does not empty it, hence the explicit reset.
    const Wanted next = std::move(*wanted);
    wanted.reset();
    scene::CarModel::PreRead preread;
    if (reading) {
        {
            // The read is finished when `step` installs; a direct call waits for it here.
            const core::Jobs::Ticket finished = std::move(reading->ticket);
        }
        // Another car's entries would build the wrong car.
        if (reading->car == next.car)
            preread = std::move(reading->preread);
        reading.reset();
    }
    // The old car goes before the new one is built, so a failed build leaves the turntable empty.
    car.reset();
    try {
        car = std::make_unique<scene::CarModel>(device, gameFolder, next.car, nullptr, &next.look, true, preread,
                                                nullptr);
    } catch (const std::exception& e) {
        core::log(kViewFailure, std::string(kArea) + ": " + e.what());
        return;
    }
    car->setLights(false, false, false);
    // Picks one of three front wheel poses: 0 is straight, 1 steers by 0.35 and 2 by -0.35.
    const unsigned choice = static_cast<unsigned>(random()) % 3;
    const float steer = choice == 1 ? kSteer : choice == 2 ? -kSteer : 0.0f;
    car->setWheelPose(0, 0, steer, 0);
    car->setWheelPose(1, 0, steer, 0);
    angle = style.startAngle;
    car->setPlacement(turnMatrix(angle));
    // Also requires the loaded model, because `draw` uses `neon` on the strength of this flag
    // alone.
    neonOn = next.look.neonShown && neon;
    if (neonOn) {
        neonColour = {next.look.neonColour[0], next.look.neonColour[1], next.look.neonColour[2], 1};
        const core::Vec3 carMin = car->modelMin, carMax = car->modelMax;
        const core::Vec3 neonMin = neon->boundsMin, neonMax = neon->boundsMax;
        const float neonWidth = neonMax.x - neonMin.x;
        const float neonLength = neonMax.z - neonMin.z;
        // Makes the glow 1.25 times the car's width and 1.1 times its length: a car 80 wide over a
        // neon 100 wide gives a scale of 1. A flat neon model keeps scale 1 instead of dividing by
        // zero.
        const float sx = neonWidth > 0 ? 1.25f * (carMax.x - carMin.x) / neonWidth : 1.0f;
        const float sz = neonLength > 0 ? 1.1f * (carMax.z - carMin.z) / neonLength : 1.0f;
        // Applied right to left: centre the neon on the origin, scale it there, then move it under
        // the car's middle. Subtracting `neonMin.y` puts its lowest point at height 0.
        neonMatrix = core::Mat4::translated({(carMin.x + carMax.x) / 2, -neonMin.y, (carMin.z + carMax.z) / 2}) *
                     scaleMatrix(sx, 1, sz) *
                     core::Mat4::translated({-(neonMin.x + neonMax.x) / 2, 0, -(neonMin.z + neonMax.z) / 2});
    }
}

void TurntableView::draw(gfx::Device& target, const scene::UiScreen::ViewRect& rect) const {
    if (!car)
        return;
    const core::Vec3 eye{style.eye[0], style.eye[1], style.eye[2]};
    ViewCamera camera{lookAlong(eye, kLookAt - eye), eye, style.fieldOfView, 10, 100000};
    if (!beginMenuView(target, rect, camera, widescreen, atmosphere, environment.handle))
        return;
    const core::Mat4 turn = turnMatrix(angle);
    if (style.reflection)
        car->drawReflection(target, scaleMatrix(1, -1, 1));
    car->draw(target);
    if (shadow)
        shadow->draw(target, turn, nullptr, false, false);
    // `neonMatrix` is relative to the unturned car, so the turn is applied after it and the glow
    // rotates with the car.
    if (neonOn)
        neon->draw(target, turn * neonMatrix, neonColour.data(), false, true);
    target.endView();
}

}  // namespace play
