/*
 * Picks and animates television-style shots of one car, leaving the result in eye, yaw, pitch and
 * zoom. After start(), each update() re-seeds the generator, advances the shot clock, eases the
 * look offset, cuts once the clock passes shotLength, and then runs the current shot. On a cut,
 * pick() draws a shot and, except for the bumper, calls its place function before the matching
 * per-frame function. The shots share paramA, paramB, paramC and phase but give them different
 * meanings, so a per-frame function relies on its own place function having run first.
 */
#include "session/tv_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "race/collision_mesh.h"
#include "race/route_line.h"

namespace game {
namespace {

constexpr float kTvPi = std::numbers::pi_v<float>;
// The look point sits this far above the car's position.
constexpr float kLookRaise = 50;
// Cars closer to the eye than this lift it (trackside, tracking) or shake it (road).
constexpr float kNearCar = 250;
// Ground casts start this high and reach this far down.
constexpr float kCastTop = 1000000;
constexpr float kCastLength = 2000000;
// In practice trackside() ends the shot, by shortening shotLength once the car is out of range or
// hidden.
constexpr float kTracksideShotLength = 9999;
constexpr float kRoadShotLength = 3;

core::Vec3 positionOf(const core::Mat4& placement) { return placement.translation(); }
core::Vec3 forwardOf(const core::Mat4& placement) {
    return {placement.at(0, 2), placement.at(1, 2), placement.at(2, 2)};
}

float tvWrapAngle(float angle) {
    // remainder subtracts the nearest whole number of turns, so the result lies between -pi and
    // pi: 3.5 becomes about -2.78.
    angle = std::remainder(angle, 2 * kTvPi);
    return angle;
}

bool isTracksideIndex(unsigned index) { return (index >= 1 && index <= 6) || index >= 14; }
bool isRoadIndex(unsigned index) { return index == 9 || index == 10; }
// Entries whose kind may not follow itself: the tracking, bumper and road entries.
bool mayNotRepeat(unsigned index) { return index == 0 || (index >= 7 && index <= 13); }

// Truncates a position to a whole number the way the tracking shot's seed wants it, with values
// outside 32 bits (or not numbers at all) brought into range instead of converting with
// undefined behaviour.
std::int32_t wholeUnits(float value) {
    // std::clamp passes a NaN through unchanged, so it has to be caught before the conversion.
    if (std::isnan(value))
        return 0;
    // The clamp works in double because the largest 32-bit integer is exact there; as a float it
    // rounds up to 2^31, which no longer fits.
    const double clamped = std::clamp(static_cast<double>(value), double{std::numeric_limits<std::int32_t>::min()},
                                      double{std::numeric_limits<std::int32_t>::max()});
    return static_cast<std::int32_t>(clamped);
}

}  // namespace

void TvCamera::start() {
    active = true;
    shot = kNone;
    shotTime = 0;
    // With no shot chosen yet, the camera keeps its pose until these first five seconds have run
    // out.
    shotLength = 5;
    firstShot = true;
    cutBlend = 1;
    cutPending = false;
}

void TvCamera::update(const Inputs& in, float dt) {
    if (!active)
        return;
    // A negative or NaN dt becomes 0, so the shot clock cannot run backwards.
    const float step = std::max(0.0f, dt);
    // Re-seed from the frame and the shot clock before this frame's advance.
    const double clock = std::clamp(static_cast<double>(shotTime) * 10000, -1e15, 1e15);
    const auto clockTicks = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::nearbyint(clock)));
    // A multiply-add step with the C runtime's rand constants; the unsigned arithmetic wraps on
    // overflow.
    rng.state = (frameCount + 1u + clockTicks) * 214013u + 2531011u;
    ++frameCount;

    if (!holdClock)
        shotTime += step;
    // A hold lasts for one update and must be set again to freeze the shot clock longer.
    holdClock = false;
    updateLook(in, step);
    if (cutBlend < 1)
        cutBlend = std::min(1.0f, cutBlend + 2 * step);
    if (shotTime > shotLength) {
        // A cut takes two updates: the first restarts cutBlend at 0 while the old shot still runs,
        // the second picks the new shot. cutBlend then climbs at 2 per second, reaching 1 after
        // half a second.
        if (cutPending) {
            cutPending = false;
            pick(in);
        } else {
            cutPending = true;
            cutBlend = 0;
        }
    }

    switch (shot) {
    case kBumper:
        bumper(in);
        break;
    case kFixed:
        snapLook(lookPoint(in));
        break;
    case kTrackside:
        trackside(in, step);
        break;
    case kTracking:
        tracking(in, step);
        break;
    case kRoad:
        road(in, step);
        break;
    default:
        break;
    }
}

