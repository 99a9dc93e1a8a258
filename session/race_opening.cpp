/*
 * Turns intro keys and grid points into a camera for each frame until the countdown may start.
 * RaceOpening is a small state machine: its constructor loads the shots and enters state 1,
 * update() runs TrackIntro and then PreStartCamera, and end() drops to state 0 and sets the race
 * clock and the replay's countdown. camera() and drawCaption() only read what the last update()
 * left, so update() has to run before them to show the current frame. The driver, the replay and
 * the collision mesh are held as pointers and must outlive the opening.
 */
#include "session/race_opening.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "effects/effect_defs.h"
#include "gamedata/game_text.h"
#include "race/collision_mesh.h"
#include "race/replay.h"
#include "scene/track_model.h"

namespace game {
namespace {

core::Vec3 keyPosition(const assets::IntroKey& key) { return {key.x, key.y, key.z}; }

// Gives p1 at f = 0 and p2 at f = 1; p0 and p3 only shape the tangents there, so neighbouring
// segments join without a kink.
core::Vec3 catmullRom(core::Vec3 p0, core::Vec3 p1, core::Vec3 p2, core::Vec3 p3, float f) {
    return 0.5f * (2 * p1 + (p2 - p0) * f + (2 * p0 - 5 * p1 + 4 * p2 - p3) * (f * f) +
                   (3 * p1 - p0 - 3 * p2 + p3) * (f * f * f));
}

// Spherical interpolation of two unit quaternions along the shorter arc.
std::array<float, 4> slerp(const std::array<float, 4>& a, std::array<float, 4> b, float f) {
    float cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // A quaternion and its negative are the same rotation, so flipping b when the cosine is
    // negative picks the shorter way round.
    if (cosine < 0) {
        for (float& value : b)
            value = -value;
        cosine = -cosine;
    }
    // Rounding can lift the cosine of two equal rotations just above 1, where acos would give NaN.
    const float angle = std::acos(std::min(1.0f, cosine));
    float wa = 1 - f;
    float wb = f;
    // For nearly equal rotations the sine goes to 0 and the division would blow up, so the plain
    // linear weights stay in use.
    if (angle >= 1e-6f) {
        const float sine = std::sin(angle);
        wa = std::sin((1 - f) * angle) / sine;
        wb = std::sin(f * angle) / sine;
    }
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = wa * a[i] + wb * b[i];
    return out;
}

// The pitch and yaw from `eye` toward `target`; far targets are aimed a little above.
void aimAt(core::Vec3 eye, core::Vec3 target, float& pitch, float& yaw) {
    const core::Vec3 d = target - eye;
    const float r = std::hypot(d.x, d.z);
    // No raise up to 2000 units away, then growing toward 120: at 4000 units it is 120 * (1 - 0.5)
    // = 60. The test on r keeps a target straight above or below from dividing by 0.
    const float raise = r > 0 ? 120 * std::clamp(1 - 2000 / r, 0.0f, 1.0f) : 0.0f;
    pitch = std::atan2(d.y + raise, r);
    // The sign is the one PreStartCamera::viewMatrix() undoes with -sin(yaw); change both
    // together.
    yaw = -std::atan2(d.x, d.z);
}

constexpr float kCastTop = 1000000;
constexpr float kCastLength = 2000000;
// The sweep's eye stands this high above the ground at each end.
constexpr float kSweepHeight = 65;
// How far in front of the grid's front row the sweep runs.
constexpr float kSweepDistance = 400;
// Share of the run covered per second, so the whole run would take about 3.3 s.
constexpr float kSweepSpeed = 0.3f;

}  // namespace

// Without shots the intro is finished from the start and update() never indexes `camera`.
// Otherwise the first key is shown now, so the view is valid before the first update().
TrackIntro::TrackIntro(std::vector<assets::IntroShot> shots) : camera(std::move(shots)) {
    finished = camera.empty();
    if (!finished && !camera[0].keys.empty())
        show(camera[0].keys[0]);
}

void TrackIntro::show(const assets::IntroKey& key) {
    eye = keyPosition(key);
    rotation = key.rotation;
    lens = key.lens;
}

bool TrackIntro::update(float dt) {
    if (finished)
        return false;
    // Runs beside the shot's own timing: cutTimer falls from 1 to 0 while cutBlend rises from 0,
    // then drops to -1 to mark the blend as over.
    if (cutTimer > 0) {
        cutTimer -= dt;
        cutBlend = cutTimer > 0 ? 1 - cutTimer : -1;
    }
    const assets::IntroShot& current = camera[shot];
    const std::vector<assets::IntroKey>& keys = current.keys;
    // The hold delays the key movement: keyPos stays at 0 until shotTime has reached the shot's
    // hold time.
    if (shotTime < current.hold && !keys.empty()) {
        shotTime += dt;
        show(keys[0]);
        return true;
    }

    const std::size_t count = keys.size();
    // A huge position (a key time of 0) counts as past the last key.
    const auto index = [count](float position) {
        return position >= static_cast<float>(count) ? count : static_cast<std::size_t>(std::max(0.0f, position));
    };
    // A key's duration is the time from it to the next key, so with 2 s a frame of 0.02 s moves
    // keyPos by 0.01. The bound check also covers a shot without keys, which then ends at once
    // below.
    if (const std::size_t c = index(keyPos); c < count)
        keyPos += dt / std::max(1e-6f, keys[c].duration);
    const std::size_t c = index(keyPos);
    // The shot has run out. The new shot's first pose appears on the next update; until then the
    // camera keeps the last one.
    if (c >= count) {
        shotTime = 0;
        keyPos = 0;
        ++shot;
        if (shot < camera.size()) {
            cutTimer = 1;
            cutBlend = 0;
            return true;
        }
        // `shot` is now past the end of `camera`, so this flag must be set to stop later calls
        // from indexing it.
        finished = true;
        cutBlend = -1;
        return false;
    }
    // The last key has nothing to move toward, so it stands still for its own duration before the
    // shot ends.
    if (c + 1 == count) {
        show(keys[c]);
        return true;
    }
    const float f = keyPos - static_cast<float>(c);
    // Neighbours beyond either end repeat the end key: on the first segment p0 is key 0 again. The
    // index is signed because ci - 1 is -1 there.
    const auto at = [&](std::ptrdiff_t i) -> const assets::IntroKey& {
        return keys[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(count) - 1))];
    };
    const auto ci = static_cast<std::ptrdiff_t>(c);
    eye = catmullRom(keyPosition(at(ci - 1)), keyPosition(at(ci)), keyPosition(at(ci + 1)), keyPosition(at(ci + 2)),
                     f);
    rotation = slerp(keys[c].rotation, keys[c + 1].rotation, f);
    lens = keys[c].lens + (keys[c + 1].lens - keys[c].lens) * f;
    return true;
}

