// The opening of a race before its countdown: the track's scripted fly-by from the game's intro
// camera file, a caption with the district's name while it runs, then a short sweep across the
// front of the starting grid. When it ends, by itself or skipped by the player, it starts the
// race's countdown; without an intro camera file the countdown starts at once.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/math.h"
#include "gamedata/intro_camera.h"
#include "gamedata/route_spline.h"
#include "platform/gfx_device.h"
#include "platform/input_actions.h"
#include "ui/ui_screen.h"

namespace physics {
class CollisionMesh;
}
namespace scene {
class TrackModel;
}

namespace game {

struct Replay;

// Plays the shots of an intro camera file: each shot holds its first key, then moves through its
// keys along a Catmull-Rom curve with the rotation turning along the shorter arc.
class TrackIntro {
public:
    explicit TrackIntro(std::vector<assets::IntroShot> camera);

    void show(const assets::IntroKey& key);
    // False once every shot has played.
    bool update(float dt);
    core::Mat4 viewMatrix() const;

    std::vector<assets::IntroShot> camera;
    std::uint64_t shot = 0;
    float keyPos = 0;    // key index plus the fraction toward the next key
    float shotTime = 0;  // time spent holding the shot's first key
    float cutTimer = 0;
    // 0 to 1 over the second after a cut between shots, -1 otherwise; the race blends the cut
    // through its motion blur while it is 0 or more.
    float cutBlend = -1;
    bool finished = false;
    core::Vec3 eye;
    std::array<float, 4> rotation = {1, 0, 0, 0};  // w, x, y, z
    float lens = 1;
};

// Slides across the front of the starting grid, looking at the followed car.
class PreStartCamera {
public:
    PreStartCamera(const std::vector<assets::GridPoint>& grid, const physics::CollisionMesh* mesh);

    void update(float dt, core::Vec3 target);
    core::Mat4 viewMatrix() const;

    core::Vec3 from;
    core::Vec3 to;
    core::Vec3 eye;
    float progress = 0;
    float yaw = 0;
    float pitch = 0;
};

}  // namespace game

namespace play {

class RaceOpening {
public:
    // What the opening needs of the race driver: where the followed car is drawn, and releasing
    // the start into the countdown.
    class Driver {
    public:
        virtual ~Driver() = default;
        // The drawn position of the player's car, or of the followed car without one.
        virtual core::Vec3 followedPosition() const = 0;
        // Clears the start hold and sets the race clock.
        virtual void releaseStart(float raceClock) = 0;
    };

    // The race clock and the replay's countdown when the countdown starts.
    static constexpr float kCountdownClock = -4;
    static constexpr float kReplayCountdown = 4;
    static constexpr float kCaptionSeconds = 10;

    // Reads the intro camera file `routeName` + "_intro.cam" of "scripts.dat", the caption line
    // and the district of `trackName`: that of "districts.toml", else the district word the game's
    // route lines give the track in `trackDistricts` (by lower-cased track name). Without an intro
    // file, or when it or the districts table is damaged (logged at level 3), it starts the
    // countdown at once.
    RaceOpening(const std::string& gameFolder, const std::string& trackName, const std::string& routeName,
                std::vector<assets::GridPoint> grid, const physics::CollisionMesh* mesh, Driver& driver,
                game::Replay& replay, const std::map<std::string, std::string>& trackDistricts = {});
    // The same for a loaded track: its route name and grid points.
    RaceOpening(const std::string& gameFolder, const std::string& trackName, const scene::TrackModel& track,
                const physics::CollisionMesh* mesh, Driver& driver, game::Replay& replay,
                const std::map<std::string, std::string>& trackDistricts = {});

    // True on the frame the opening ends.
    bool update(float dt, const input::Actions& driving, const input::Actions& menu);
    // False when the opening shows nothing.
    bool camera(core::Mat4& view, core::Vec3& eye, float& fovScale) const;
    // The caption's alpha now; below 0 when no caption is drawn.
    float captionAlpha() const;
    void drawCaption(gfx::Device& device, scene::UiScreen& screen, float width, float height) const;
    // Ends the opening at once and starts the countdown.
    void end();

    int state = 0;  // 0 done, 1 fly-by, 2 pre-start sweep
    std::vector<assets::GridPoint> grid;
    const physics::CollisionMesh* mesh = nullptr;
    Driver* driver = nullptr;
    game::Replay* replay = nullptr;
    std::optional<game::TrackIntro> intro;
    std::optional<game::PreStartCamera> preStart;
    float flyTime = 0;
    float preStartTime = 0;
    std::string caption;
    std::string district;
};

}  // namespace play
