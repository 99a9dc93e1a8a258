/*
 * Checks the menus' camera maths and their city, route, showroom, test drive and turntable views
 * without a GPU. A test writes a game folder, builds a view over it with a RecordingDevice, steps
 * the view by hand and draws it into one recorded frame; the frame's views and draw calls are then
 * compared with the view's own public state. The folder has to be written before the view is
 * built, since the constructors load from it and log or throw what they miss. Time comes only from
 * the seconds passed to step, which the views tested for it cut into ticks of 1/60 s. The
 * turntable tests also hold up the job worker, so that the order of background reads and installs
 * is known.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <map>
#include <numbers>
#include <future>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/jobs.h"
#include "race/collision_mesh.h"
#include "race/vehicle.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/views/menu_view_game.h"
#include "views/city_map_view.h"
#include "views/menu_view.h"
#include "views/route_preview.h"
#include "views/showroom_view.h"
#include "views/test_drive_view.h"
#include "views/turntable_view.h"

namespace {

using menu_view_testing::MenuViewGame;
using testing_support::LogCapture;
using testing_support::RecordingDevice;

constexpr float kMenuPi = std::numbers::pi_v<float>;
const scene::UiScreen::ViewRect kMenuViewRect{100, 50, 200, 150, 400, 300, 1};

// One frame with the view drawn into `rect`: the views it began (none when it drew nothing).
template <typename View>
RecordingDevice::Frame drawMenuView(RecordingDevice& device, const View& view,
                                 const scene::UiScreen::ViewRect& rect = kMenuViewRect) {
    device.beginFrame({});
    view.draw(device, rect);
    device.endFrame();
    // A view has to end whatever it begins on the device, also when it draws nothing; this checks
    // it on each draw.
    EXPECT_FALSE(device.inView);
    // Returned by value, so a frame kept by a test stays valid when later draws add to the
    // device's list.
    return device.frames.back();
}

// A frame keeps its draws in one list, and a view marks its own as the half-open range
// firstDraw..endDraw. The result is empty both without a view and for a view without draws, so a
// test that must tell these apart looks at frame.views as well.
std::vector<gfx::DrawCall> viewDraws(const RecordingDevice::Frame& frame) {
    if (frame.views.empty())
        return {};
    const auto& v = frame.views.back();
    return {frame.draws.begin() + static_cast<std::ptrdiff_t>(v.firstDraw),
            frame.draws.begin() + static_cast<std::ptrdiff_t>(v.endDraw)};
}

void expectNearPoint(const core::Vec3& a, const core::Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A game folder with every prop, atmosphere and the car "Vexa".
struct FullMenuGame : MenuViewGame {
    FullMenuGame() {
        addEveryProp();
        for (const char* atmosphere : {"respect", "map", "showroom", "dealer", "scrapyard", "garage", "rolling", "arcadecars"})
            addAtmosphere(atmosphere);
        addCar("Vexa");
        addCar("Kato");
        // Last, because only what has been added by now reaches the disk. A test that adds a prop
        // to the finished struct would have to write again.
        write();
    }
};

// A real physics vehicle, because the views' pose() takes placement and wheels from one. It stands
// at the origin, so the heading alone sets its first placement.
std::unique_ptr<physics::Vehicle> menuTestCar(float heading) {
    auto car = std::make_unique<physics::Vehicle>(
        testing_support::roadCarDynamics(), physics::VehicleUpgrades{},
        physics::VehicleShapes{testing_support::roadCarHull(), testing_support::roadCarHull()});
    car->place({0, 0, 0}, heading);
    return car;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The common frame

TEST(MenuViewFrame, FieldOfViewAnglesForBothScreens) {
    struct Case {
        float factor;
        bool widescreen;
        float horizontal;
        float vertical;
    };
    // In degrees the horizontal angles are 63 and 84, the wide one being 4/3 of the other. The
    // first vertical angle keeps a 4:3 picture undistorted: 2 * atan(tan(31.5) * 3/4) is 49.4
    // degrees, or 0.86162.
    const Case cases[] = {{1, false, 1.0995574f, 0.86162f}, {1, true, 1.4660766f, 1.07828f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(play::horizontalAngle(c.factor, c.widescreen), c.horizontal, 1e-6f);
        EXPECT_NEAR(play::verticalAngle(c.factor, c.widescreen), c.vertical, 1e-5f);
    }
}

TEST(MenuViewFrame, OrbitEyeAndLookAlongPutTheTargetAheadOnTheAxis) {
    // Heading 0 puts the eye on the -z side; a negative pitch lifts it.
    expectNearPoint(play::orbitEye({1, 2, 3}, 10, 0, 0), {1, 2, -7}, 1e-5f);
    // At distance 10 a pitch of 30 degrees gives a height of 10 * sin 30 = 5 and leaves 10 * cos
    // 30 = 8.660254 along the ground, which a quarter turn puts on +x.
    expectNearPoint(play::orbitEye({0, 0, 0}, 10, kMenuPi / 2, -kMenuPi / 6), {8.660254f, 5, 0}, 1e-4f);
    const core::Vec3 target{5, -3, 40};
    for (const core::Vec3 eye : {core::Vec3{0, 0, 0}, core::Vec3{100, 50, -20}, core::Vec3{-7, 300, 12}}) {
        const core::Mat4 view = play::lookAlong(eye, target - eye);
        expectNearPoint(view.transformPoint(eye), {0, 0, 0}, 1e-3f);
        // Forward is +z in view space and the matrix does not scale, although the direction passed
        // in is not of unit length. From the origin the target must lie at z = sqrt(25 + 9 +
        // 1600), about 40.42.
        expectNearPoint(view.transformPoint(target), {0, 0, (target - eye).length()}, 1e-2f);
        // A point above the eye is up in the view.
        EXPECT_GT(view.transformPoint(eye + core::Vec3{0, 1, 0}).y, 0);
    }
    // A yaw of a quarter turn looks along +x, so a point 10 along x is 10 ahead.
    const core::Mat4 ahead = play::lookAlong({0, 0, 0}, play::yawPitchForward(kMenuPi / 2, 0));
    expectNearPoint(ahead.transformPoint({10, 0, 0}), {0, 0, 10}, 1e-5f);
    // A quarter turn takes +x to -z.
    expectNearPoint(play::turnMatrix(kMenuPi / 2).transformPoint({1, 0, 0}), {0, 0, -1}, 1e-6f);
}

TEST(MenuViewFrame, DrawsOneLitViewIntoTheElementsRectangle) {
    FullMenuGame game;
    RecordingDevice device;
    play::CityMapView view(device, game.folder(), false);
    // Longer than one tick of 1/60 s, so the eye has already jumped onto its orbit when the view
    // is drawn.
    view.step(0.02f);
    const auto frame = drawMenuView(device, view);
    ASSERT_EQ(frame.views.size(), 1u);
    const auto& v = frame.views[0];
    // The rectangle as fractions of the output: 100/400, 50/300, 200/400 and 150/300.
    EXPECT_EQ(v.rect, (std::array<float, 4>{0.25f, 50.0f / 300, 0.5f, 0.5f}));
    EXPECT_EQ(v.params.nearPlane, 4000);
    EXPECT_EQ(v.params.farPlane, 5000000);
    EXPECT_NEAR(v.params.fovX, 1.0995574f, 1e-6f);
    EXPECT_NEAR(v.params.fovY, 0.86162f, 1e-5f);
    EXPECT_TRUE(v.params.lit);
    EXPECT_GT(v.params.atmosphere.ambient[0], 0);
    // The draw takes atmosphere and camera from the view's fields as they are at that moment, so
    // they can be compared directly.
    EXPECT_EQ(v.params.atmosphere.ambient, view.atmosphere.ambient);
    EXPECT_EQ(v.params.eye, view.eye);
    EXPECT_EQ(v.params.view, play::lookAlong(view.eye, view.lookAt - view.eye));

    play::CityMapView wide(device, game.folder(), true);
    wide.step(0.02f);
    // Only the widescreen flag differs from the view above, and the vertical angle grows from
    // 0.86162 to 1.07828.
    EXPECT_NEAR(drawMenuView(device, wide).views.at(0).params.fovY, 1.07828f, 1e-5f);

    // No output size: no view begun.
    for (const auto& empty : {scene::UiScreen::ViewRect{0, 0, 10, 10, 0, 300, 1},
                              scene::UiScreen::ViewRect{0, 0, 10, 10, 400, 0, 1}})
        EXPECT_TRUE(drawMenuView(device, view, empty).views.empty());
}

TEST(MenuViewFrame, EachViewsPlanesFieldOfViewAndCube) {
    FullMenuGame game;
    RecordingDevice device;
    play::RoutePreview route(device, game.folder(), false);
    play::ShowroomView showroom(device, game.folder(), false, play::ShowroomView::Dealer, "Vexa", {});
    play::TestDriveView drive(device, game.folder(), false, {{"Vexa", {}}}, "showroom");
    play::TurntableView turntable(device, game.folder(), false);
    turntable.wanted = play::TurntableView::Wanted{"Vexa", {}};
    // Setting the wish and installing by hand skips show(), its background read and the steps.
    // Without a car the turntable would draw nothing, and its row below would have no view to
    // check.
    turntable.install();
    struct Case {
        RecordingDevice::Frame frame;
        float nearPlane;
        float farPlane;
        float factor;
        unsigned environment;
    };
    // The route preview hands over no cube although its atmosphere file names one; the three views
    // with cars pass on their own.
    const Case cases[] = {
        {drawMenuView(device, route), 3999, 5000000, 0.6f, 0},
        {drawMenuView(device, showroom), 10, 5000000, 1, showroom.environment.handle},
        {drawMenuView(device, drive), 10, 5000000, 1, drive.environment.handle},
        {drawMenuView(device, turntable), 10, 100000, 0.6f, turntable.environment.handle},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.frame.views.size(), 1u);
        const auto& params = c.frame.views[0].params;
        EXPECT_EQ(params.nearPlane, c.nearPlane);
        EXPECT_EQ(params.farPlane, c.farPlane);
        EXPECT_NEAR(params.fovX, play::horizontalAngle(c.factor, false), 1e-6f);
        EXPECT_EQ(params.environment, c.environment);
        EXPECT_TRUE(params.lit);
    }
    // Without this the showroom's row would also pass with 0 on both sides, when no cube had
    // loaded.
    EXPECT_NE(showroom.environment.handle, 0u);
}

TEST(MenuViewFrame, ViewsBuildWithoutTheirModelsAndLogEachFailedGroupAsAnError) {
    MenuViewGame game;
    // The archives are written and can be mounted, but they hold no model trees, atmospheres or
    // cars. Each load therefore fails one by one instead of ending the construction.
    game.write();
    RecordingDevice device;
    LogCapture log;
    play::CityMapView city(device, game.folder(), false);
    // One line for the city, nine for the district overlays and one for the atmosphere.
    EXPECT_EQ(log.count("city map: ", 3), 1 + 9 + 1);
    EXPECT_EQ(log.count("city map: no atmospheres\\respect.atm", 3), 1);
    play::RoutePreview route(device, game.folder(), false);
    EXPECT_EQ(log.count("route map: ", 3), 2);
    EXPECT_EQ(log.count("route map: no atmospheres\\map.atm", 3), 1);
    play::ShowroomView showroom(device, game.folder(), false, play::ShowroomView::RollingRoad, "Vexa", {});
    EXPECT_EQ(log.count("showroom: ", 3), 3);  // scene group, car, atmosphere
    EXPECT_EQ(log.count("showroom: no atmospheres\\rolling.atm", 3), 1);
    // The rollers' failure is logged under a prefix of its own and is not among the showroom's
    // three.
    EXPECT_EQ(log.count("dynamometer: ", 3), 1);
    play::TestDriveView drive(device, game.folder(), false, {{"Vexa", {}}, {"Kato", {}}}, "showroom");
    EXPECT_EQ(log.count("test drive scene: ", 3), 4);
    // A car that fails keeps its entry, so an index still means the same place in the list that
    // was passed in.
    EXPECT_EQ(drive.shown.size(), 2u);
    play::TurntableView turntable(device, game.folder(), false);
    EXPECT_EQ(log.count("turntable: ", 3), 2);
    EXPECT_EQ(log.count("turntable: no atmospheres\\arcadecars.atm", 3), 1);

    // Unlit and without an environment cube; the views without their main model draw nothing.
    EXPECT_EQ(showroom.environment.handle, 0u);
    EXPECT_EQ(showroom.atmosphere.ambient, (std::array<float, 3>{}));
    EXPECT_EQ(showroom.atmosphere.direction1, (std::array<float, 3>{0, -1, 0}));
    EXPECT_TRUE(drawMenuView(device, city).views.empty());
    EXPECT_TRUE(drawMenuView(device, route).views.empty());
    EXPECT_TRUE(drawMenuView(device, turntable).views.empty());
    // Unlike the three views above, the test drive still begins its view when everything is
    // missing; it just has no draws in it. That is why views and draws are checked separately.
    const auto frame = drawMenuView(device, drive);
    ASSERT_EQ(frame.views.size(), 1u);
    EXPECT_EQ(frame.views[0].params.environment, 0u);
    EXPECT_TRUE(viewDraws(frame).empty());
}

TEST(MenuViewFrame, AnArchiveThatCannotBeMountedEndsTheConstruction) {
    MenuViewGame game;
    // Erased before write(), so the file itself is absent. A missing model is only logged, but a
    // missing archive makes the constructor throw.
    game.archives.erase("mesh.dat");
    game.write();
    RecordingDevice device;
    EXPECT_ANY_THROW(play::CityMapView(device, game.folder(), false));
    EXPECT_ANY_THROW(play::TurntableView(device, game.folder(), false));
}

TEST(MenuViewFrame, CarViewsOwnTheirEnvironmentCube) {
    FullMenuGame game;
    RecordingDevice device;
    unsigned cube = 0;
    {
        play::TurntableView view(device, game.folder(), false);
        // The handle is copied out because the view is gone when the device is asked for it again.
        cube = view.environment.handle;
        ASSERT_NE(cube, 0u);
        EXPECT_EQ(device.textures.at(cube).kind, RecordingDevice::Texture::Cube);
    }
    // The device outlives the view, so the cube can only have left its list by the view releasing
    // it.
    EXPECT_EQ(device.textures.count(cube), 0u);
}

// ---------------------------------------------------------------------------------------------
// City map

TEST(CityMapView, TintsAndShownDistricts) {
    FullMenuGame game;
    RecordingDevice device;
    play::CityMapView view(device, game.folder(), false);
    const auto before = view.tints;
    // There are nine tints, 0 to 8; an index just outside on either side must change nothing.
    view.setTint(9, 0xFFFFFFFFu);
    view.setTint(-1, 0xFFFFFFFFu);
    EXPECT_EQ(view.tints, before);
    view.setTint(6, 0x80FF4000u);
    // The colour is packed as alpha, red, green, blue from the top byte down. 0x80FF4000 gives
    // alpha 128/255, red 255/255, green 0x40 = 64/255 and blue 0, stored as red, green, blue,
    // alpha.
    EXPECT_EQ(view.tints[6], (std::array<float, 4>{1, 64.0f / 255, 0, 128.0f / 255}));

    struct Case {
        int district;
        int shown;
        float distance;
    };
    // Numbers outside 0..8 are clamped: -5 becomes 0, the whole city seen from 400000, and 12
    // becomes 8, a district seen from 300000. Each show() also puts the heading back to -1.57.
    for (const Case c : {Case{-5, 0, 400000}, Case{0, 0, 400000}, Case{12, 8, 300000}, Case{3, 3, 300000}}) {
        view.show(c.district);
        EXPECT_EQ(view.shown, c.shown);
        EXPECT_EQ(view.distance, c.distance);
        EXPECT_EQ(view.heading, -1.57f);
    }

    // The whole city: the city and all nine overlays, district 6 higher than the others.
    view.show(0);
    auto draws = viewDraws(drawMenuView(device, view));
    ASSERT_EQ(draws.size(), 10u);
    EXPECT_EQ(draws[0].model, core::Mat4{});
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(draws[1 + i].model.translation().y, i == 6 ? 4000.0f : 2000.0f) << i;
    // Draw 0 is the city, so overlay i is draw 1 + i and the tint set for 6 shows up at draw 7.
    EXPECT_EQ(draws[1 + 6].tint[1], 64.0f / 255);
    // A focused district: its overlay only.
    view.show(3);
    draws = viewDraws(drawMenuView(device, view));
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].tint, (std::array<float, 4>{1, 1, 1, 0.2f}));
}

TEST(CityMapView, OrbitTurnsInFixedTicksAndGlidesToTheFocus) {
    FullMenuGame game;
    RecordingDevice device;
    play::CityMapView view(device, game.folder(), false);
    const core::Vec3 start = view.eye;
    // A tick lasts 1/60 s, about 0.0167. The first 0.01 is only saved up; with the second the sum
    // of 0.02 gives one tick, and the rest is carried over.
    view.step(0.01f);  // no tick yet
    EXPECT_EQ(view.heading, -1.57f);
    EXPECT_TRUE(view.snap);
    view.step(0.01f);  // one tick: the snap puts the eye on the orbit
    // A tick turns the orbit by 0.1 / 60, which is 0.0016666668.
    EXPECT_NEAR(view.heading, -1.57f - 0.0016666668f, 1e-6f);
    EXPECT_FALSE(view.snap);
    expectNearPoint(view.eye, view.orbitEye(), 1e-2f);
    EXPECT_NE(view.eye, start);

    // One second turns the heading by -0.1 and glides a tenth per tick towards district 4.
    view.show(4);
    const core::Vec3 from = view.lookAt;
    // The extra microsecond keeps rounding from leaving the saved time just short of a tick.
    // Exactly one tick runs, and the camera's target covers a tenth of the way to the focus.
    view.step(1.0f / 60 + 1e-6f);
    expectNearPoint(view.lookAt, from + (view.focus - from) * 0.1f, 1.0f);
    const float heading = view.heading;
    view.step(1.0f);
    // The tolerance is a little more than one tick's turn of 0.00167, since the carried time may
    // add or lack a tick in the second.
    EXPECT_NEAR(view.heading, heading - 0.1f, 2e-3f);
    // Across the seam the heading stays in -pi..pi.
    view.heading = -kMenuPi + 0.001f;
    // One tick takes the heading to about -pi - 0.0007, which must come back as pi - 0.0007, near
    // 3.141.
    view.step(1.0f / 60 + 1e-6f);
    EXPECT_GT(view.heading, 3.0f);
}

// ---------------------------------------------------------------------------------------------
// Route preview

TEST(RoutePreview, LoadsEachRouteOnceAndCentresIt) {
    FullMenuGame game;
    RecordingDevice device;
    LogCapture log;
    play::RoutePreview view(device, game.folder(), false);
    const std::size_t meshes = device.meshes.size();
    // Four names, two routes: "Harbour" and "HARBOUR" are the same one, kept under its lower-case
    // name, and "nowhere" has no model.
    view.load({"Harbour", "HARBOUR", "ring", "nowhere"});
    EXPECT_EQ(view.routes.size(), 2u);
    EXPECT_EQ(log.count("route map: ", 3), 1);  // "nowhere"
    EXPECT_GT(device.meshes.size(), meshes);
    // The "centre0" marker's translation; without one, the middle of the bounding box at height 0.
    expectNearPoint(view.routes.at("harbour").centre, {500, 0, 700}, 1e-3f);
    const auto& ring = view.routes.at("ring");
    expectNearPoint(ring.centre, {(ring.model->boundsMin.x + ring.model->boundsMax.x) / 2, 0,
                             (ring.model->boundsMin.z + ring.model->boundsMax.z) / 2}, 1e-3f);
    // The ring's panels stand at x 100 and 301 and reach one unit to the left, so x runs from 99
    // to 301 with its middle at 200. The middle of z 300 and 501 is 400.5. The second panel is
    // raised by 50, yet the height stays 0.
    EXPECT_EQ(ring.centre, (core::Vec3{200, 0, 400.5f}));

    view.select("hArBoUr");
    EXPECT_EQ(view.focus, (core::Vec3{500, 0, 700}));
    view.step(0);
    auto draws = viewDraws(drawMenuView(device, view));
    // The city without its root part, then the route without its marker, dropped.
    ASSERT_EQ(draws.size(), 2u);
    // Selecting a route lifts it to 20000, and the step of 0 above gave it no time to fall.
    EXPECT_EQ(draws[1].model.translation().y, 20000.0f);

    // An unknown route keeps the focus with the new pitch and draws the city alone.
    view.pitch = -1.2f;
    // The pitch was moved to -1.2 first, so that finding -0.4 afterwards shows that select() sets
    // it even for an unknown route.
    view.select("nowhere");
    EXPECT_EQ(view.focus, (core::Vec3{500, 0, 700}));
    EXPECT_EQ(view.pitch, -0.4f);
    EXPECT_EQ(viewDraws(drawMenuView(device, view)).size(), 1u);
}

TEST(RoutePreview, DropFallsAndTheCameraEasesTheShortWay) {
    FullMenuGame game;
    RecordingDevice device;
    play::RoutePreview view(device, game.folder(), false);
    // A fresh view: a step of 0 lifts the drop to 250 and jumps onto the orbit.
    view.step(0);
    EXPECT_EQ(view.drop, 250);
    expectNearPoint(view.viewPosition, view.orbitCamera(), 1e-2f);
    // The jump onto the orbit happens once; a second step of 0 must leave the camera where it is.
    const core::Vec3 placed = view.viewPosition;
    view.step(0);
    EXPECT_EQ(view.viewPosition, placed);

    view.load({"harbour"});
    view.select("harbour");
    float fallen = 0;
    // The fall ends at 250, the resting height, and not at 0; the loop depends on the drop getting
    // there.
    while (view.drop > 250) {
        view.step(0.01f);
        fallen += 0.01f;
    }
    // Falling from 20000 to 250 in about 1.32 s is 15000 units per second: 19750 / 15000 = 1.317.
    // The tolerance allows for one step of 0.01 s.
    EXPECT_NEAR(fallen, 1.32f, 0.011f);

    // The orbit's yaw towards the focus is minus the heading: from 3.1 towards -3.1 the view's yaw
    // eases through pi, a tenth of the short way per 1/60 s.
    view.speed = 0;
    // With the speed at 0 the orbit stands still, so any change of the view's yaw comes from the
    // easing alone.
    view.heading = 3.1f;
    view.viewYaw = 3.1f;
    view.step(1.0f / 60);
    // The short way from 3.1 to -3.1 is 2 * pi - 6.2 = 0.083, so one tick adds 0.0083. The long
    // way would have turned the view back by 0.62.
    EXPECT_NEAR(view.viewYaw, 3.1f + 0.1f * (2 * kMenuPi - 6.2f), 1e-3f);

    view.orbitPoint({10, 20, 30}, 0.1f, 1);
    EXPECT_TRUE(view.selected.empty());
    view.step(0.5f);
    expectNearPoint(view.viewPosition, view.orbitCamera(), 1e-1f);
    // This is the angle for factor 1, whereas a fresh preview uses 0.6, so orbitPoint() also
    // changes the field of view.
    EXPECT_NEAR(drawMenuView(device, view).views.at(0).params.fovX, 1.0995574f, 1e-6f);
    EXPECT_EQ(drawMenuView(device, view).views.at(0).params.nearPlane, 3999);
}

// ---------------------------------------------------------------------------------------------
// Showroom

TEST(ShowroomView, StickPushDecaysThenTheOrbitDrifts) {
    FullMenuGame game;
    RecordingDevice device;
    struct Case {
        play::ShowroomView::Kind kind;
        float drift;  // heading change per second once idle
    };
    for (const Case c : {Case{play::ShowroomView::Dealer, -0.1f}, Case{play::ShowroomView::Showroom, 0}}) {
        play::ShowroomView view(device, game.folder(), false, c.kind, "Vexa", {});
        // The stick is static and shared by all showroom views. Each push is therefore set back to
        // 0, or it would go on turning this view and those of later tests.
        play::ShowroomView::setStick(1, 0);
        view.step(10.0f / 60 + 1e-4f);
        play::ShowroomView::setStick(0, 0);
        // A push sets idle to 5, and it counts down in seconds. It has to be read before the next
        // step, which already lowers it.
        EXPECT_EQ(view.idle, 5);
        // The push still turns the orbit while idle counts down.
        const float pushed = view.heading;
        view.step(1.0f / 60 + 1e-5f);
        EXPECT_NE(view.heading, pushed);
        // Together with the tick before, this is just over the five seconds idle needs to reach 0.
        // Only then does the dealer's drift begin.
        view.step(5.0f);
        EXPECT_EQ(view.idle, 0);
        const float idle = view.heading;
        view.step(1.0f);
        EXPECT_NEAR(view.heading, idle + c.drift, 2e-3f);
        if (c.kind == play::ShowroomView::Showroom) {
            // The heading keeps within -0.5..0.5 and the plinth turns at 0.35 rad/s.
            play::ShowroomView::setStick(1, 0);
            view.step(3.0f);
            play::ShowroomView::setStick(0, 0);
            // Three seconds of push carry the heading into its limit, where it is held at exactly
            // 0.5.
            EXPECT_EQ(view.heading, 0.5f);
            const float spin = view.spin;
            view.step(1.0f);
            EXPECT_NEAR(view.spin, spin + 0.35f, 1e-3f);
        }
    }
}

// The garage is the scene the game's files hold for a character; without that name the
// program's own stand-in, which this game lacks, leaves the room empty.
TEST(ShowroomView, TheGarageIsTheSceneNamedByTheGamesFiles) {
    MenuViewGame game;
    game.addEveryProp();
    game.addPanels("halden_garage1", {"wall"});
    game.addAtmosphere("garage");
    game.addCar("Vexa");
    game.write();
    RecordingDevice device;
    play::ShowroomView named(device, game.folder(), false, play::ShowroomView::Garage, "Vexa", {}, "halden_garage1");
    ASSERT_TRUE(named.scene);
    EXPECT_EQ(named.scene->name, "halden_garage1");
    play::ShowroomView unnamed(device, game.folder(), false, play::ShowroomView::Garage, "Vexa", {});
    EXPECT_FALSE(unnamed.scene);
}

TEST(ShowroomView, PitchClampAndHeldOrbit) {
    FullMenuGame game;
    RecordingDevice device;
    play::ShowroomView view(device, game.folder(), false, play::ShowroomView::Scrapyard, "Vexa", {});
    // Two seconds of full push each way are enough to press against both limits. The pitch is
    // checked after each tick, so leaving the range for a moment would also be seen.
    for (const float y : {1.0f, -1.0f}) {
        play::ShowroomView::setStick(0, y);
        for (int i = 0; i < 120; ++i) {
            view.step(1.0f / 60 + 1e-5f);
            EXPECT_GE(view.pitch, -0.628f);
            EXPECT_LE(view.pitch, -0.1f);
        }
    }
    view.holdOrbit(-0.3f, 7);
    // The held heading is brought into -pi..pi: 7 - 2 * pi = 0.7168.
    EXPECT_NEAR(view.heading, 0.7168f, 1e-4f);
    play::ShowroomView::setStick(1, 1);
    // While the orbit is held, a full second of stick must move neither heading nor pitch.
    view.step(1.0f);
    play::ShowroomView::setStick(0, 0);
    EXPECT_NEAR(view.heading, 0.7168f, 1e-4f);
    EXPECT_EQ(view.pitch, -0.3f);
}

TEST(ShowroomView, ScenesByKindAndTheirDraws) {
    FullMenuGame game;
    RecordingDevice device;
    LogCapture log;
    // Kind 7 is the scrapyard: its room, reflection and atmosphere, no plinth.
    play::ShowroomView yard(device, game.folder(), false, static_cast<play::ShowroomView::Kind>(7), "Vexa", {});
    EXPECT_EQ(yard.kind, play::ShowroomView::Scrapyard);
    ASSERT_TRUE(yard.scene && yard.reflection && yard.car);
    EXPECT_EQ(yard.scene->name, "scrapyard");
    EXPECT_FALSE(yard.plinth);
    EXPECT_NE(yard.environment.handle, 0u);
    yard.step(0.02f);
    auto draws = viewDraws(drawMenuView(device, yard));
    // Reflection first, mirrored, with the floor parts hidden: only the heap.
    ASSERT_FALSE(draws.empty());
    EXPECT_TRUE(draws[0].mirrored);
    // Element (1, 1) is the scale along y, so -1 turns the room upside down below the floor. Such
    // a flip reverses the winding of the triangles, and the draw is marked as mirrored.
    EXPECT_EQ(draws[0].model.at(1, 1), -1);

    // The showroom turns the plinth about its centre with the car.
    play::ShowroomView room(device, game.folder(), false, play::ShowroomView::Showroom, "Vexa", {});
    ASSERT_TRUE(room.plinth);
    EXPECT_EQ(room.heading, 0);
    EXPECT_EQ(room.pitch, -0.2f);

    // A failed look keeps the old car.
    scene::CarModel* before = room.car.get();
    // Both steps are needed for the failure: the car's file goes from the disk, and clearing
    // preread keeps setLook() from using data read earlier.
    std::filesystem::remove(game.dir.path() / "cars" / "vexa_ui.dat");
    room.preread = nullptr;
    room.setLook({});
    // The same pointer shows that the old car was kept, not rebuilt with equal contents.
    EXPECT_EQ(room.car.get(), before);
    EXPECT_TRUE(log.has("showroom: ", 3));
    EXPECT_EQ(log.count("showroom: the car rebuilt", 0), 0);
}

TEST(ShowroomView, RollingRoadPosesTheCarWheelsAndRollers) {
    FullMenuGame game;
    RecordingDevice device;
    play::ShowroomView view(device, game.folder(), false, play::ShowroomView::RollingRoad, "Vexa", {});
    ASSERT_TRUE(view.rollers[0] && view.rollers[1] && view.car);
    EXPECT_EQ(view.viewPosition, (core::Vec3{-400, 120, 0}));
    auto vehicle = menuTestCar(0);
    for (auto& wheel : vehicle->wheels)
        wheel.speed = 6;
    // One tick: a wheel at speed 6 turns by 6 / 60 = 0.1 rad, the roller by 6 * 0.0175 = 0.105.
    view.pose(*vehicle, 1.0f / 60 + 1e-5f);
    EXPECT_EQ(view.car->placement, vehicle->placement());
    EXPECT_NEAR(view.wheelAngles[0], 0.1f, 1e-5f);
    EXPECT_NEAR(view.rollerAngle, 6 * 0.0175f, 1e-5f);
    EXPECT_EQ(view.rollerPositions[1].z, vehicle->wheels[2].centre.z);
    // The roller's node spins against the sign of rollerAngle, as a roller does under the wheel
    // that drives it.
    EXPECT_NEAR(view.rollers[0]->nodes[1].spin, -6 * 0.0175f, 1e-5f);

    // Two wheels pose both but leave the rollers where they were.
    vehicle->wheels.resize(2);
    // The second roller stands at the z of wheels[2], which a vehicle with two wheels does not
    // have, so the positions have to stay as copied here.
    const auto rollers = view.rollerPositions;
    view.pose(*vehicle, 1.0f / 60);
    EXPECT_EQ(view.rollerPositions, rollers);
}

// ---------------------------------------------------------------------------------------------
// Test drive

TEST(TestDriveView, PosesCarsAndTurnsTheirShadows) {
    FullMenuGame game;
    RecordingDevice device;
    play::TestDriveView view(device, game.folder(), false, {{"Vexa", {}}, {"Nobody", {}}, {"Kato", {}}},
                             "showroom");
    // "Nobody" has no files but keeps its place, so Kato is still index 2.
    ASSERT_EQ(view.shown.size(), 3u);
    EXPECT_TRUE(view.shown[0].model && !view.shown[1].model && view.shown[2].model);

    auto vehicle = menuTestCar(kMenuPi / 2);
    // Half a second of physics, so that the pose comes from a vehicle that has been stepped and
    // not from the exact start placement.
    for (int i = 0; i < 30; ++i)
        vehicle->step(1.0f / 60, {0.5f}, nullptr, {vehicle.get()});
    // -1 and 3 lie outside the list and 1 is the car that failed to load. All three calls must be
    // ignored, which the untouched identity shadows show.
    for (const int index : {-1, 1, 3})
        view.pose(index, *vehicle, 0.1f);
    for (const auto& shown : view.shown)
        EXPECT_EQ(shown.shadowMatrix, core::Mat4{});

    view.pose(2, *vehicle, 0.1f);
    const core::Mat4 placement = vehicle->placement();
    EXPECT_EQ(view.shown[2].model->placement, placement);
    const core::Mat4& shadow = view.shown[2].shadowMatrix;
    // The shadow follows the car in x and z but stays at height 0, whatever the car's own height.
    EXPECT_EQ(shadow.translation(), (core::Vec3{placement.at(0, 3), 0, placement.at(2, 3)}));
    // The car's own z axis lies along the shadow's z axis, and its width is 1.25 car widths.
    const auto& car = *view.shown[2].model;
    // The factor that makes the shadow model 1.25 times as wide as the car. A unit step along the
    // shadow's x axis must come out at this length.
    const float width = 1.25f * (car.modelMax.x - car.modelMin.x) / (view.shadow->boundsMax.x - view.shadow->boundsMin.x);
    const core::Vec3 across = shadow.transformDirection({1, 0, 0});
    EXPECT_NEAR(across.length(), width, 1e-3f);
    const core::Vec3 along = shadow.transformDirection({0, 0, 1}).normalised();
    const core::Vec3 carAlong = placement.transformDirection({0, 0, 1});
    // The car's axis is flattened onto the ground: dividing by the length of its x and z parts
    // alone takes out any tilt, which the shadow must not copy.
    EXPECT_NEAR(along.x, carAlong.x / std::hypot(carAlong.x, carAlong.z), 1e-4f);
    EXPECT_NEAR(along.z, carAlong.z / std::hypot(carAlong.x, carAlong.z), 1e-4f);
    EXPECT_NEAR(std::abs(along.x), 1, 1e-2f);  // a quarter turn

    // The yard lifted 52, both built cars and one shadow each; the failed car is skipped.
    const auto draws = viewDraws(drawMenuView(device, view));
    ASSERT_GE(draws.size(), 3u);
    EXPECT_EQ(draws.front().model.translation().y, 52);
    // Kato is the last car in the list, so its shadow is the frame's last draw.
    EXPECT_EQ(draws.back().model, shadow);
}

// ---------------------------------------------------------------------------------------------
// Turntable

namespace {

// Steps until the wish is installed and shown, waiting for each read; every car installed.
std::set<std::string> stepUntilShown(play::TurntableView& view) {
    std::set<std::string> installed;
    // The bound ends the loop if the wish is never installed. It goes on after the install until
    // the fade is back at 1.
    for (int i = 0; i < 2000 && (view.wanted || view.fade < 1); ++i) {
        // An install is the step that takes the wish.
        const bool wished = view.wanted.has_value();
        view.step(1.0f / 60);
        if (wished && !view.wanted)
            installed.insert(view.car ? view.car->car : "");
        // Waiting here keeps the steps from being used up while the worker is still reading. The
        // next step then finds the read finished.
        if (view.wanted && view.reading && !view.reading->ticket.done())
            view.reading->ticket.wait();
    }
    return installed;
}

// Holds the job worker until released, so that reads queued meanwhile are still running.
class BusyWorker {
public:
    BusyWorker() {
        // The job blocks on a shared future, which can be copied and so lets the lambda be copied
        // too. Reads started after it stay queued until release() sets the promise.
        ticket_ = core::jobs().start([future = release_.get_future().share()] { future.wait(); });
    }
    // Without this the worker could stay blocked when a test leaves early, and the reads behind it
    // with it.
    ~BusyWorker() { release(); }
    void release() {
        // A promise can be set only once and a second set_value throws, yet a test may release by
        // hand before the destructor does.
        if (!released_)
            release_.set_value();
        released_ = true;
    }

private:
    std::promise<void> release_;
    bool released_ = false;
    core::Jobs::Ticket ticket_;
};

}  // namespace

TEST(TurntableView, InstallsOnlyTheLatestWishAfterItsRead) {
    FullMenuGame game;
    RecordingDevice device;
    play::TurntableView view(device, game.folder(), false);
    view.fade = 1;
    {
        // The worker is held for this whole block, so Vexa's read cannot finish between the calls
        // and the checks are not a matter of timing.
        BusyWorker busy;
        view.show("Vexa", {});
        view.show("Kato", {});
        view.step(0.1f);
        // One read at a time: Kato's waits for Vexa's.
        ASSERT_TRUE(view.reading);
        EXPECT_EQ(view.reading->car, "Vexa");
        EXPECT_EQ(view.wanted->car, "Kato");
    }
    // The closing brace has released the worker. Vexa's read finishes first but is no longer
    // wished for, so only Kato may be installed.
    EXPECT_EQ(stepUntilShown(view), (std::set<std::string>{"kato"}));
    EXPECT_FALSE(view.wanted);
    EXPECT_EQ(view.fade, 1);

    view.show("Vexa", {});
    view.show("Kato", {});
    view.show("Vexa", {});
    // The last wish is the same car as the first; the Kato asked for in between must never appear.
    EXPECT_EQ(stepUntilShown(view), (std::set<std::string>{"vexa"}));
}

TEST(TurntableView, TheViewWaitsForItsReadWhenItGoes) {
    FullMenuGame game;
    RecordingDevice device;
    BusyWorker busy;
    auto view = std::make_unique<play::TurntableView>(device, game.folder(), false);
    view->show("Vexa", {});
    // Needed before the reset: the view waits for its read, which is queued behind the busy job,
    // and the two would otherwise wait forever.
    busy.release();
    // The read now runs into the view's reading; the view must outlive it.
    view.reset();
    SUCCEED();
}

TEST(TurntableView, InstallTurnsSteersAndFitsTheNeon) {
    FullMenuGame game;
    RecordingDevice device;
    play::TurntableView view(device, game.folder(), false);
    assets::CarLook neon;
    neon.neonShown = true;
    neon.neonColour = {0.25f, 0.5f, 1};
    // The front wheels' steer by the generator's next value modulo 3, seen in the left front
    // wheel's pose without its attachment turn.
    std::map<unsigned, std::set<int>> steers;  // choice -> steer in hundredths
    for (int i = 0; i < 40; ++i) {
        view.wanted = play::TurntableView::Wanted{"Vexa", i % 2 ? neon : assets::CarLook{}};
        // A copy of the view's generator, taken before install() advances it, foretells the value
        // that install() will draw.
        std::minstd_rand next = view.random;
        const unsigned choice = static_cast<unsigned>(next()) % 3;
        view.install();
        ASSERT_TRUE(view.car);
        const auto& wheel = view.car->wheels[0];
        ASSERT_FALSE(wheel.drawCalls.empty());
        // A wheel's draw matrix is its turn times its base, so multiplying by the inverse of the
        // base leaves the turn. Its angle about y is kept in hundredths of a radian, which makes
        // equal steers fall on the same whole number.
        const core::Mat4 turn = view.car->drawCalls[wheel.drawCalls[0]].model * core::affineInverse(wheel.base);
        steers[choice].insert(static_cast<int>(std::lround(std::atan2(turn.at(0, 2), turn.at(0, 0)) * 100)));
        EXPECT_EQ(view.neonOn, i % 2 == 1);
        EXPECT_EQ(view.angle, -2.64f);
        EXPECT_EQ(view.car->placement, play::turnMatrix(-2.64f));
    }
    // The 40 installs must have met all three choices, or the lookups below would check empty
    // sets.
    ASSERT_EQ(steers.size(), 3u);
    EXPECT_EQ(steers[0], (std::set<int>{0}));
    ASSERT_EQ(steers[1].size(), 1u);
    // Choice 0 points the wheels straight ahead; 1 and 2 steer by 0.35 rad to opposite sides.
    // Which side comes first is left open.
    EXPECT_EQ(std::abs(*steers[1].begin()), 35);
    EXPECT_EQ(steers[2], (std::set<int>{-*steers[1].begin()}));
    // The last round, i = 39, is odd and had the neon look. Its three colour parts get an alpha of
    // 1.
    EXPECT_EQ(view.neonColour, (std::array<float, 4>{0.25f, 0.5f, 1, 1}));
    // The neon stands on the ground under the car's middle.
    const core::Vec3 bottom = view.neonMatrix.transformPoint(
        {(view.neon->boundsMin.x + view.neon->boundsMax.x) / 2, view.neon->boundsMin.y,
         (view.neon->boundsMin.z + view.neon->boundsMax.z) / 2});
    expectNearPoint(bottom, {(view.car->modelMin.x + view.car->modelMax.x) / 2, 0,
                        (view.car->modelMin.z + view.car->modelMax.z) / 2}, 1e-3f);

    // After a restart the insert stays empty while the fade rises to 1.
    view.restart();
    EXPECT_EQ(view.fade, 0.6f);
    for (int i = 0; i < 30; ++i)
        view.step(1.0f / 60);
    EXPECT_FALSE(view.car);
    EXPECT_EQ(view.fade, 1);
    // Even with the fade complete, a turntable without a car begins no view.
    EXPECT_TRUE(drawMenuView(device, view).views.empty());
}