// Draws until the entry is allowed. Only trackside may follow itself: after a tracking shot, index
// 12 is drawn again, while index 3 is accepted even after a trackside shot.
void TvCamera::pick(const Inputs& in) {
    unsigned index = 0;
    unsigned kind = kNone;
    do {
        index = static_cast<unsigned>(rng.next()) % kShots.size();
        kind = kShots[index];
    } while (kind == shot && mayNotRepeat(index));
    shot = kind;

    switch (shot) {
    case kBumper:
        bumper(in);
        break;
    case kTrackside:
        placeTrackside(in);
        trackside(in, 0.02f);
        break;
    case kTracking:
        placeTracking(in);
        tracking(in, 0.02f);
        break;
    case kRoad:
        placeRoad(in);
        road(in, 0.02f);
        break;
    default:
        break;
    }

    // The clock and length are set after the shot's first run, because trackside() may have just
    // shortened shotLength using the old shot's time.
    shotTime = 0;
    const float length = rng.unit() * 5 + 3;
    shotLength = isTracksideIndex(index) ? kTracksideShotLength : isRoadIndex(index) ? kRoadShotLength : length;
    firstShot = false;
}

void TvCamera::bumper(const Inputs& in) {
    core::Vec3 forward = forwardOf(in.placement);
    if (in.chased) {
        eye = in.placement.transformPoint({0, 40, -85});
        forward = -forward;
    } else {
        eye = in.placement.transformPoint({0, 40, 130});
    }
    yaw = -std::atan2(forward.x, forward.z);
    // Rounding can leave the axis slightly longer than 1, for which asin would give NaN.
    pitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f));
    zoom = in.lens;
}

// Tries spots around a route point ahead, moving the point nearer each time a wall hides the car;
// if none has a clear view, the last one stays.
void TvCamera::placeTrackside(const Inputs& in) {
    const core::Vec3 car = positionOf(in.placement);
    float ahead = 1.0f;
    for (int attempt = 0; attempt < 11; ++attempt) {
        core::Vec3 point = car;
        float heightA = car.y;
        float heightB = car.y;
        if (in.route) {
            // At a speed of 30 the first try lies 24000 units along the route and the second
            // 21600.
            const float s = std::clamp(in.forwardSpeed, 10.0f, 50.0f) * ahead * 800;
            point = in.route->pointAt(in.routeDistance + s);
            heightA = in.route->pointAt(in.routeDistance + s / 2).y;
            heightB = in.route->pointAt(in.routeDistance + 1.5f * s).y;
        }
        paramB = point.y + 100;
        phase = -kTvPi / 2;
        const float u1 = rng.unit();
        const float u2 = rng.unit();
        const float u3 = rng.unit();
        const float u4 = rng.unit();
        paramA = u1;
        // The crane ends at paramA + paramC, which is either 1 or 0. With u1 = 0.3 it starts 175
        // above the route point and either rises to 350 or sinks to 100.
        paramC = u2 > 0.5f ? 1 - u1 : -u1;
        core::Vec3 candidate{point.x + (u3 - 0.5f) * 2000, point.y + 100 + 250 * u1, point.z + (u4 - 0.5f) * 2000};
        if (core::Vec3 hit; wallBetween(in, point, candidate, &hit))
            candidate = point + (hit - point) * 0.9f;
        // A hill between the car and the camera keeps the crane small.
        const float meanHeight = (car.y + candidate.y) / 2;
        if (heightA > meanHeight + 200 || heightB > meanHeight + 200)
            paramC = 0.1f;
        // trackside() gives the shot up once the car is more than 1% farther away than it is now.
        reach = (candidate - car).length() * 1.01f;
        eye = candidate;
        if (!in.mesh || !wallBetween(in, candidate, car, nullptr))
            break;
        ahead -= 0.1f;
        // Repeated subtraction of 0.1 need not land exactly on zero, hence the small tolerance.
        if (ahead <= 1e-6f)
            break;
    }
    const float u = rng.unit();
    zoom = u < 0.1f ? 0.1f : std::min(0.8f, u);
    snapLook(lookPoint(in) + core::Vec3{0, kLookRaise, 0});
}

