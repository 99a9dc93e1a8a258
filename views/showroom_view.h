// One car standing in one of the game's garage-like scenes: the turning plinth of the showroom,
// the dealer's room, the scrapyard, a character's own garage or the rolling road. The camera
// orbits the car under the right stick or drifts by itself; the floor shows a mirrored copy of
// the room and the car.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/game_files.h"
#include "core/math.h"
#include "gamedata/car_look.h"
#include "platform/gfx_device.h"
#include "race/vehicle.h"
#include "scene/car_model.h"
#include "scene/prop_model.h"
#include "ui/ui_screen.h"
#include "views/menu_view.h"

namespace play {

class ShowroomView {
public:
    enum Kind : int { Showroom = 0, Dealer = 1, Scrapyard = 2, Garage = 3, RollingRoad = 4 };

    // `garageScene` is the scene model of `Garage` as the game's files name it; empty, the
    // program's own setting `kGarageScene`.
    ShowroomView(gfx::Device& device, const std::string& gameFolder, bool widescreen, Kind kind,
                 const std::string& car, const assets::CarLook& look, const std::string& garageScene = {});
    ~ShowroomView();
    ShowroomView(const ShowroomView&) = delete;
    ShowroomView& operator=(const ShowroomView&) = delete;

    // Rebuilds the car for a new look; on failure the old car stays.
    void setLook(const assets::CarLook& look);
    // The right stick every showroom view follows.
    static void setStick(float x, float y);
    // Pins the orbit: the stick and the drift no longer move it.
    void holdOrbit(float pitch, float heading);
    void step(float dt);
    // Poses the car, its wheels and the rollers from a running vehicle.
    void pose(const physics::Vehicle& vehicle, float dt);
    void draw(gfx::Device& target, const scene::UiScreen::ViewRect& rect) const;
    core::Vec3 orbitEye() const;
    void tick();
    // The scale that fits a ground prop under the car.
    core::Mat4 fitted(const scene::PropModel& prop) const;

    gfx::Device& device;
    bool widescreen = false;
    Kind kind = Scrapyard;
    core::GameFiles files;
    OwnedTexture environment;
    std::unique_ptr<scene::PropModel> scene;
    std::unique_ptr<scene::PropModel> reflection;
    std::unique_ptr<scene::PropModel> plinth;
    std::unique_ptr<scene::PropModel> shadow;
    std::unique_ptr<scene::PropModel> neon;
    bool neonOn = false;
    std::array<float, 4> neonColour{1, 1, 1, 1};
    std::unique_ptr<scene::CarModel> car;
    gfx::Atmosphere atmosphere;
    core::Vec3 plinthCentre;
    float spin = 0;
    float heading = -1.57f;
    float pitch = -0.12f;
    std::array<float, 2> velocity{};  // heading and pitch change per tick
    float idle = 0;
    core::Vec3 viewPosition{0, 70, 0};
    float viewYaw = 1.5707964f;
    float viewPitch = -0.10727885f;
    float clock = 0;
    std::string gameFolder;
    std::string carName;
    scene::CarModel::PreRead preread;
    std::array<std::unique_ptr<scene::PropModel>, 2> rollers;
    std::array<core::Vec3, 2> rollerPositions{};
    float rollerAngle = 0;
    float wheelClock = 0;
    std::array<float, 4> wheelAngles{};
    bool hold = false;

private:
    void takeLook(const assets::CarLook& look);
};

// The scene model of `Garage`: a character's first name followed by "_garage1". The game's files
// show which characters have one (the names found at start-up); this one stands in without them.
extern const char* const kGarageScene;

}  // namespace play
