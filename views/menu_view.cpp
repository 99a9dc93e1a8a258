/*
 * Prepares what a small 3D view on a menu page needs before it draws: archives, lighting, camera
 * matrices and a GPU view limited to part of the output. The loaders read from the GameFiles they
 * are given, so its archives are mounted first. A matrix from lookAlong and the same eye then go
 * into a ViewCamera for beginMenuView, with the lighting beside it. Nothing is kept between calls.
 */
#include "views/menu_view.h"

#include <cmath>
#include <exception>
#include <numbers>
#include <string>

#include "core/log.h"
#include "scene/atmosphere_file.h"
#include "scene/car_model.h"
#include "scene/environment_map.h"
#include "scene/prop_model.h"

namespace play {

void mountViewArchives(core::GameFiles& files, bool cars) {
    files.mount("ui.dat");
    files.mount("textures.dat");
    if (cars)
        files.mount("cartextures.dat");
    files.mount("mesh.dat");
    files.mount("models.dat");
}

std::unique_ptr<scene::PropModel> loadMapCity(gfx::Device& device, core::GameFiles& files, const std::string& area) {
    try {
        auto city = std::make_unique<scene::PropModel>(device, files, "orvel_city");
        city->setHidden("orvelcity_root", true);
        return city;
    } catch (const std::exception& e) {
        core::log(kViewFailure, area + ": " + e.what());
        return nullptr;
    }
}

void readViewAtmosphere(gfx::Device& device, const core::GameFiles& files, const std::string& gameFolder,
                        const std::string& name, const std::string& area, gfx::Atmosphere& lighting,
                        unsigned* environment) {
    const std::string path = "atmospheres\\" + name + ".atm";
    const auto bytes = files.read(path);
    if (!bytes) {
        core::log(kViewFailure, area + ": no " + path);
        return;
    }
    // Parsing comes before the assignment, so an exception here reaches the caller with the old
    // lighting still in place.
    const assets::AtmosphereFile atmosphere(std::string(bytes->begin(), bytes->end()));
    lighting = scene::viewAtmosphere(atmosphere);
    if (environment)
        *environment = scene::sceneEnvironment(device, gameFolder, atmosphere);
}

// The offset is the reverse of yawPitchForward(-heading, pitch), so that direction looks from the
// eye back at the target. At distance 10, heading 0 and pitch -30 degrees the eye stands 5 above
// the target and 8.66 towards -z.
core::Vec3 orbitEye(const core::Vec3& target, float distance, float heading, float pitch) {
    return target + distance * core::Vec3{std::sin(heading) * std::cos(pitch), -std::sin(pitch),
                                          -std::cos(heading) * std::cos(pitch)};
}

core::Mat4 lookAlong(const core::Vec3& eye, core::Vec3 forward) {
    if (forward.lengthSquared() > 0)
        forward = forward.normalised();
    // +y cross forward: (0, 0, 1) gives right (1, 0, 0). A vertical forward gives zero, which the
    // check below keeps from being divided; right and up then stay zero, so a camera's pitch must
    // stop short of straight up or down.
    core::Vec3 right{forward.z, 0, -forward.x};
    if (right.lengthSquared() > 0)
        right = right.normalised();
    const core::Vec3 up = forward.cross(right);
    core::Mat4 out;
    const core::Vec3 rows[3] = {right, up, forward};
    for (int r = 0; r < 3; ++r) {
        out.at(r, 0) = rows[r].x;
        out.at(r, 1) = rows[r].y;
        out.at(r, 2) = rows[r].z;
        out.at(r, 3) = -rows[r].dot(eye);
    }
    return out;
}

core::Vec3 yawPitchForward(float yaw, float pitch) {
    return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

core::Mat4 turnMatrix(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    core::Mat4 out;
    out.m = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
    return out;
}

// Sets only three diagonal entries and so relies on a new Mat4 being the identity.
core::Mat4 scaleMatrix(float x, float y, float z) {
    core::Mat4 out;
    out.at(0, 0) = x;
    out.at(1, 1) = y;
    out.at(2, 2) = z;
    return out;
}

float horizontalAngle(float factor, bool widescreen) {
    const float angle = factor * 0.35f * std::numbers::pi_v<float>;
    return widescreen ? angle * 1.3333334f : angle;
}

// Factor 1 gives 63 degrees across and about 49 down, or 84 and about 62 on widescreen, where `m`
// enlarges the finished angle.
float verticalAngle(float factor, bool widescreen) {
    const float k = widescreen ? 0.5625f : 0.75f;
    const float m = widescreen ? 1.15f : 1.0f;
    return 2 * std::atan(std::tan(horizontalAngle(factor, widescreen) / 2) * k) * m;
}

// Rounds to the nearest whole turn, so 3.5 becomes about -2.78.
float wrapAngle(float value) { return std::remainder(value, 2 * std::numbers::pi_v<float>); }

bool beginMenuView(gfx::Device& device, const scene::UiScreen::ViewRect& rect, const ViewCamera& camera,
                   bool widescreen, const gfx::Atmosphere& lighting, unsigned environment) {
    // The negated test refuses a NaN size along with zero, before the divisions below.
    if (!(rect.outputWidth > 0) || !(rect.outputHeight > 0))
        return false;
    gfx::FrameParams params;
    params.view = camera.view;
    params.eye = camera.eye;
    params.fovY = verticalAngle(camera.fieldOfView, widescreen);
    params.fovX = horizontalAngle(camera.fieldOfView, widescreen);
    params.nearPlane = camera.nearPlane;
    params.farPlane = camera.farPlane;
    params.lit = true;
    params.atmosphere = lighting;
    params.environment = environment;
    const float area[4] = {rect.x / rect.outputWidth, rect.y / rect.outputHeight, rect.width / rect.outputWidth,
                           rect.height / rect.outputHeight};
    device.beginView(params, area);
    return true;
}

core::Mat4 fitUnderCar(const scene::CarModel& car, const scene::PropModel& prop, float lengthScale) {
    const float propWidth = prop.boundsMax.x - prop.boundsMin.x;
    const float propLength = prop.boundsMax.z - prop.boundsMin.z;
    // A prop 5 wide under a car 2 wide gets 1.25 x 2 / 5 = 0.5 and so ends 2.5 wide.
    const float sx = propWidth > 0 ? 1.25f * (car.modelMax.x - car.modelMin.x) / propWidth : 1.0f;
    const float sz = propLength > 0 ? lengthScale * (car.modelMax.z - car.modelMin.z) / propLength : 1.0f;
    return scaleMatrix(sx, 1, sz);
}

}  // namespace play
