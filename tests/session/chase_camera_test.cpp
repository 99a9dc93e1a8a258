/*
 * Checks where the chase camera puts its eye and how it turns, zooms, shakes and keeps clear of
 * walls. A test feeds car placements, speed and frame time to update, or calls a part such as
 * updateLens or crashJolt alone, then reads the public fields or the view matrix. A new camera
 * snaps into place on its first update, so the orbit tests make one update first and turn the car
 * afterwards. Later updates build on the stored offset, lens and shake, so the number and length
 * of the steps matter.
 */
#include "session/chase_camera.h"

#include "race/collision_mesh.h"
#include "tests/support/track_collision.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::ChaseCamera;

constexpr float kCamFrame = 1.0f / 60.0f;

// A car's placement at `at`, turned `heading` radians from +z toward +x.
core::Mat4 carAt(core::Vec3 at, float heading) {
    core::Mat4 m = core::Mat4::translated(at);
    // These four entries send +z to (sin, 0, cos) and leave the height alone; a heading of 0 gives
    // back the plain translation.
    m.at(0, 0) = std::cos(heading);
    m.at(0, 2) = std::sin(heading);
    m.at(2, 0) = -std::sin(heading);
    m.at(2, 2) = std::cos(heading);
    return m;
}

// Measured from +z toward +x, like the heading of carAt. A camera right behind an unturned car
// sits where the angle jumps between pi and -pi.
float orbitAngle(const ChaseCamera& camera) { return std::atan2(camera.offset.x, camera.offset.z); }

TEST(ChaseCamera, NextViewCyclesAndSnaps) {
    // Farther leads to Near, but none of the views leads to Farther.
    const struct {
        ChaseCamera::View from, to;
    } cases[] = {{ChaseCamera::Near, ChaseCamera::Far},
                 {ChaseCamera::Far, ChaseCamera::InCar},
                 {ChaseCamera::Farther, ChaseCamera::Near},
                 {ChaseCamera::InCar, ChaseCamera::Near}};
    for (const auto& c : cases) {
        ChaseCamera camera;
        camera.view = c.from;
        // Cleared first, so that the check below shows nextView setting it.
        camera.snap = false;
        EXPECT_EQ(camera.nextView(), c.to);
        EXPECT_EQ(camera.view, c.to);
        EXPECT_TRUE(camera.snap);
    }
}

TEST(ChaseCamera, SnappedEyeByLensScreenAndLookingBack) {
    struct Case {
        float lens;
        bool widescreen;
        bool lookBack;
        core::Vec3 eye;
    };
    // The distances fit 530 * (lens + 2) / (3 * lens): a lens of 1.5 gives 530 * 3.5 / 4.5, about
    // 412.2. A wide screen brings the eye 70 closer.
    const Case cases[] = {
        {1, false, false, {0, 180, -530}},
        {1.5f, false, false, {0, 180, -412.2222f}},
        {1, true, false, {0, 180, -460}},
        {1, false, true, {0, 180, 530}},
        {2, false, true, {0, 180, 3.3f / 3.9f * 530}},  // the lens counts at most 1.3 looking back
    };
    for (const Case& c : cases) {
        ChaseCamera camera;
        camera.lens = c.lens;
        camera.widescreen = c.widescreen;
        ChaseCamera::Inputs in;
        in.lookBack = c.lookBack;
        camera.update(core::Mat4{}, 0, kCamFrame, in, nullptr);
        EXPECT_NEAR(camera.eye.x, c.eye.x, 1e-3);
        EXPECT_NEAR(camera.eye.y, c.eye.y, 1e-3);
        EXPECT_NEAR(camera.eye.z, c.eye.z, 1e-2) << c.lens;
        EXPECT_FLOAT_EQ(camera.pitch, -0.12f);
        // Half a turn can come out as pi or -pi, which is the same direction, so the sign is
        // dropped.
        EXPECT_NEAR(std::fabs(camera.yaw), c.lookBack ? 3.1415927f : 0, 1e-5);
    }
    // The view looks from the eye along the car's heading.
    ChaseCamera camera;
    camera.update(core::Mat4{}, 0, kCamFrame, {}, nullptr);
    // This point is 1000 ahead of the eye at z = -530 and 1000 * tan(0.12), about 120.6, below it.
    // That puts it on the line of sight, where x and y are 0 in view space.
    const core::Vec3 ahead = camera.viewMatrix().transformPoint({0, 180 - 1000 * std::tan(0.12f), 470});
    EXPECT_NEAR(ahead.x, 0, 1e-2);
    EXPECT_NEAR(ahead.y, 0, 1e-1);
    EXPECT_GT(ahead.z, 0);
}

