/*
 * Places the driving camera each frame and produces its view matrix. update either orbits a
 * smoothed offset around the car and pulls the eye in at walls, or hands over to updateInCar,
 * which builds a matrix from the driver's head pose. Both paths run updateLens, the random shake
 * and crashJolt. The chase path reads lens before updateLens changes it, so its distance follows
 * the previous frame's lens. viewMatrix only reads what the last update left, so update has to
 * come first.
 */
#include "session/chase_camera.h"

#include <algorithm>
#include <cmath>

#include "race/collision_mesh.h"
#include "race/minimal_random.h"

namespace game {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kChasePitch = -0.12f;

// The chase offsets by view, in car coordinates: x, height, distance (negative is behind).
constexpr float kOffsets[3][3] = {{0, 180, -530}, {0, 210, -630}, {0, 270, -830}};
const core::Vec3 kEyeForward{0, 90, 90};
const core::Vec3 kEyeBack{0, 90, -85};

core::Vec3 rotate(const core::Mat4& placement, const core::Vec3& v) { return placement.transformDirection(v); }

float wrapAngle(float a) {
    a = std::remainder(a, 2 * kPi);
    return a;
}

}  // namespace

float CameraShake::roll() { return static_cast<float>(nextMinimal(seed) - 1) / 2147483648.0f; }

// Picks how strong the next shake move may be; ease uses the profile only when the running move
// ends. The strong profile has a chance of about 10 * dt * c per call: at 50 m/s on smooth ground,
// without nitro and with a negative baseAmplitude, c = 0.25 * 0.75 = 0.1875, so about 3% at 60
// frames a second.
void CameraShake::update(const Car& car, float dt) {
    const float u = roll();
    const float l = car.speed * 0.01f;
    const float base = car.baseAmplitude >= 0 ? car.baseAmplitude : car.nitro ? 0.5f : 0.2f + 0.001f * car.speed;
    const float c = base * (1.5f * l + car.roughness + (car.nitro ? 1.4f : 0.0f));
    const float m = (car.nitro ? 0.02f : 0.2f) * car.durationScale / (0.01f + l);
    if (u * 0.1f < dt * c) {
        ease({0.01f * c, 0.02f * c, 6 * m, 8 * m}, dt);
    } else {
        const float gentle = m / (l + 1);
        ease({0.001f * c, 0.004f * c, 8 * gentle, 10 * gentle}, dt);
    }
}

void CameraShake::ease(const Profile& profile, float dt) {
    if (dt <= 0)
        return;
    t += dt;
    if (t >= duration) {
        t = 0;
        retarget(profile);
    }
    // Half a sine wave, slow at both ends: 0 at the start, 0.5 halfway, 1 at the end. A zero
    // duration, as when from and to are equal, goes straight to the target.
    const float e = duration > 0 ? (std::sin(kPi * t / duration - kPi / 2) + 1) / 2 : 1.0f;
    for (int i = 0; i < 2; ++i)
        current[i] = from[i] + e * (to[i] - from[i]);
}

// Starts from the old target and tilts a new look direction away from straight ahead by the angle
// a, turned round by d. Yaw keeps only a tenth of its share. The profile's durations are seconds
// per radian, so a wider move takes longer.
void CameraShake::retarget(const Profile& profile) {
    const float u1 = roll(), u2 = roll(), u3 = roll();
    from = to;
    const float a = (profile.minAmplitude + u2 * (profile.maxAmplitude - profile.minAmplitude)) * kPi / 2;
    const float d = (u3 - 0.5f) * 2 * kPi;
    const core::Vec3 v{std::sin(a) * std::sin(d), -std::sin(a) * std::cos(d), std::cos(a)};
    to[0] = std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z));
    to[1] = std::atan2(v.x, v.z) * 0.1f;
    duration = std::max(std::fabs(to[0] - from[0]), std::fabs(to[1] - from[1])) *
               (profile.minDuration + u1 * (profile.maxDuration - profile.minDuration));
}

void CameraShake::jolt(float amplitude, float durationScale) {
    t = 0;
    retarget({amplitude, 1.25f * amplitude, durationScale, 1.25f * durationScale});
}

void ChaseCamera::setView(View v) {
    view = v;
    snap = true;
}