void TvCamera::trackside(const Inputs& in, float dt) {
    const core::Vec3 car = positionOf(in.placement);
    const float distance = (car - eye).length();
    const float target = autoZoom(distance);
    const float step = dt * (target - zoom) * 0.05f * 60;
    // The step is 3 * dt of the gap, so a dt above a third of a second would overshoot; the zoom
    // then lands on the target.
    if (std::fabs(target - zoom) < std::fabs(step))
        zoom = target;
    else
        zoom += step;

    if (distance > reach || wallBetween(in, car, eye, nullptr))
        shotLength = std::max(0.0f, 2 - shotTime);

    // The lift accumulates in the base height, so the eye does not sink back when the near car has
    // gone.
    paramB += lift(in, dt);
    eye.y = ((std::sin(phase) + 1) * paramC * 0.5f + paramA) * 250 + paramB;
    phase = std::min(kTvPi / 2, phase + dt);
    smoothLook(lookPoint(in) + core::Vec3{0, kLookRaise, 0}, dt);
}

void TvCamera::placeTracking(const Inputs& in) {
    const auto side = [](float u) { return u < 0.25f ? 1000.0f : u < 0.5f ? -1000.0f : u < 0.75f ? 3000.0f : -3000.0f; };
    core::CrtRandom seed{static_cast<std::uint32_t>(wholeUnits(positionOf(in.placement).x)) + frameCount};
    seed.next();
    paramA = side(seed.unit());
    rng.state = seed.state;
    paramB = side(rng.unit());
    // From here phase climbs to pi / 2 in about 3.14 seconds, carrying the offset along the route
    // from paramA to paramB.
    phase = -kTvPi / 2;
    placed = false;
}

void TvCamera::tracking(const Inputs& in, float dt) {
    const core::Vec3 car = positionOf(in.placement);
    const float w = (1 - std::sin(phase)) / 2;
    phase = std::min(kTvPi / 2, phase + dt);
    const float offset = w * paramA + (1 - w) * paramB;

    core::Vec3 point = car;
    core::Vec3 direction{0, 0, 1};
    if (in.route) {
        point = in.route->pointAt(in.routeDistance + offset);
        direction = in.route->directionAt(in.routeDistance + offset);
    }
    const float v = std::fabs(offset);
    // Scales the line from the car to the route point to a length of |offset|; the tiny addend
    // avoids dividing by zero when the two coincide.
    const float q = v / ((point - car).length() + 1.19e-7f);
    core::Vec3 base{car.x + q * (point.x - car.x), 0, car.z + q * (point.z - car.z)};
    // The lead from the car's velocity is full below 1000 units, half at 2000 and gone from 3000.
    const float k = v < 1000 ? 1 : v < 3000 ? 1 - (v - 1000) / 2000 : 0;
    base.x += k * 20 * in.velocity.x;
    base.z += k * 20 * in.velocity.z;

    const float rise = v < 199 ? 200 : 40000 / (v + 1);
    float height = car.y + q * (point.y - car.y) + 200 * std::cos(phase) + rise + 85;
    if (float ground = 0; in.mesh && in.mesh->groundHeight(base.x, base.z, kCastTop, ground, kCastLength))
        height = std::max(height, ground + 85);

    // The sideways swing is zero at both ends of the glide and 200 in the middle, at right angles
    // to the route.
    const float sideways = 200 * std::cos(phase) * (paramB < 0 ? -1.0f : 1.0f);
    base.x += sideways * direction.z;
    base.z -= sideways * direction.x;

    // The power makes smoothing independent of frame rate: 85% of the old position remains after
    // 1/60 s and 72.25% after 1/30 s. A new shot keeps nothing, so the eye doesn't sweep over from
    // the previous one.
    const float keep = dt > 0 && placed ? std::pow(0.85f, 60 * dt) : 0.0f;
    const core::Vec3 wanted{base.x, height, base.z};
    eye = wanted * (1 - keep) + eye * keep;
    const float raise = lift(in, dt);
    eye += core::Vec3{raise, raise, raise};

    const core::Vec3 target = lookPoint(in) + core::Vec3{0, kLookRaise, 0};
    if (placed)
        smoothLook(target, dt);
    else
        snapLook(target);
    placed = true;
    zoom = 0.7f;
}

