// The television director: the cut timing after start, the shot draws and lengths over a long
// run, placements with and without a route line and collision mesh, the look point gliding to a
// slipstream group, the bumper shot, the tracking seed's range check, and repeatability.
#include "session/tv_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "race/collision_mesh.h"
#include "race/route_line.h"
#include "tests/support/race_fixture.h"

namespace {

using game::TvCamera;

// The followed car on the race loop's start line, moving along +z.
TvCamera::Inputs carOnLoop() {
    // Route and mesh are left for each test to set, so a test that sets neither exercises the
    // fallbacks.
    TvCamera::Inputs in;
    in.placement = core::Mat4::translated({testing_support::kRaceLoopRadius, 0, 0});
    in.velocity = {0, 0, 30};
    in.forwardSpeed = 30;
    in.cars = {in.placement.translation()};
    return in;
}

// Ignores height, so a raised camera still counts as near the car.
float horizontalDistance(core::Vec3 a, core::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class TvCameraTest : public ::testing::Test {
protected:
    // Inputs hold plain pointers to these two, so they have to outlive every update that uses
    // them; the fixture builds them anew for each test.
    game::RouteLine route{testing_support::makeRaceSpline(), "FAST"};
    physics::CollisionMesh mesh{testing_support::makeRaceTrack(), 1000};
};

TEST_F(TvCameraTest, StartShowsTheChaseViewThenCutsOneUpdateAfterTheTimeRunsOut) {
    TvCamera camera;
    const TvCamera::Inputs in = carOnLoop();
    camera.update(in, 0.125f);
    EXPECT_EQ(camera.frameCount, 0u);  // inactive: nothing happens
    camera.start();
    // 40 steps of 0.125 s make exactly 5 s, with no rounding because 0.125 is exact in binary. The
    // cut is not yet due at that point, so the limit itself still belongs to the chase view.
    for (int i = 0; i < 40; ++i)
        camera.update(in, 0.125f);
    EXPECT_EQ(camera.shot, TvCamera::kNone);
    EXPECT_FALSE(camera.cutPending);
    camera.update(in, 0.125f);  // 5.125 s: the cut is due
    EXPECT_TRUE(camera.cutPending);
    EXPECT_EQ(camera.cutBlend, 0);
    EXPECT_EQ(camera.shot, TvCamera::kNone);
    // The pending cut is carried out one update after it was raised: the shot is drawn here and
    // its clock starts at 0. The blend reaches 0.25 after 0.125 s, which is twice the step.
    camera.update(in, 0.125f);
    EXPECT_NE(camera.shot, TvCamera::kNone);
    EXPECT_FALSE(camera.firstShot);
    EXPECT_FLOAT_EQ(camera.cutBlend, 0.25f);
    EXPECT_EQ(camera.shotTime, 0);
}

TEST_F(TvCameraTest, ShotsDrawnOverALongRunKeepTheirRulesAndLengths) {
    TvCamera camera;
    TvCamera::Inputs in = carOnLoop();
    in.route = &route;
    in.mesh = &mesh;
    camera.start();
    std::map<unsigned, int> seen;
    unsigned previous = TvCamera::kNone;
    for (int i = 0; i < 400; ++i) {
        // Reseeding before each pick makes the draw independent of how many random numbers the
        // previous pick used up. The largest product, 399 * 7919 = 3159681, fits an int.
        camera.rng.state = static_cast<std::uint32_t>(i * 7919);
        camera.pick(in);
        const unsigned shot = camera.shot;
        ++seen[shot];
        // Trackside shots may follow one another; any other kind must differ from the shot before
        // it.
        if (shot != TvCamera::kTrackside) {
            EXPECT_NE(shot, previous) << "pick " << i;
        }
        switch (shot) {
        case TvCamera::kTrackside:
            // Far longer than any drawn length, so a trackside shot is in effect ended by losing
            // the car and not by its clock.
            EXPECT_EQ(camera.shotLength, 9999);
            break;
        case TvCamera::kRoad:
            EXPECT_EQ(camera.shotLength, 3);
            break;
        default:
            EXPECT_GE(camera.shotLength, 3);
            EXPECT_LE(camera.shotLength, 8);
        }
        previous = shot;
    }
    // Has to come before the lookups below, because operator[] on a map inserts missing keys and
    // would raise the size.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_GT(seen[TvCamera::kTrackside], seen[TvCamera::kTracking]);
    EXPECT_GT(seen[TvCamera::kTrackside], 1);
}

TEST_F(TvCameraTest, WithoutARouteLinePlacementsFallBackToTheCar) {
    const TvCamera::Inputs in = carOnLoop();
    const core::Vec3 car = in.placement.translation();
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        TvCamera camera;
        camera.rng.state = seed;
        camera.placeTrackside(in);
        EXPECT_LE(std::fabs(camera.eye.x - car.x), 1000);
        EXPECT_LE(std::fabs(camera.eye.z - car.z), 1000);
        // Reach is the starting distance plus one percent, so the car begins just inside it.
        EXPECT_FLOAT_EQ(camera.reach, (camera.eye - car).length() * 1.01f);

        camera.placeRoad(in);
        EXPECT_EQ(camera.eye, (core::Vec3{car.x, car.y + 10, car.z}));
    }
    // The first road shot looks back along the route toward the coming car.
    TvCamera camera;
    camera.placeRoad(in);
    // Yaw 0 faces +z, the way the car moves, so looking back is half a turn. The absolute value
    // accepts both pi and -pi, which are the same heading.
    EXPECT_NEAR(std::fabs(camera.yaw), std::numbers::pi_v<float>, 1e-5);
}

TEST_F(TvCameraTest, TracksideShotsGiveUpOnlyWhenAWallHidesTheCar) {
    TvCamera::Inputs in = carOnLoop();
    in.route = &route;
    // Without a mesh nothing is tested: a car standing within reach keeps the shot.
    TvCamera open;
    open.start();
    open.shot = TvCamera::kTrackside;
    open.placeTrackside(in);
    open.shotLength = 9999;
    // Two seconds in all, with the car standing still inside the reach set by the placement.
    for (int i = 0; i < 120; ++i)
        open.update(in, 1.0f / 60);
    EXPECT_EQ(open.shotLength, 9999);

    // On the walled loop a camera placed outside the outer wall loses the car at once.
    in.mesh = &mesh;
    TvCamera walled;
    walled.start();
    walled.shot = TvCamera::kTrackside;
    walled.eye = {testing_support::kRaceLoopRadius + 3000, 100, 0};
    // A huge reach rules out distance as the cause, leaving the wall as the only reason for the
    // shot to be cut short.
    walled.reach = 99999;
    walled.shotLength = 9999;
    walled.update(in, 0.5f);
    // A single update brings the length down from 9999 to 1.5 s, so the shot ends soon but not on
    // that same frame.
    EXPECT_FLOAT_EQ(walled.shotLength, 1.5f);
    EXPECT_TRUE(walled.wallBetween(in, in.placement.translation(), walled.eye, nullptr));
}

TEST_F(TvCameraTest, RoadAndTrackingShotsStandOnTheGroundNearTheRoute) {
    TvCamera::Inputs in = carOnLoop();
    in.route = &route;
    in.mesh = &mesh;
    TvCamera camera;
    camera.placeRoad(in);
    // The road camera waits 3000 further along the route than the car, with its eye 10 above the
    // road.
    const core::Vec3 ahead = route.pointAt(in.routeDistance + 3000);
    EXPECT_NEAR(camera.eye.x, ahead.x, 1e-2);
    EXPECT_NEAR(camera.eye.y, 10, 1e-2);  // the loop's road is at height 0
    EXPECT_FLOAT_EQ(camera.zoom, 1.2f);

    // Placement comes first, as it draws the parameters that the tracking step then works from to
    // set the eye.
    camera.placeTracking(in);
    camera.tracking(in, 0.02f);
    EXPECT_TRUE(camera.placed);
    EXPECT_FLOAT_EQ(camera.zoom, 0.7f);
    EXPECT_GE(camera.eye.y, 85);
    EXPECT_LT(horizontalDistance(camera.eye, in.placement.translation()), 4000);
}

TEST_F(TvCameraTest, ASlipstreamPartnerGlidesTheLookPointOverTwoSeconds) {
    TvCamera camera;
    camera.start();
    TvCamera::Inputs in = carOnLoop();
    camera.update(in, 0.25f);
    EXPECT_EQ(camera.lookOffset, core::Vec3{});
    // The look point aims at the middle of the group: with the partner 1000 ahead, the average of
    // 0 and 1000 puts the target offset at 500.
    in.slipstreamPartners = {in.placement.translation() + core::Vec3{0, 0, 1000}};
    in.chased = true;
    // A step of zero length notices the new group and starts the blend without using up any of its
    // two seconds, so the offset is still 0.
    camera.update(in, 0);  // the blend starts
    EXPECT_EQ(camera.lookCount, 1u);
    EXPECT_NEAR(camera.lookOffset.z, 0, 1e-3);
    camera.update(in, 1);
    // The easing is symmetric, so after 1 of 2 seconds the offset is half of 500.
    EXPECT_NEAR(camera.lookOffset.z, 250, 1e-2);  // halfway in time, halfway on the eased curve
    camera.update(in, 1);
    EXPECT_NEAR(camera.lookOffset.z, 500, 1e-3);
}

TEST_F(TvCameraTest, BumperEyeSitsOnTheCarAndLooksAlongIt) {
    TvCamera::Inputs in;
    // Turned a quarter to the right: the car's forward axis is +x in the world.
    in.placement.at(0, 0) = 0;
    // Column 2 holds the car's forward axis in world space and column 3 its position, so the car
    // sits at x = 500 facing +x.
    in.placement.at(0, 2) = 1;
    in.placement.at(2, 0) = -1;
    in.placement.at(2, 2) = 0;
    in.placement.at(0, 3) = 500;
    in.lens = 0.8f;
    TvCamera camera;
    camera.bumper(in);
    // The eye is 130 in front of the car's origin, 500 + 130 = 630, and 40 above it.
    EXPECT_EQ(camera.eye, (core::Vec3{630, 40, 0}));
    EXPECT_NEAR(camera.lookDirection().x, 1, 1e-6);
    EXPECT_FLOAT_EQ(camera.zoom, 0.8f);
    in.chased = true;
    camera.bumper(in);
    // When chased, the shot turns round: the eye moves 85 behind the origin, 500 - 85 = 415, and
    // looks back along -x.
    EXPECT_EQ(camera.eye, (core::Vec3{415, 40, 0}));
    EXPECT_NEAR(camera.lookDirection().x, -1, 1e-6);

    const core::Mat4 view = camera.viewMatrix();
    const core::Vec3 ahead = view.transformPoint(camera.eye + camera.lookDirection() * 10);
    EXPECT_NEAR(ahead.z, 10, 1e-4);  // view space looks along +z
}

TEST_F(TvCameraTest, TheTrackingSeedTakesAnyPositionIntoRange) {
    // A new camera for each call means the two parameters can differ only through the car's
    // position.
    const auto paramsAt = [](float x) {
        TvCamera camera;
        TvCamera::Inputs in;
        in.placement = core::Mat4::translated({x, 0, 0});
        camera.placeTracking(in);
        return std::pair{camera.paramA, camera.paramB};
    };
    // 2147483648 is 2^31, one past the largest 32-bit int, and its negative is the smallest.
    // Converting a float outside that range, or NaN, to an int is undefined in C++, so such
    // positions are expected to act like the nearest limit, and NaN like 0.
    EXPECT_EQ(paramsAt(1e30f), paramsAt(2147483648.0f));
    EXPECT_EQ(paramsAt(-1e30f), paramsAt(-2147483648.0f));
    EXPECT_EQ(paramsAt(std::numeric_limits<float>::quiet_NaN()), paramsAt(0));
    // The fraction is dropped, so positions within the same whole unit share their parameters.
    EXPECT_EQ(paramsAt(12.75f), paramsAt(12));
}

TEST_F(TvCameraTest, TheSameInputsGiveTheSameShotsFrameByFrame) {
    TvCamera first;
    TvCamera second;
    first.start();
    second.start();
    TvCamera::Inputs in = carOnLoop();
    in.route = &route;
    in.mesh = &mesh;
    for (int frame = 0; frame < 1200; ++frame) {
        const float angle = static_cast<float>(frame) * 0.002f;
        const core::Vec3 car{testing_support::kRaceLoopRadius * std::cos(angle), 0,
                             testing_support::kRaceLoopRadius * std::sin(angle)};
        in.placement = core::Mat4::translated(car);
        in.cars = {car};
        // Arc length is angle times radius, which keeps the route distance in step with the
        // position on the circle.
        in.routeDistance = angle * testing_support::kRaceLoopRadius;
        // Uneven steps, 400 of 1/30 s and 800 of 1/60 s, add up to about 26.7 s, well past the
        // opening chase view.
        const float dt = frame % 3 == 0 ? 1.0f / 30 : 1.0f / 60;
        first.update(in, dt);
        second.update(in, dt);
        // Exact comparison is intended, as equal inputs must give equal bits. ASSERT stops at the
        // first frame that differs, since later frames would only repeat the failure.
        ASSERT_EQ(first.shot, second.shot) << frame;
        ASSERT_EQ(first.eye, second.eye) << frame;
        ASSERT_EQ(first.yaw, second.yaw) << frame;
        ASSERT_EQ(first.pitch, second.pitch) << frame;
    }
}

}  // namespace