TEST(ChaseCamera, OrbitFollowsAtHalfRateWhenStandingAndNotAtAllWithoutTime) {
    float turned[2];
    for (int i = 0; i < 2; ++i) {
        ChaseCamera camera;
        camera.update(core::Mat4{}, 0, kCamFrame, {}, nullptr);
        const float before = orbitAngle(camera);
        camera.update(carAt({}, 1.0f), i == 0 ? 0.0f : 20.0f, kCamFrame, {}, nullptr);
        // The angle starts at the jump, so the plain difference can be a whole turn out: from 3.14
        // to -3.0 is -6.14, which remainder brings to about 0.14.
        turned[i] = std::remainder(orbitAngle(camera) - before, 6.2831853f);
    }
    EXPECT_NEAR(turned[0] / turned[1], 0.5f, 1e-3);
    EXPECT_GT(turned[1], 0);

    ChaseCamera camera;
    camera.update(core::Mat4{}, 0, kCamFrame, {}, nullptr);
    const core::Vec3 offset = camera.offset;
    const float lens = camera.lens;
    const auto shake = camera.shake.current;
    ChaseCamera::Inputs in;
    in.nitro = true;
    in.roughness = 3;
    // With no time passed, neither the turned car nor nitro and roughness may change the stored
    // state. The negative step below must leave the offset alone too.
    camera.update(carAt({}, 1.0f), 30, 0, in, nullptr);
    EXPECT_EQ(camera.offset, offset);
    EXPECT_EQ(camera.lens, lens);
    EXPECT_EQ(camera.shake.current, shake);
    camera.update(carAt({}, 1.0f), 30, -1, in, nullptr);
    EXPECT_EQ(camera.offset, offset);
}

TEST(ChaseCamera, WallBetweenPullsTheEyeInRaisedAndTilted) {
    auto collision = testing_support::makeFlatSquare(2000);
    collision.surfaces.resize(2);
    // A wall along z = 0 from x = 0 to 1000. The car stands at z = 300, so the eye's usual place
    // at z = -230 lies behind it.
    collision.edges = {{{0, 0, 0}, 0, {0, 0, 1}, 1.0f, 1}, {{1000, 0, 0}, 0, {0, 0, 1}, 0.0f, 1}};
    const physics::CollisionMesh mesh(collision, 1000);
    const core::Mat4 car = core::Mat4::translated({500, 0, 300});

    ChaseCamera camera;
    camera.update(car, 0, kCamFrame, {}, &mesh);
    // The crossing of the segment car -> car + 1.1 x offset with the wall at z = 0.
    const core::Vec3 offset{0, 180, -530};
    // 300 / 583 is about 0.515. Scaling the crossing back by 1.1 stops the eye at about z = 27, in
    // front of the wall and not in it.
    const float t = 300 / (1.1f * 530);
    const core::Vec3 q = offset * (1.1f * t / 1.1f);
    // The share of the distance lost, about 0.485. It raises the eye by 150 * j, about 73, and
    // tilts the view down by 0.25 * j, about 0.12.
    const float j = 1 - q.length() / offset.length();
    EXPECT_NEAR(camera.eye.x, 500, 1e-2);
    EXPECT_NEAR(camera.eye.z, 300 + q.z, 1e-2);
    EXPECT_NEAR(camera.eye.y, 180 + 150 * j, 1e-2);
    EXPECT_NEAR(camera.pitch, -0.12f - 0.25f * j, 1e-5);

    ChaseCamera open;
    // From z = 3000 the wall is out of reach, so the eye keeps its full distance.
    open.update(core::Mat4::translated({500, 0, 3000}), 0, kCamFrame, {}, &mesh);
    EXPECT_NEAR(open.eye.z, 3000 - 530, 1e-2);
}