// Farther is not in the cycle: this call leaves it for Near but does not reach it.
ChaseCamera::View ChaseCamera::nextView() {
    view = view == Near ? Far : view == Far ? InCar : Near;
    snap = true;
    return view;
}

void ChaseCamera::update(const core::Mat4& placement, float speed, float dt, const Inputs& in,
                         const physics::CollisionMesh* mesh) {
    dt = std::max(0.0f, dt);
    if (view == InCar) {
        nitro = in.nitro;
        lookBack = in.lookBack;
        updateLens(in, speed, dt);
        shake.update({in.roughness, in.nitro, speed, 0.35f, 1.2f}, dt);
        updateInCar(placement, in, dt);
        crashJolt(in.knock, 1.6f, dt);
        return;
    }

    pan += (-in.pan - pan) * 3 * dt;
    if (in.pan == 0)
        pan = pan > 0 ? std::max(0.0f, pan - 3 * dt) : std::min(0.0f, pan + 3 * dt);
    nitro = in.nitro;
    if (in.lookBack != lookBack) {
        lookBack = in.lookBack;
        snap = true;
    }

    const int row = std::clamp(static_cast<int>(view), 0, 2);
    const float k = lookBack ? std::min(lens, 1.3f) : lens;
    // A longer lens brings the eye nearer: Near at lens 1.5 gives -530 * 3.5 / 4.5, about -412.
    // Widescreen then takes up to 70 off the distance.
    float d = kOffsets[row][2] * (2 + k) / (3 * k);
    if (widescreen)
        d += lookBack ? 50.0f : 70.0f;
    if (lookBack)
        d = -d;
    const float h = kOffsets[row][1];
    core::Vec3 w = rotate(placement, {0, h, d});
    // Keeps the eye above a steeply tilted car: at least 126 up in the Near view.
    w.y = std::max(w.y, 0.7f * h);

    if (snap) {
        offset = w;
        snap = false;
    } else {
        const float g = speed >= 10 ? 1.0f : std::clamp(speed * 0.1f, 0.5f, 1.0f);
        const float a = std::atan2(w.x, w.z) + (lookBack ? pan : -pan);
        const float c = std::atan2(offset.x, offset.z);
        // Wrapped so that the orbit takes the short way round: 3.0 against -3.0 gives -0.28, not
        // 6.0. With g at 1, a sixtieth of a second closes 4% of the gap.
        const float r = wrapAngle(c - a) * g * dt * 2.4f;
        const float x = offset.x, z = offset.z;
        offset.x = x * std::cos(r) - z * std::sin(r);
        offset.z = z * std::cos(r) + x * std::sin(r);
        offset.y += (w.y - offset.y) * 2 * g * dt;
        const float length = offset.length();
        const float wanted = length + (w.length() - length) * g * dt * 2.4f;
        if (length > 0)
            offset = offset * (wanted / length);
    }

    const core::Vec3 car = placement.translation();
    yaw = std::atan2(offset.x, -offset.z);
    pitch = kChasePitch;
    eye = car + offset;

    if (mesh) {
        // The ray runs a tenth past the eye and the hit is divided by the same 1.1, which leaves a
        // gap before the wall: a hit 440 away puts the eye 400 out. offset itself is not changed,
        // so the orbit carries on undisturbed once the wall is gone.
        const core::Vec3 end = car + offset * 1.1f;
        const float from[3] = {car.x, car.y, car.z};
        const float to[3] = {end.x, end.y, end.z};
        physics::RayHit hit;
        if (mesh->raycastWalls(from, to, hit)) {
            // The camera slides in along its own line, rises and looks further down.
            const core::Vec3 q = (hit.point - car) / 1.1f;
            const float j = 1 - q.length() / std::max(1.0f, w.length());
            eye.x = car.x + q.x;
            eye.z = car.z + q.z;
            eye.y = car.y + offset.y + 150 * j;
            pitch -= 0.25f * j;
        }
    }

    updateLens(in, speed, dt);
    shake.update({in.roughness, in.nitro, speed, -1, 2}, dt);
    crashJolt(in.knock, 1, dt);
}