void TvCamera::placeRoad(const Inputs& in) {
    const core::Vec3 car = positionOf(in.placement);
    core::Vec3 point = car;
    core::Vec3 direction{0, 0, 1};
    if (in.route) {
        point = in.route->pointAt(in.routeDistance + 3000);
        direction = in.route->directionAt(in.routeDistance + 3000);
    }
    float height = car.y;
    if (float ground = 0; in.mesh && in.mesh->groundHeight(point.x, point.z, point.y + 1000, ground, kCastLength))
        height = ground;
    eye = {point.x, height + 10, point.z};
    // The first road shot faces the coming car; later ones face either way.
    const bool back = firstShot || rng.unit() < 0.5f;
    const core::Vec3 facing = back ? -direction : direction;
    yaw = -std::atan2(facing.x, facing.z);
    // For this shot paramC is the shake's strength, phase its fading envelope and paramB the angle
    // driving the wobble; all start at rest.
    paramB = 0;
    phase = 0;
    paramC = 0;
    zoom = 1.2f;
}

void TvCamera::road(const Inputs& in, float dt) {
    for (const core::Vec3& other : in.cars) {
        const float distance = (other - eye).length();
        if (distance >= kNearCar)
            continue;
        const float shake = (1 - distance / kNearCar) * in.velocity.length() * 0.01f;
        // Only a shake stronger than what remains of the current one restarts it. At distance 125
        // and speed 60 the strength is 0.3.
        if (shake > paramC * phase) {
            paramC = std::clamp(shake, 0.0f, 1.0f);
            phase = 1;
        }
        break;
    }
    pitch = 0.3f + 0.0125f * paramC * phase * std::sin(0.7f * paramB);
    paramB += 70 * dt * phase;
    phase = std::clamp((1 - dt) * phase, 0.0f, 1.0f);
    zoom = 1.2f;
}

// Finds the midpoint of the car and its slipstream partners as an offset from the car. It must run
// before the shots, which read lookOffset through lookPoint().
void TvCamera::updateLook(const Inputs& in, float dt) {
    const core::Vec3 car = positionOf(in.placement);
    core::Vec3 centre = car;
    for (const core::Vec3& partner : in.slipstreamPartners)
        centre += partner;
    centre = centre / static_cast<float>(in.slipstreamPartners.size() + 1) - car;
    const std::uint64_t count = in.slipstreamPartners.size();
    if (count != lookCount || (centre - lookTarget).length() > 100) {
        // A new partner count or a jump of over 100 units starts a two-second blend from the
        // offset now in use, so the aim doesn't jump.
        lookFrom = lookOffset;
        lookCount = count;
        blend = 1;
    }
    lookTarget = centre;
    blend = std::max(0.0f, blend - 0.5f * dt);
    const float ease = (1 - std::cos(kTvPi * blend)) / 2;
    lookOffset = centre + (lookFrom - centre) * ease;
}

