// The race opening over a fixture "scripts.dat" (intro cameras written with the test writer, the
// English game text) and a "districts.toml" configuration layer: the countdown without an intro
// file, the fly-by's curve, turn and lens, the grid sweep, skipping, the caption's fade and the
// damaged files that only cost the opening.
#include "session/race_opening.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/layers.h"
#include "gamedata/languages.h"
#include "race/replay.h"
#include "tests/support/dat_writer.h"
#include "tests/support/game_text.h"
#include "tests/support/intro_camera.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "tests/ui/ui_input_path.h"

namespace {

using platform::Key;
using testing_support::makeIntroKey;

constexpr const char* kOpeningRoute = "dock_loop";

// The race driver as the opening sees it.
class FakeDriver : public play::RaceOpening::Driver {
public:
    core::Vec3 followedPosition() const override { return position; }
    // Records the release in plain fields and counts the calls, so a test can tell one release
    // from two. The opening hands over the clock at which the race begins, -4 in these tests,
    // which matches the countdown of 4 in the replay.
    void releaseStart(float raceClock) override {
        startHold = 0;
        clock = raceClock;
        ++releases;
    }

    core::Vec3 position{0, 0, -300};
    int startHold = 1;
    float clock = 0;
    int releases = 0;
};

// A key at x with a rotation (w, x, y, z) and a lens.
assets::IntroKey turnedKey(float duration, float x, std::array<float, 4> rotation, float lens) {
    assets::IntroKey key = makeIntroKey(duration, x, 0, 0);
    key.rotation = rotation;
    key.lens = lens;
    return key;
}

// Each test writes its archives first, then builds the opening and steps it with frame(). The text
// lines and the districts are read while the opening is constructed, so they have to be set before
// make(). In state the tests see 1 for the fly-by, 2 for the sweep along the grid and 0 once the
// start has been released.
class RaceOpeningTest : public ::testing::Test {
protected:
    RaceOpeningTest() {
        assets::setLanguage(assets::englishLanguage());
        // Only C is bound in the driving set; Return reaches the opening through the other set,
        // path.actions. That keeps the two ways to skip apart.
        driving = std::make_unique<input::Actions>(
            std::vector<input::ActionMap>{
                {"DRIVING", {{"CHANGE_CAMERA", false, {input::Control::Key, static_cast<int>(Key::C)}, {}}}, {}}},
            "DRIVING", input::Seat{});
        // The caption is the line at index 1798, so the list needs 1799 entries; a test that
        // shortens it to 1798 loses the caption.
        textLines.assign(1799, "");
        textLines[1798] = "NOW ENTERING";
    }
    // The layers are process-wide; left in place they would point later tests at this fixture's
    // temporary folder.
    ~RaceOpeningTest() override { core::setLayers({}); }

    void setDistricts(const std::string& text) {
        dir.write("program/config/districts.toml", text);
        core::setLayers({(dir.path() / "program").string(), {}});
    }
    std::string writeGame(const std::optional<std::vector<unsigned char>>& intro) {
        testing_support::DatWriter scripts;
        scripts.stored(assets::englishLanguage().text, testing_support::gameTextFile(textLines));
        // No value leaves the file out of the archive altogether. Bytes that are given are stored
        // as they are, so a damaged file can be tested as well.
        if (intro)
            scripts.stored(std::string(kOpeningRoute) + "_intro.cam", *intro);
        // A new folder each time: the process keeps mounted archives by path.
        const std::string folder = "game" + std::to_string(++games);
        scripts.write(dir, folder + "/scripts.dat");
        return (dir.path() / folder).string();
    }
    // No shots at all and an empty list are different cases: nullopt writes no intro file and the
    // countdown starts in the constructor, while an empty list writes a file without shots and
    // leads to the sweep.
    std::unique_ptr<play::RaceOpening> make(const std::optional<std::vector<assets::IntroShot>>& shots,
                                            const std::map<std::string, std::string>& trackDistricts = {}) {
        const std::string folder =
            writeGame(shots ? std::optional(testing_support::writeIntroCamera(*shots)) : std::nullopt);
        return std::make_unique<play::RaceOpening>(folder, "Docks", kOpeningRoute, grid, nullptr, driver, replay,
                                                   trackDistricts);
    }
    // One frame with these keys down on both sets.
    bool frame(play::RaceOpening& opening, float dt, std::initializer_list<Key> keys = {}) {
        path.hold(keys);
        driving->update(path.devices, dt);
        // True on the frame in which the opening ends; after a constructor that already released
        // the start it stays false.
        return opening.update(dt, *driving, path.actions);
    }

