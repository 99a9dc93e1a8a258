/*
 * Loads a room, a car and its ground props for one of five kinds of scene, then moves and draws
 * them. `step` cuts frame time into fixed ticks, and each tick turns the showroom's plinth, moves
 * the orbit and lets the camera glide after it; `draw` only reads the result. On the rolling road
 * the car's placement and wheels come from `pose` instead. The stick position is shared by all
 * views, while everything else is held per view. A model that fails to load is logged and left
 * null, so later code tests each pointer before use.
 */
#include "views/showroom_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "core/log.h"

namespace play {

const char* const kGarageScene = "crew_garage1";

namespace {

const char* const kShowroomArea = "showroom";
const core::Vec3 kOrbitTarget{0, 50, 0};

// The right stick, shared by every showroom view.
float stickX = 0;
float stickY = 0;

struct KindScene {
    std::string model;
    const char* atmosphere;
};

// Relies on `Showroom` being the lowest enumerator and `RollingRoad` the highest. A value outside
// them, such as 7, becomes `Scrapyard`.
ShowroomView::Kind knownKind(ShowroomView::Kind kind) {
    return kind >= ShowroomView::Showroom && kind <= ShowroomView::RollingRoad ? kind : ShowroomView::Scrapyard;
}

KindScene sceneOf(ShowroomView::Kind kind, const std::string& garageScene) {
    switch (knownKind(kind)) {
    case ShowroomView::Showroom: return {"showroom2", "showroom"};
    case ShowroomView::Dealer: return {"showroom3", "dealer"};
    case ShowroomView::Garage: return {garageScene.empty() ? kGarageScene : garageScene, "garage"};
    case ShowroomView::RollingRoad: return {"rollingarage", "rolling"};
    default: return {"scrapyard", "scrapyard"};
    }
}

// These two kinds have no mirrored floor, orbit from 500 instead of 425, and fit the shadow to the
// car; the neon is drawn only in them.
bool ownRoom(ShowroomView::Kind kind) { return kind == ShowroomView::Garage || kind == ShowroomView::RollingRoad; }

// The matrix that turns about a point.
core::Mat4 turnAbout(const core::Mat4& turn, const core::Vec3& centre) {
    // Applied right to left: the centre moves to the origin, the turn happens there, and the
    // result moves back.
    return core::Mat4::translated(centre) * turn * core::Mat4::translated(-centre);
}

}  // namespace

ShowroomView::ShowroomView(gfx::Device& device, const std::string& gameFolder, bool widescreen, Kind kind,
                           const std::string& car, const assets::CarLook& look, const std::string& garageScene)
    : device(device), widescreen(widescreen), kind(knownKind(kind)), files(gameFolder), environment(device) {
    mountViewArchives(files, true);
    // The parameter `kind` hides the member of that name, so the body uses `this->kind`, which has
    // been through `knownKind`.
    const KindScene room = sceneOf(this->kind, garageScene);
    // One failure ends the whole block: models built before it stay, and those after it are never
    // tried.
    try {
        scene = std::make_unique<scene::PropModel>(device, files, room.model);
        // A second copy of the room, because hidden parts belong to a model: the floor and plinth
        // must vanish from the mirrored room but not from the real one.
        if (!ownRoom(this->kind)) {
            reflection = std::make_unique<scene::PropModel>(device, files, room.model);
            for (const char* part : {"show_plinth", "resessft", "show_floor", "scrapfloor1", "ssb_tree"})
                reflection->setHidden(part, true);
        }
        // The room is split over two models so that the plinth can turn while the walls stand
        // still. Each hides what the other shows, or the plinth would be drawn twice.
        if (this->kind == Showroom) {
            plinth = std::make_unique<scene::PropModel>(device, files, room.model);
            plinth->setHidden("show_room1", true);
            plinth->setHidden("show_floor", true);
            scene->setHidden("show_plinth", true);
            scene->setHidden("resessft", true);
            if (const auto centre = plinth->nodeTransform("show_plinth"))
                plinthCentre = centre->translation();
        }
        shadow = std::make_unique<scene::PropModel>(device, files, "gen_shadow");
        neon = std::make_unique<scene::PropModel>(device, files, "gen_neon");
    } catch (const std::exception& e) {
        core::log(kViewFailure, std::string(kShowroomArea) + ": " + e.what());
    }
    this->gameFolder = gameFolder;
    carName = car;
    try {
        // Kept in a member because `setLook` builds the same car from it again.
        preread = scene::CarModel::readAhead(gameFolder, carName, true);
        this->car = std::make_unique<scene::CarModel>(device, gameFolder, carName, nullptr, &look, true, preread,
                                                      nullptr);
        takeLook(look);
    } catch (const std::exception& e) {
        core::log(kViewFailure, std::string(kShowroomArea) + ": " + e.what());
    }
    readViewAtmosphere(device, files, gameFolder, room.atmosphere, kShowroomArea, atmosphere, &environment.handle);
    // `tick` limits the showroom's heading to 0.5 either side of 0, so the default of -1.57 would
    // be forced to the edge at -0.5.
    if (this->kind == Showroom) {
        heading = 0;
        pitch = -0.2f;
    }
    // Only the starting camera; the ticks glide from here towards the orbit.
    if (this->kind == Garage) {
        viewPosition = {-183.37f, 165.84f, 543.664f};
        viewYaw = 2.6999977f;
        viewPitch = -0.20904426f;
    } else if (this->kind == RollingRoad) {
        viewPosition = {-400, 120, 0};
        viewPitch = -0.17324567f;
    }
    if (this->kind == RollingRoad) {
        try {
            for (auto& roller : rollers)
                roller = std::make_unique<scene::PropModel>(device, files, "ROLLING_ROAD");
        } catch (const std::exception& e) {
            core::log(kViewFailure, std::string("dynamometer: ") + e.what());
        }
    }
}

ShowroomView::~ShowroomView() = default;

// Needs `car` to be set, so it runs only after the build has succeeded.
void ShowroomView::takeLook(const assets::CarLook& look) {
    neonOn = look.neonShown;
    neonColour = {look.neonColour[0], look.neonColour[1], look.neonColour[2], 1};
    car->setLights(false, false, false);
    car->setWheelPose(0, 0, 0, 0);
    car->setWheelPose(1, 0, 0, 0);
}

void ShowroomView::setLook(const assets::CarLook& look) {
    const auto start = std::chrono::steady_clock::now();
    try {
        // The new car is built beside the old one and receives a pointer to it, so the old car
        // must live until the constructor returns. The members change only after the calls that
        // may throw, which keeps the old car and its neon together on failure.
        auto rebuilt = std::make_unique<scene::CarModel>(device, gameFolder, carName, nullptr, &look, true, preread,
                                                         car.get());
        rebuilt->setLights(false, false, false);
        rebuilt->setWheelPose(0, 0, 0, 0);
        rebuilt->setWheelPose(1, 0, 0, 0);
        rebuilt->setPlacement(turnMatrix(-spin));
        car = std::move(rebuilt);
        neonOn = look.neonShown;
        neonColour = {look.neonColour[0], look.neonColour[1], look.neonColour[2], 1};
    } catch (const std::exception& e) {
        core::log(kViewFailure, std::string(kShowroomArea) + ": " + e.what());
        return;
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    core::log(0, "showroom: the car rebuilt for its look in " + std::to_string(elapsed.count()) + " ms");
}

void ShowroomView::setStick(float x, float y) {
    stickX = x;
    stickY = y;
}

// Only the target of the orbit is pinned. The camera still glides to it, and `tick` still applies
// its limits, so a pitch of -1 ends at -0.628.
void ShowroomView::holdOrbit(float newPitch, float newHeading) {
    hold = true;
    pitch = newPitch;
    heading = wrapAngle(newHeading);
    velocity[0] = 0;
}

core::Vec3 ShowroomView::orbitEye() const {
    return play::orbitEye(kOrbitTarget, ownRoom(kind) ? 500.0f : 425.0f, heading, pitch);
}

void ShowroomView::tick() {
    if (kind == Showroom)
        spin = wrapAngle(spin + 0.0058333334f);
    if (!hold) {
        const float pushHeading = velocity[0] + stickX * kViewTick * 0.2f;
        const float pushPitch = velocity[1] + stickY * kViewTick * 0.2f;
        float h;
        // Touching the stick sets `idle` to 5, and after release it counts down by the tick
        // length. Until it reaches 0 the heading coasts on its remaining velocity; then a slow
        // constant drift takes over, except in the showroom, where the heading stops.
        if (stickX != 0 || stickY != 0) {
            idle = 5;
            h = std::clamp(pushHeading, -0.2f, 0.2f);
        } else if (idle > 0) {
            idle = std::max(idle - kViewTick, 0.0f);
            h = std::clamp(pushHeading, -0.2f, 0.2f);
        } else {
            h = kind == Showroom ? 0.0f : -0.0016666668f;
        }
        const float v = std::clamp(pushPitch, -0.2f, 0.2f);
        heading = wrapAngle(heading + h);
        pitch = wrapAngle(pitch - v);
        // Stored after the limit, so the speed can't build up beyond it: a full 0.2 leaves 0.17
        // for the next tick, then 0.1445 once the stick is released.
        velocity = {h * 0.85f, v * 0.85f};
    }
    // Outside the `hold` test, so pinned angles are limited too.
    pitch = std::clamp(pitch, -0.628f, -0.1f);
    if (kind == Showroom)
        heading = std::clamp(heading, -0.5f, 0.5f);
    const core::Vec3 eye = orbitEye();
    // Covers a tenth of the remaining distance per tick: 100 away becomes 90, then 81. This relies
    // on the fixed tick; run once per frame, the glide would depend on the frame rate.
    viewPosition += (eye - viewPosition) * 0.1f;
    // Aimed from the orbit's eye, not from the gliding `viewPosition`, so the angles head for the
    // view the camera will have once it arrives.
    const core::Vec3 d = kOrbitTarget - eye;
    const float yaw = std::atan2(d.x, d.z);
    const float elevation = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    // Wrapping the difference first takes the short way round: from 3.1 to -3.1 it is about 0.083
    // rather than -6.2, so the yaw moves by 0.0083.
    viewYaw = wrapAngle(wrapAngle(yaw - viewYaw) * 0.1f + viewYaw);
    viewPitch = wrapAngle(wrapAngle(elevation - viewPitch) * 0.1f + viewPitch);
}

void ShowroomView::step(float dt) {
    clock += dt;
    // A long frame runs several ticks and a short one may run none; the remainder stays in
    // `clock`.
    while (clock >= kViewTick) {
        clock -= kViewTick;
        tick();
    }
    if (car && kind != RollingRoad)
        car->setPlacement(turnMatrix(-spin));
}

void ShowroomView::pose(const physics::Vehicle& vehicle, float dt) {
    if (!car)
        return;
    car->setPlacement(vehicle.placement());
    const std::size_t n = vehicle.wheels.size();
    // The rollers sit under the axles of wheels 0 and 2. With fewer than three wheels they keep
    // their earlier positions.
    if (n > 2) {
        rollerPositions[0] = {0, -3, vehicle.wheels[0].centre.z};
        rollerPositions[1] = {0, -3, vehicle.wheels[2].centre.z};
    }
    // Separate from `clock`, because `step` and `pose` each add their own `dt`; a shared clock
    // would count the time twice.
    wheelClock += dt;
    while (wheelClock >= kViewTick) {
        wheelClock -= kViewTick;
        // Converts a rate per second to a sixtieth of a second, so a speed of 30 adds 0.5 per
        // tick. The limit of four is the size of `wheelAngles`.
        for (std::size_t i = 0; i < std::min<std::size_t>(n, 4); ++i)
            wheelAngles[i] += vehicle.wheels[i].speed / 60;
        if (n > 0)
            rollerAngle += vehicle.wheels[0].speed * 0.0175f;
    }
    // Runs on every call, even without a tick, so lift and steering follow the vehicle directly
    // while the rolling angle advances in ticks.
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 4); ++i)
        car->setWheelPose(static_cast<int>(i), vehicle.wheels[i].lift, vehicle.wheels[i].steerAngle, wheelAngles[i]);
    for (auto& roller : rollers) {
        if (!roller)
            continue;
        roller->setSpin("ROLLINGFRONT", -rollerAngle);
        roller->setSpin("ROLLINGREAR", rollerAngle);
    }
}