namespace {

// The pitch and yaw that look from the eye at the target; far targets are aimed a little above.
void aim(core::Vec3 eye, core::Vec3 target, float& wantedPitch, float& wantedYaw) {
    const core::Vec3 d = target - eye;
    const float r = std::hypot(d.x, d.z);
    // The raise is 0 up to 2000 units, 60 at 4000 and approaches 120 beyond.
    const float raise = r > 0 ? 120 * std::clamp(1 - 2000 / r, 0.0f, 1.0f) : 0.0f;
    wantedPitch = std::atan2(d.y + raise, r);
    wantedYaw = -std::atan2(d.x, d.z);
}

// Builds up a turning speed towards the target. The limit is tested before the push, so spin can
// pass 0.008 by up to one push.
void drift(float error, float dt, float& spin) {
    const float push = dt * std::fabs(std::sin(error)) * 0.36f;
    if (error >= 0 && spin < 0.008f)
        spin += push;
    else if (error < 0 && spin > -0.008f)
        spin -= push;
}

}  // namespace

void TvCamera::snapLook(core::Vec3 target) {
    aim(eye, target, pitch, yaw);
    spinPitch = 0;
    spinYaw = 0;
}

void TvCamera::smoothLook(core::Vec3 target, float dt) {
    float wantedPitch = 0;
    float wantedYaw = 0;
    aim(eye, target, wantedPitch, wantedYaw);
    // Wrapping makes the turn take the short way: from yaw 3.1 to -3.1 is about 0.08, not -6.2.
    const float pitchError = tvWrapAngle(wantedPitch - pitch);
    const float yawError = tvWrapAngle(wantedYaw - yaw);
    drift(pitchError, dt, spinPitch);
    drift(yawError, dt, spinYaw);
    // Spin is measured per 1/60 s. At that step the direct correction closes a ninth of the pitch
    // error, and a sixth of the yaw error below.
    pitch = tvWrapAngle(pitch + spinPitch * dt * 60 + pitchError * 6.6667f * dt);
    yaw = tvWrapAngle(yaw + spinYaw * dt * 60 + yawError * 10 * dt);
}

core::Vec3 TvCamera::lookPoint(const Inputs& in) const { return positionOf(in.placement) + lookOffset; }

float TvCamera::lift(const Inputs& in, float dt) const {
    float nearest = 0;
    for (const core::Vec3& other : in.cars) {
        const float distance = (other - eye).length();
        if (distance < kNearCar)
            nearest = std::max(nearest, 1 - distance / kNearCar);
    }
    // Only the closest car counts: one 50 units away lifts at 400 units per second.
    return 500 * dt * nearest;
}

float TvCamera::autoZoom(float distance) {
    // The clamp trims both ends of the slope: 1000 gives 0.9, 1500 gives 0.5 and 1950 gives 0.1.
    const float zoomed = distance < 1000 ? 0.9f : distance <= 2000 ? 1 - 0.001f * (distance - 1000) : 0.1f;
    return std::clamp(zoomed, 0.1f, 0.9f);
}

// hit is left untouched when the result is false, so callers must test the result before using it.
bool TvCamera::wallBetween(const Inputs& in, core::Vec3 a, core::Vec3 b, core::Vec3* hit) const {
    if (!in.mesh)
        return false;
    const float from[3] = {a.x, a.y, a.z};
    const float to[3] = {b.x, b.y, b.z};
    physics::RayHit crossing;
    if (!in.mesh->raycastWalls(from, to, crossing))
        return false;
    if (hit)
        *hit = crossing.point;
    return true;
}

core::Vec3 TvCamera::lookDirection() const {
    // The inverse of the yaw formula used when aiming: yaw 0 looks along +z and a positive yaw
    // turns towards -x.
    return {-std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

core::Mat4 TvCamera::viewMatrix() const { return core::Mat4::lookAt(eye, eye + 100 * lookDirection(), {0, 1, 0}); }

}  // namespace game