    testing_support::TempDir dir;
    int games = 0;
    std::vector<std::string> textLines;
    // The sweep runs between the x of these two points, 400 in front of the first one's z; the
    // second one's z of -600 does not show in the path.
    std::vector<assets::GridPoint> grid = {{-300, 0, 0, 0}, {300, 0, -600, 0}};
    FakeDriver driver;
    game::Replay replay;
    ui_testing::UiPath path;
    std::unique_ptr<input::Actions> driving;
};

TEST_F(RaceOpeningTest, WithoutAnIntroFileTheCountdownStartsAtOnce) {
    testing_support::LogCapture log;
    auto opening = make(std::nullopt);
    EXPECT_EQ(opening->state, 0);
    EXPECT_EQ(driver.startHold, 0);
    EXPECT_EQ(driver.clock, -4);
    EXPECT_EQ(replay.countdown, 4);
    EXPECT_TRUE(log.has("no intro camera dock_loop_intro.cam", 2));
    core::Mat4 view;
    core::Vec3 eye;
    float fov = 0;
    EXPECT_FALSE(opening->camera(view, eye, fov));
    // The opening is over already, so select must neither report an end nor release the start
    // again.
    EXPECT_FALSE(frame(*opening, 0.1f, {Key::Return}));
    EXPECT_EQ(driver.releases, 1);
}

TEST_F(RaceOpeningTest, TheFlyByKeepsTheWorldsUpLikeTheRaceCameras) {
    // An unturned key looks along +z with +y up: its view is the one the race's own cameras make
    // for that look, so the sky stays above the track.
    auto opening = make(std::vector<assets::IntroShot>{{30, {makeIntroKey(1, 10, 300, -40)}}});
    core::Mat4 view;
    core::Vec3 eye;
    float fov = 0;
    ASSERT_TRUE(opening->camera(view, eye, fov));
    const core::Mat4 race = core::Mat4::lookAt(eye, eye + core::Vec3{0, 0, 100}, {0, 1, 0});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(view.at(r, c), race.at(r, c), 1e-4f) << r << ", " << c;
    const core::Vec3 above = view.transformPoint(eye + core::Vec3{0, 100, 500});
    const core::Vec3 below = view.transformPoint(eye + core::Vec3{0, -100, 500});
    EXPECT_GT(above.y, below.y) << "what is above the camera shows above what is below it";

    // A quarter turn about +x (stored w, x, y, z) looks straight down with +z at the top.
    const float half = std::sqrt(0.5f);
    auto down = make(std::vector<assets::IntroShot>{{30, {turnedKey(1, 0, {half, half, 0, 0}, 1)}}});
    ASSERT_TRUE(down->camera(view, eye, fov));
    const core::Vec3 ahead = view.transformPoint(eye + core::Vec3{0, -100, 50});
    EXPECT_GT(ahead.y, 0) << "the far side of the ground below is at the top";
}

TEST_F(RaceOpeningTest, TheFlyByCurvesThroughItsKeysAndTurnsTheShortWay) {
    const float half = std::sqrt(0.5f);
    // The second key turns a quarter about y, stored as the negated quaternion.
    auto opening = make(std::vector<assets::IntroShot>{
        {0.5f,
         {turnedKey(1, 0, {1, 0, 0, 0}, 3), turnedKey(1, 100, {-half, 0, -half, 0}, 0.01f),
          turnedKey(1, 400, {1, 0, 0, 0}, 1)}}});
    ASSERT_EQ(opening->state, 1);
    EXPECT_EQ(driver.releases, 0);
    core::Mat4 view;
    core::Vec3 eye;
    float fov = 0;
    ASSERT_TRUE(opening->camera(view, eye, fov));
    EXPECT_FLOAT_EQ(fov, 1.5f);  // the lens 3 is clamped

    EXPECT_FALSE(frame(*opening, 0.5f));  // holds the first key
    EXPECT_EQ(opening->intro->eye.x, 0);
    EXPECT_FALSE(frame(*opening, 0.5f));
    // The path fits a Catmull-Rom curve with the first key doubled: halfway between x = 0 and x =
    // 100, with 400 beyond, it gives (-0 + 9 * 0 + 9 * 100 - 400) / 16 = 31.25, where a straight
    // line would give 50.
    EXPECT_FLOAT_EQ(opening->intro->eye.x, 31.25f);
    const std::array<float, 4> rotation = opening->intro->rotation;
    // Halfway through a 90 degree turn is 45 degrees, stored as half of that, pi / 8. The positive
    // y part shows that the short way was taken; blended with its sign as stored, the second key
    // would lead 270 degrees round the other way.
    EXPECT_NEAR(rotation[0], std::cos(std::numbers::pi_v<float> / 8), 1e-5);
    EXPECT_NEAR(rotation[2], std::sin(std::numbers::pi_v<float> / 8), 1e-5);
    frame(*opening, 0.5f);
    opening->camera(view, eye, fov);
    EXPECT_FLOAT_EQ(fov, 0.05f);  // 0.01 clamped
    EXPECT_EQ(eye, (core::Vec3{100, 0, 0}));
    // The quarter turn about y looks along +x: view space's +z.
    EXPECT_NEAR(view.transformPoint(eye + core::Vec3{10, 0, 0}).z, 10, 1e-4);
}

TEST_F(RaceOpeningTest, AKeyTimeOfZeroEndsItsShotAndAnEmptyCameraGoesStraightToTheSweep) {
    auto quick = make(std::vector<assets::IntroShot>{{0, {makeIntroKey(0, 5, 0, 0), makeIntroKey(1, 9, 0, 0)}},
                                                     {0, {makeIntroKey(1, 50, 0, 0)}}});
    EXPECT_FALSE(frame(*quick, 1.0f / 60));
    EXPECT_EQ(quick->intro->shot, 1u);  // the first shot ended on its first frame
    // A cut sets the blend to 0 and it then grows with the frame time, to 0.25 after a quarter of
    // a second.
    EXPECT_EQ(quick->intro->cutBlend, 0);
    frame(*quick, 0.25f);
    EXPECT_FLOAT_EQ(quick->intro->cutBlend, 0.25f);

    auto empty = make(std::vector<assets::IntroShot>{});
    EXPECT_EQ(empty->state, 1);
    // Without shots the fly-by lasts until the first update, which moves on to the sweep and does
    // not end the opening.
    EXPECT_FALSE(frame(*empty, 0.01f));
    EXPECT_EQ(empty->state, 2);
}

TEST_F(RaceOpeningTest, TheSweepCrossesTheGridFrontForTwoSeconds) {
    auto opening = make(std::vector<assets::IntroShot>{});
    EXPECT_EQ(opening->preStart, std::nullopt);
    EXPECT_FALSE(frame(*opening, 0.25f));
    ASSERT_TRUE(opening->preStart);
    EXPECT_EQ(opening->preStart->from, (core::Vec3{-300, 65, 400}));
    EXPECT_EQ(opening->preStart->to, (core::Vec3{300, 65, 400}));
    // The frame that enters the sweep spends none of its 0.25 s on it, so the eye still stands at
    // the start.
    EXPECT_EQ(opening->preStart->eye, opening->preStart->from);
    core::Mat4 view;
    core::Vec3 eye;
    float fov = 0;
    ASSERT_TRUE(opening->camera(view, eye, fov));
    EXPECT_EQ(fov, 0.5f);
    // Looking at the followed car 50 above its position.
    const core::Vec3 target = view.transformPoint(driver.position + core::Vec3{0, 50, 0});
    EXPECT_NEAR(target.x, 0, 1e-2);
    // Seven more steps make 1.75 s of sweep; the eighth, below, reaches 2 s and releases the
    // start.
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(frame(*opening, 0.25f)) << i;
    EXPECT_EQ(driver.releases, 0);
    EXPECT_TRUE(frame(*opening, 0.25f));
    EXPECT_EQ(opening->state, 0);
    EXPECT_EQ(driver.clock, -4);

    // An empty grid leaves the sweep at the origin.
    const game::PreStartCamera none({}, nullptr);
    EXPECT_EQ(none.eye, core::Vec3{});
    EXPECT_EQ(none.to, core::Vec3{});
}

TEST_F(RaceOpeningTest, ChangeCameraOrSelectSkipEitherPhase) {
    // Thirty seconds is far more than the 0.2 s stepped here, so an end can only come from the
    // key.
    const std::vector<assets::IntroShot> long_ = {{30, {makeIntroKey(1, 0, 0, 0)}}};
    struct Case {
        const char* name;
        bool sweep;
        Key key;
    };
    const Case cases[] = {{"fly-by, change camera", false, Key::C},
                          {"fly-by, select", false, Key::Return},
                          {"sweep, change camera", true, Key::C},
                          {"sweep, select", true, Key::Return}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake driver outlives each opening, so its release count must go back to 0 for every
        // case.
        driver = {};
        auto opening = make(c.sweep ? std::vector<assets::IntroShot>{} : long_);
        EXPECT_FALSE(frame(*opening, 0.1f));
        EXPECT_EQ(opening->state, c.sweep ? 2 : 1);
        EXPECT_TRUE(frame(*opening, 0.1f, {c.key}));
        EXPECT_EQ(opening->state, 0);
        EXPECT_EQ(driver.releases, 1);
        EXPECT_EQ(driver.clock, -4);
    }
}

TEST_F(RaceOpeningTest, TheCaptionFadesInAndOutWithTheDistrictInQuotes) {
    setDistricts("docks = \"Harbour Row\"\n");
    auto opening = make(std::vector<assets::IntroShot>{{30, {makeIntroKey(1, 0, 0, 0)}}});
    EXPECT_EQ(opening->caption, "NOW ENTERING");
    EXPECT_EQ(opening->district, "Harbour Row");
    // Time since the start and expected alpha: the rise takes 5 s, so 2.5 s gives 0.5; the fall
    // fills the last second before 10 s, so 9.75 s gives 0.25. At 10 s the negative value means no
    // caption.
    const std::pair<float, float> fades[] = {{2.5f, 0.5f}, {5, 1}, {9.75f, 0.25f}, {10, -1}};
    float clock = 0;
    for (const auto& [at, alpha] : fades) {
        frame(*opening, at - clock);
        clock = at;
        EXPECT_FLOAT_EQ(opening->captionAlpha(), alpha) << at;
    }

    textLines.resize(1798);
    auto short_ = make(std::vector<assets::IntroShot>{{30, {makeIntroKey(1, 0, 0, 0)}}});
    EXPECT_EQ(short_->caption, "");
    EXPECT_EQ(short_->district, "Harbour Row");
    frame(*short_, 5);
    // With an empty caption nothing shows, although the district is known, at the moment where the
    // full one reached alpha 1.
    EXPECT_LT(short_->captionAlpha(), 0);
}

// A track "districts.toml" does not name takes the district word of the game's route lines.
TEST_F(RaceOpeningTest, TheDistrictWordOfTheRouteLinesNamesATrackTheConfigurationLeavesOut) {
    const std::vector<assets::IntroShot> shots = {{30, {makeIntroKey(1, 0, 0, 0)}}};
    setDistricts("quays = \"Quay Side\"\n");
    EXPECT_EQ(make(shots, {{"docks", "Wharfside"}})->district, "Wharfside");
    EXPECT_EQ(make(shots, {{"quays", "Wharfside"}})->district, "");
    setDistricts("docks = \"Harbour Row\"\n");
    // When both name the track, the configuration wins over the route lines.
    EXPECT_EQ(make(shots, {{"docks", "Wharfside"}})->district, "Harbour Row");
    // A table that cannot be read is told by its file and line and left out, not the opening.
    setDistricts("docks = 12\n");
    testing_support::LogCapture log;
    EXPECT_EQ(make(shots, {{"docks", "Wharfside"}})->district, "Wharfside");
    EXPECT_EQ(log.count("config/districts.toml line 1: expected \"<track>\" = \"<value>\"", 3), 1);
}

TEST_F(RaceOpeningTest, DamagedFilesCostOnlyTheOpening) {
    struct Case {
        const char* name;
        std::vector<unsigned char> intro;
        const char* districts;
        const char* message;
    };
    const Case cases[] = {
        {"damaged intro", {1, 2, 3}, "docks = \"Harbour Row\"\n", "dock_loop_intro.cam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDistricts(c.districts);
        driver = {};
        testing_support::LogCapture log;
        const std::string folder = writeGame(c.intro);
        // Built directly, since make() encodes well-formed shots and these are raw bytes. The
        // damage must not escape as an exception: the constructor logs it and releases the start
        // itself.
        play::RaceOpening opening(folder, "Docks", kOpeningRoute, grid, nullptr, driver, replay);
        EXPECT_EQ(opening.state, 0);
        EXPECT_EQ(driver.clock, -4);
        EXPECT_EQ(driver.releases, 1);
        ASSERT_EQ(log.count("race opening: ", 3), 1);
        EXPECT_TRUE(log.has(c.message, 3));
    }
}

TEST_F(RaceOpeningTest, TheCaptionIsDrawnOnlyWhileItShows) {
    testing_support::UiGame ui;
    assets::UiWindow layout;
    layout.elements = {testing_support::uiElement("Box", "HUD", 0, 0, 1, 1)};
    ui.window("hud_race", layout);
    ui.font("concielian12", 800, testing_support::blockFont("NOWETRIGHAbu'", 8, 10, 10, 10));
    const std::string uiFolder = ui.write(dir).string();
    testing_support::RecordingDevice device;
    device.beginFrame(gfx::FrameParams{});
    scene::UiScreen screen(device, uiFolder, "hud_race");

    setDistricts("docks = \"Harbour\"\n");
    auto opening = make(std::vector<assets::IntroShot>{{30, {makeIntroKey(1, 0, 0, 0)}}});
    // The argument is a step and not a total: 4 s falls in the rise with alpha 0.8, and 6 more
    // reach 10 s. Taking the difference in the draw count leaves out what was drawn before.
    const auto drawnAt = [&](float seconds) {
        frame(*opening, seconds);
        const std::size_t before = device.draws.size();
        opening->drawCaption(device, screen, 1280, 720);
        return device.draws.size() - before;
    };
    EXPECT_GT(drawnAt(4), 0u);
    EXPECT_EQ(drawnAt(6), 0u);  // 10 s: gone
}

}  // namespace