// Forward and up are the +Z and +Y axes turned by the quaternion, so the identity rotation looks
// along +Z. The 100 only places a point on the line of sight.
core::Mat4 TrackIntro::viewMatrix() const {
    const auto [w, x, y, z] = rotation;
    const core::Vec3 forward{2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    const core::Vec3 up{2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    return core::Mat4::lookAt(eye, eye + 100 * forward, up);
}

// Lays the run across the grid's direction, taken from the first grid point. An empty grid leaves
// the camera's points as they were initialised.
PreStartCamera::PreStartCamera(const std::vector<assets::GridPoint>& grid, const physics::CollisionMesh* mesh) {
    if (grid.empty())
        return;
    const float heading = grid[0].heading;
    const core::Vec3 forward{std::sin(heading), 0, std::cos(heading)};
    // Perpendicular to `forward` on the ground plane: heading 0 gives forward (0, 0, 1) and side
    // (-1, 0, 0).
    const core::Vec3 side{-std::cos(heading), 0, std::sin(heading)};
    core::Vec3 mean;
    for (const assets::GridPoint& point : grid)
        mean += core::Vec3{point.x, point.y, point.z};
    mean = mean / static_cast<float>(grid.size());
    // Half the grid's width and length, as the largest offsets from its middle. With 150 and 600
    // the run lies 600 + 400 = 1000 units ahead of the middle, from 150 on one side to 150 on the
    // other.
    float across = 0;
    float along = 0;
    for (const assets::GridPoint& point : grid) {
        const core::Vec3 offset = core::Vec3{point.x, point.y, point.z} - mean;
        across = std::max(across, std::fabs(offset.dot(side)));
        along = std::max(along, std::fabs(offset.dot(forward)));
    }
    const float reachAhead = along + kSweepDistance;
    const auto end = [&](float sign) {
        core::Vec3 point = mean + forward * reachAhead + side * (sign * across);
        float ground = mean.y;
        // The grid's mean height stands in when there is no mesh or no ground is found, and is
        // assigned again so that nothing a failed cast wrote is used.
        if (!mesh || !mesh->groundHeight(point.x, point.z, kCastTop, ground, kCastLength))
            ground = mean.y;
        point.y = ground + kSweepHeight;
        return point;
    };
    from = end(1);
    to = end(-1);
    eye = from;
}

void PreStartCamera::update(float dt, core::Vec3 target) {
    // The eye is placed before progress advances, so the first frame shows the start of the run,
    // and the aim comes last because it depends on the new eye.
    eye = from + (to - from) * std::min(1.0f, progress);
    progress += kSweepSpeed * dt;
    aimAt(eye, target, pitch, yaw);
}

core::Mat4 PreStartCamera::viewMatrix() const {
    const core::Vec3 look{-std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    return core::Mat4::lookAt(eye, eye + 100 * look, {0, 1, 0});
}

}  // namespace game

namespace play {
namespace {

// The game text line of the caption's first line.
constexpr std::size_t kCaptionLine = 1798;
constexpr const char* kCaptionFont = "concielian12";
// The fly-by's lens is kept within these.
constexpr float kLensMin = 0.05f;
constexpr float kLensMax = 1.5f;
constexpr float kSweepFov = 0.5f;
// The sweep gives up after this much of its time (6 s at its start) or at the end of its run.
constexpr float kSweepStart = 6;
constexpr float kSweepEnd = 4;

}  // namespace

// `state` stays 0 until the intro file has parsed. end() may run from here, so the driver must
// already be able to take releaseStart().
RaceOpening::RaceOpening(const std::string& gameFolder, const std::string& trackName, const std::string& routeName,
                         std::vector<assets::GridPoint> gridPoints, const physics::CollisionMesh* collision,
                         Driver& raceDriver, game::Replay& raceReplay,
                         const std::map<std::string, std::string>& trackDistricts)
    : grid(std::move(gridPoints)), mesh(collision), driver(&raceDriver), replay(&raceReplay) {
    core::GameFiles files(gameFolder);
    files.mount("scripts.dat");
    const std::string introName = routeName + "_intro.cam";
    // A damaged intro file or districts table costs the race its opening, not the race.
    try {
        if (const auto bytes = files.read(introName)) {
            intro.emplace(assets::parseIntroCamera(*bytes, introName));
            state = 1;
        } else {
            core::log(2, "no intro camera " + introName);
        }
        const std::vector<std::string> lines = assets::readGameText(files);
        if (lines.size() > kCaptionLine)
            caption = lines[kCaptionLine];
        const std::map<std::string, std::string> districts = assets::readByTrack("districts.toml");
        if (const auto found = districts.find(core::toLower(trackName)); found != districts.end())
            district = found->second;
        else if (const auto word = trackDistricts.find(core::toLower(trackName)); word != trackDistricts.end())
            district = word->second;
    } catch (const std::exception& error) {
        core::log(3, std::string("race opening: ") + error.what());
        // The failure may come after state became 1, for instance from the districts table, so
        // both the intro and the state are taken back.
        intro.reset();
        state = 0;
    }
    if (state == 0)
        end();
}

RaceOpening::RaceOpening(const std::string& gameFolder, const std::string& trackName, const scene::TrackModel& track,
                         const physics::CollisionMesh* collision, Driver& raceDriver, game::Replay& raceReplay,
                         const std::map<std::string, std::string>& trackDistricts)
    : RaceOpening(gameFolder, trackName, track.routeName, track.spline.gridPoints, collision, raceDriver,
                  raceReplay, trackDistricts) {}

// Each call sets the clock and the countdown anew, so calling it again later would restart the
// countdown.
void RaceOpening::end() {
    state = 0;
    driver->releaseStart(kCountdownClock);
    replay->countdown = kReplayCountdown;
}

bool RaceOpening::update(float dt, const input::Actions& driving, const input::Actions& menu) {
    if (state == 0)
        return false;
    // When the fly-by ends, the sweep is built and updated in this same call, so no frame is left
    // without a camera.
    if (state == 1) {
        flyTime += dt;
        if (!intro->update(dt)) {
            preStart.emplace(grid, mesh);
            preStartTime = kSweepStart;
            state = 2;
        }
    }
    bool sweepOver = false;
    if (state == 2) {
        preStart->update(dt, driver->followedPosition() + core::Vec3{0, 50, 0});
        preStartTime -= dt;
        // From 6 s down to below 4 s is a little over 2 s, which takes progress to about 0.6; at
        // this speed the time limit comes before the end of the run.
        sweepOver = preStartTime < kSweepEnd || preStart->progress > 1;
    }
    // Either key ends the whole opening, even during the fly-by, rather than moving on to the
    // sweep.
    if (driving.active("CHANGE_CAMERA") || sweepOver || menu.active("SELECT")) {
        end();
        return true;
    }
    return false;
}

// The outputs are left untouched when it returns false.
bool RaceOpening::camera(core::Mat4& view, core::Vec3& eye, float& fovScale) const {
    if (state == 1) {
        view = intro->viewMatrix();
        eye = intro->eye;
        fovScale = std::clamp(intro->lens, kLensMin, kLensMax);
        return true;
    }
    if (state == 2) {
        view = preStart->viewMatrix();
        eye = preStart->eye;
        fovScale = kSweepFov;
        return true;
    }
    return false;
}

float RaceOpening::captionAlpha() const {
    if (state != 1 || caption.empty() || flyTime >= kCaptionSeconds)
        return -1;
    // Fades in between 2 and 3 s and out over the last second.
    return std::clamp(std::min(kCaptionSeconds - flyTime, flyTime - 2), 0.0f, 1.0f);
}

void RaceOpening::drawCaption(gfx::Device& device, scene::UiScreen& screen, float width, float height) const {
    const float alpha = captionAlpha();
    if (alpha < 0)
        return;
    const float colour[4] = {1, 1, 1, alpha};
    const float scale = scene::UiScreen::textScale(width, height);
    const float step = screen.textStep(width, height, kCaptionFont, 20);
    // The caption starts 60 scaled units from the left and 90 above the bottom edge; the district
    // goes one text step lower, in quotes.
    const float x = 60 * scale;
    const float y = height - 90 * scale;
    screen.drawText(device, width, height, kCaptionFont, x, y, caption, colour);
    if (!district.empty())
        screen.drawText(device, width, height, kCaptionFont, x, y + step, "'" + district + "'", colour);
}

}  // namespace play