TEST(ChaseCamera, LensFollowsNitroAndSpeed) {
    ChaseCamera camera;
    ChaseCamera::Inputs in;
    in.forwardSpeed = 60;
    camera.updateLens(in, 60, kCamFrame);
    // One frame covers a hundredth of the way from 1 to 1.5. The 3000 frames that follow are 50 s,
    // long enough to settle.
    EXPECT_NEAR(camera.lens, 1.005f, 1e-6);
    for (int i = 0; i < 3000; ++i)
        camera.updateLens(in, 60, kCamFrame);
    EXPECT_NEAR(camera.lens, 1.5f, 1e-4);
    in.nitro = true;
    for (int i = 0; i < 3000; ++i)
        camera.updateLens(in, 60, kCamFrame);
    EXPECT_NEAR(camera.lens, 1.8f, 1e-4);
    EXPECT_NEAR(camera.speedBlur, 1.0f, 1e-4);
}

TEST(ChaseCamera, ShakeDrawsTheMinimalStandardSequenceAndKnocksJoltAtMostEachFrame) {
    game::CameraShake shake;
    shake.roll();
    EXPECT_EQ(shake.seed, 48271u);
    shake.roll();
    // 48271 * 48271 is 2330089441, and taking off 2^31 - 1 leaves 182605794.
    EXPECT_EQ(shake.seed, 182605794u);

    ChaseCamera camera;
    camera.crashJolt(0, 1, kCamFrame);
    int jolts = 0;
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t seed = camera.shake.seed;
        camera.crashJolt(5, 1, 1.0f / 150);
        // A jolt draws random numbers, so a changed seed gives it away.
        if (camera.shake.seed != seed)
            ++jolts;
        if (i == 0) {
            EXPECT_EQ(jolts, 1);  // at once
        }
    }
    // A third of a second: at most one jolt per 1/60 s after the first.
    EXPECT_GE(jolts, 20);
    EXPECT_LE(jolts, 21);

    // The same inputs give the same views, shake included.
    ChaseCamera a, b;
    ChaseCamera::Inputs in;
    in.roughness = 2;
    in.knock = 0.5f;
    in.pan = 0.3f;
    for (int i = 0; i < 120; ++i) {
        const core::Mat4 car = carAt({i * 30.0f, 0, i * 50.0f}, i * 0.01f);
        a.update(car, 40, kCamFrame, in, nullptr);
        b.update(car, 40, kCamFrame, in, nullptr);
    }
    // Both cameras start from the same seed, so the match can be exact. The next check makes sure
    // that the shake was not simply zero.
    EXPECT_EQ(a.viewMatrix(), b.viewMatrix());
    EXPECT_NE(a.shake.current, (std::array<float, 2>{0, 0}));
}

TEST(ChaseCamera, InCarViewSitsAtTheDriversEye) {
    ChaseCamera camera;
    camera.setView(ChaseCamera::InCar);
    const core::Mat4 car = core::Mat4::translated({100, 0, 200});
    // Unlike the orbit, this view is placed even with a step of 0: 90 above and 90 ahead of the
    // car's origin, or 85 behind it when looking back.
    camera.update(car, 0, 0, {}, nullptr);
    EXPECT_NEAR(camera.eye.x, 100, 1e-4);
    EXPECT_NEAR(camera.eye.y, 90, 1e-4);
    EXPECT_NEAR(camera.eye.z, 290, 1e-4);
    const core::Vec3 ahead = camera.viewMatrix().transformPoint({100, 90, 1290});
    EXPECT_NEAR(ahead.x, 0, 1e-3);
    EXPECT_NEAR(ahead.z, 1000, 1e-2);
    ChaseCamera::Inputs back;
    back.lookBack = true;
    camera.update(car, 0, 0, back, nullptr);
    EXPECT_NEAR(camera.eye.z, 115, 1e-4);
    EXPECT_GT(camera.viewMatrix().transformPoint({100, 90, -500}).z, 0);
}

}  // namespace
