// The frame the menus' small 3D views share: their own archive store, the atmosphere that lights
// them, the orbit and look-at cameras, the turn matrix, the field of view and the one GPU view
// they draw into a window element's rectangle.
#pragma once

#include <memory>
#include <string>

#include "core/game_files.h"
#include "core/log.h"
#include "core/math.h"
#include "platform/gfx_device.h"
#include "ui/ui_screen.h"

namespace scene {
class CarModel;
class PropModel;
}  // namespace scene

namespace play {

// What a view cannot find or read leaves an empty place on a menu page, so it is logged as an
// error (written to the log file), naming the file: "<area>: <what failed>".
inline constexpr core::LogLevel kViewFailure = 3;

// Mounts the menu views' archives: "ui.dat", "textures.dat", ("cartextures.dat" for the views
// that show cars), "mesh.dat" and "models.dat", the last searched first. A missing archive throws.
void mountViewArchives(core::GameFiles& files, bool cars);

// The city model "orvel_city" of the map views, its node "orvelcity_root" hidden; null, after logging
// "<area>: <what failed>", when it cannot be loaded.
std::unique_ptr<scene::PropModel> loadMapCity(gfx::Device& device, core::GameFiles& files, const std::string& area);

// Reads "atmospheres\<name>.atm" and fills `lighting` from it; for the car views (`environment`
// not null) also makes the environment cube. A missing file logs "<area>: no atmospheres\<name>.atm"
// and leaves both as they are.
void readViewAtmosphere(gfx::Device& device, const core::GameFiles& files, const std::string& gameFolder,
                        const std::string& name, const std::string& area, gfx::Atmosphere& lighting,
                        unsigned* environment);

// The eye of a camera orbiting `target` at `distance` with heading and pitch in radians: a negative
// pitch lifts it above the target, heading 0 puts it on the -z side.
core::Vec3 orbitEye(const core::Vec3& target, float distance, float heading, float pitch);

// The view matrix of an eye looking along `forward` (any length) with +y up.
core::Mat4 lookAlong(const core::Vec3& eye, core::Vec3 forward);
// The forward direction of a yaw and pitch: (sin y cos p, sin p, cos y cos p).
core::Vec3 yawPitchForward(float yaw, float pitch);

// The turn by `angle` radians about the vertical axis through the origin.
core::Mat4 turnMatrix(float angle);
core::Mat4 scaleMatrix(float x, float y, float z);

// The horizontal and vertical angles of a field-of-view factor.
float horizontalAngle(float factor, bool widescreen);
float verticalAngle(float factor, bool widescreen);

// The remainder of `value` by 2 pi, in -pi..pi.
float wrapAngle(float value);

// One view's set-up for a menu view: lit by `lighting`, with `environment` as its cube.
struct ViewCamera {
    core::Mat4 view;
    core::Vec3 eye;
    float fieldOfView = 1;
    float nearPlane = 10;
    float farPlane = 5000000;
};

// Begins the view in the element's rectangle; false (and nothing begun) when the output has no
// size. The caller issues its draws and ends the view.
bool beginMenuView(gfx::Device& device, const scene::UiScreen::ViewRect& rect, const ViewCamera& camera,
                   bool widescreen, const gfx::Atmosphere& lighting, unsigned environment);

// The scale that fits a ground prop under a car: 1.25 times the car's width by `lengthScale`
// times its length, each 1 when the prop has no extent along it.
core::Mat4 fitUnderCar(const scene::CarModel& car, const scene::PropModel& prop, float lengthScale);

// The fixed camera step of the city map and the showroom, and of the wheel turns.
inline constexpr float kViewTick = 1.0f / 60.0f;

// An environment cube the view owns, given back to the device when the view goes.
class OwnedTexture {
public:
    explicit OwnedTexture(gfx::Device& device) : device_(device) {}
    ~OwnedTexture() {
        if (handle != 0)
            device_.destroyTexture(handle);
    }
    OwnedTexture(const OwnedTexture&) = delete;
    OwnedTexture& operator=(const OwnedTexture&) = delete;

    unsigned handle = 0;

private:
    gfx::Device& device_;
};

}  // namespace play