core::Mat4 ShowroomView::fitted(const scene::PropModel& prop) const {
    return car ? fitUnderCar(*car, prop, 1.0f) : core::Mat4{};
}

void ShowroomView::draw(gfx::Device& target, const scene::UiScreen::ViewRect& rect) const {
    ViewCamera camera{lookAlong(viewPosition, yawPitchForward(viewYaw, viewPitch)), viewPosition, 1, 10, 5000000};
    if (!beginMenuView(target, rect, camera, widescreen, atmosphere, environment.handle))
        return;
    const core::Mat4 turn = turnMatrix(-spin);
    // Flips heights about the floor at 0: a point at 50 lands at -50.
    const core::Mat4 mirror = scaleMatrix(1, -1, 1);
    if (reflection)
        reflection->draw(target, mirror, nullptr, true, false);
    // Tied to the mirrored room, so kinds without one show no mirrored car.
    if (car && reflection)
        car->drawReflection(target, mirror);
    // The rolling road's room is lowered by 3, the same height that `pose` gives the rollers.
    if (scene)
        scene->draw(target, kind == RollingRoad ? core::Mat4::translated({0, -3, 0}) : core::Mat4{}, nullptr, false,
                    false);
    if (rollers[0]) {
        // A half turn short of pi by 0.0016.
        core::Mat4 front = turnMatrix(3.14f);
        // Writes the translation column directly, which moves the roller without changing its
        // turn.
        front.at(0, 3) = rollerPositions[0].x;
        front.at(1, 3) = rollerPositions[0].y;
        front.at(2, 3) = rollerPositions[0].z;
        rollers[0]->draw(target, front, nullptr, false, false);
    }
    if (rollers[1])
        rollers[1]->draw(target, core::Mat4::translated(rollerPositions[1]), nullptr, false, false);
    // Uses the same `-spin` as the car's placement in `step`, so the car and plinth turn together.
    if (plinth)
        plinth->draw(target, turnAbout(turn, plinthCentre), nullptr, false, false);
    if (car)
        car->draw(target);
    if (shadow)
        shadow->draw(target, ownRoom(kind) ? turn * fitted(*shadow) : turn, nullptr, false, false);
    if (neon && ownRoom(kind) && neonOn)
        neon->draw(target, turn * fitted(*neon), neonColour.data(), false, true);
    target.endView();
}

}  // namespace play