void ChaseCamera::updateLens(const Inputs& in, float speed, float dt) {
    float target, rate;
    if (in.nitro) {
        target = 1.8f;
        rate = 0.02f;
    } else {
        target = in.acceleration > 10 ? 1.35f : 1.0f;
        if (in.forwardSpeed > 0)
            target += in.forwardSpeed * 0.0186428f * 0.5f;
        target = std::min(target, 1.5f);
        rate = 0.01f;
    }
    const float step = dt * (target - lens) * rate * 60;
    if (std::fabs(target - lens) < std::fabs(step))
        lens = target;
    else
        lens += step;
    if (widescreen && lens > 1)
        lens = 1 + (lens - 1) * std::pow(0.975f, 60 * dt);
    // Full blur from 80 m/s, approached by 3% of the gap per sixtieth of a second at any frame
    // rate.
    const float blur = in.nitro ? 1.0f : std::clamp(speed * 0.0125f, 0.0f, 1.0f);
    speedBlur += (1 - std::pow(0.97f, 60 * dt)) * (blur - speedBlur);
}

// A lasting knock jolts at most once per sixtieth of a second. Zero knock keeps the clock full, so
// the first knock jolts at once. Amplitude tops out at knock 1, duration at 2.5.
void ChaseCamera::crashJolt(float knock, float scale, float dt) {
    if (knock == 0) {
        joltClock = kFrame;
        return;
    }
    joltClock += dt;
    if (joltClock < kFrame)
        return;
    joltClock = std::fmod(joltClock, kFrame);
    shake.jolt(std::min(0.01f * scale, knock * 0.01f * scale), std::min(0.1f * scale, knock * 0.04f * scale));
}

void ChaseCamera::updateInCar(const core::Mat4& placement, const Inputs& in, float dt) {
    const float headYaw = lookBack ? kPi : in.pan > 0 ? -kPi / 2 : in.pan < 0 ? kPi / 2 : 0.0f;
    const core::Vec3 eyePoint = lookBack ? kEyeBack : kEyeForward;
    const float k = std::min(1.0f, 3 * dt);
    headPitch += (std::clamp(in.acceleration * 0.005f, -0.08f, 0.12f) - headPitch) * k;
    headRoll += (std::clamp(in.rollRate * 0.1f, -0.08f, 0.12f) - headRoll) * k;

    const float Y = headYaw + shake.current[1], P = headPitch + shake.current[0], Q = headRoll;
    const float sy = std::sin(Y), cy = std::cos(Y), sp = std::sin(P), cp = std::cos(P), sq = std::sin(Q),
                cq = std::cos(Q);
    // Forward, side and up of the head in world space. The shake is already in them, so viewMatrix
    // returns the finished matrix without adding it again.
    const core::Vec3 F = rotate(placement, {-sy * cp, sp, cy * cp}).normalised();
    const core::Vec3 S = rotate(placement, {cy * cq + sy * sp * sq, cp * sq, sy * cq - cy * sp * sq}).normalised();
    const core::Vec3 U = rotate(placement, {sy * sp * cq - cy * sq, cp * cq, -cy * sp * cq - sy * sq}).normalised();
    eye = placement.transformPoint(eyePoint);
    const core::Vec3 rows[3] = {S, U, F};
    inCarView = core::Mat4{};
    for (int r = 0; r < 3; ++r) {
        inCarView.at(r, 0) = rows[r].x;
        inCarView.at(r, 1) = rows[r].y;
        inCarView.at(r, 2) = rows[r].z;
        inCarView.at(r, 3) = -rows[r].dot(eye);
    }
    yaw = -std::atan2(F.x, F.z);
    // Rounding could push F.y just past 1, where asin gives NaN.
    pitch = std::asin(std::clamp(F.y, -1.0f, 1.0f));
}

core::Mat4 ChaseCamera::viewMatrix() const {
    if (view == InCar)
        return inCarView;
    // The shake is added only to these local angles, so it does not build up in yaw and pitch.
    const float Y = yaw + shake.current[1], P = pitch + shake.current[0];
    const core::Vec3 target = eye + core::Vec3{-std::cos(P) * std::sin(Y), std::sin(P), std::cos(P) * std::cos(Y)} * 100;
    return core::Mat4::lookAt(eye, target, {0, 1, 0});
}

}  // namespace game
