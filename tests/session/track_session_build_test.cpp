// Race sessions built over the session game written in code, on the recording device: the
// track-only session with the player's car and its cube, races of each kind, a replay run ahead,
// the frames of the race step on the job worker, the options taken from the player, and a
// construction that fails giving back everything it made.
#include "session/track_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/jobs.h"
#include "gamedata/languages.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/session_game.h"
#include "tests/support/test_window.h"

namespace {

using play::TrackSession;

// Builds whole sessions on a recording device and checks the state their constructors leave
// behind. A test fills a Config, hands it to build and reads the session's parts; where race steps
// are needed, runFrames sends them through the job worker. The game folder is written once and
// shared by the suite, while the device and the window are new for each test. Config takes plain
// pointers to specs, entries, replays and options, so a test declares those before the session and
// they outlive it. Release is checked by comparing the device's held counts before and after.
class TrackSessionBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The directory has to exist before the game is written into it. The two are freed in the
        // opposite order, the path first and then the directory it names.
        dir_ = new testing_support::TempDir;
        folder_ = new std::string(testing_support::writeSessionGame(*dir_));
    }
    static void TearDownTestSuite() {
        delete folder_;
        delete dir_;
    }
    // The language is set outside the session, so it is put back to English before each test and
    // the tag texts compared below do not depend on what ran earlier.
    void SetUp() override { assets::setLanguage(assets::englishLanguage()); }

    // A config of the fixture route with the fixture car; no sound, pixel HUD.
    TrackSession::Config config() const {
        TrackSession::Config c;
        c.gameFolder = *folder_;
        c.trackName = "Docks";
        c.route = 1;
        c.car = testing_support::kRaceGameCar;
        c.withSound = false;
        c.settingsFolder = (dir_->path() / "user").string();
        c.screenSettings.gameFolder = *folder_;
        c.screenSettings.pixelHud = true;
        return c;
    }
    // Builds a grid of identical cars. Driver numbers follow the index, so car 0 gets driver 0,
    // the player's place in these tests, and a three-car spec has drivers 0, 1 and 2.
    game::RaceSpec spec(const char* kind, int cars) const {
        game::RaceSpec s;
        s.type = kind;
        s.location = "loop2";
        s.laps = 2;
        for (int i = 0; i < cars; ++i) {
            game::RaceSpecCar car;
            car.car = testing_support::kRaceGameCar;
            car.driver = i == 0 ? 0 : i;
            s.cars.push_back(car);
        }
        return s;
    }
    // The caller holds the session in a local, so it is destroyed before the fixture's device and
    // window that it was built with.
    std::unique_ptr<TrackSession> build(const TrackSession::Config& c) {
        return std::make_unique<TrackSession>(device, window, c);
    }
    // Frames of the race step as the update runs it: controls, the step on the job worker, posing.
    static void runFrames(TrackSession& session, int frames) {
        for (int i = 0; i < frames; ++i) {
            const physics::VehicleControls controls =
                session.driver->takeControls(*session.driverActions, 1.0f / 60);
            // The controls are read on the calling thread and copied into the job, while the
            // session is captured by reference. That reference holds because the ticket is waited
            // for inside the same iteration.
            core::Jobs::Ticket step =
                core::jobs().start([&session, controls] { session.driver->simulate(controls, 1.0f / 60); });
            // Placing reads what the step has computed, and the next takeControls touches the same
            // driver, so neither may overlap with a running step.
            step.wait();
            session.driver->place();
        }
    }

    static testing_support::TempDir* dir_;
    static std::string* folder_;
    testing_support::RecordingDevice device;
    testing_support::TestWindow window;
};

// Both pointers stay null until SetUpTestSuite has run, so config and spec can be used from test
// bodies but not from static initialisers.
testing_support::TempDir* TrackSessionBuild::dir_ = nullptr;
std::string* TrackSessionBuild::folder_ = nullptr;

TEST_F(TrackSessionBuild, TrackOnlyStandsTheCarOnTheFirstGridPointWithARenderedCube) {
    auto session = build(config());
    ASSERT_TRUE(session->track);
    ASSERT_TRUE(session->playerModel);
    EXPECT_FALSE(session->driver);
    EXPECT_FALSE(session->pauseMenu);
    EXPECT_TRUE(session->screen);

    const assets::GridPoint& point = session->track->spline.gridPoints.at(0);
    const core::Mat4& placement = session->playerModel->placement;
    EXPECT_FLOAT_EQ(placement.at(0, 3), point.x);
    EXPECT_FLOAT_EQ(placement.at(1, 3), point.y);
    EXPECT_FLOAT_EQ(placement.at(2, 3), point.z);
    // The heading is a turn about the vertical axis: cosine on the diagonal, plus sine at row 0,
    // column 2 and minus sine at row 2, column 0. A heading of 0 gives 1, 0 and 0, an unturned
    // car. Swapping the two signs would mirror the turn.
    EXPECT_NEAR(placement.at(0, 0), std::cos(point.heading), 1e-6);
    EXPECT_NEAR(placement.at(0, 2), std::sin(point.heading), 1e-6);
    EXPECT_NEAR(placement.at(2, 0), -std::sin(point.heading), 1e-6);

    const unsigned cube = session->reflectionCube.handle;
    ASSERT_NE(cube, 0u);
    ASSERT_EQ(device.textures.at(cube).kind, testing_support::RecordingDevice::Texture::RenderCube);
    EXPECT_EQ(device.textures.at(cube).width, 128u);
    // A set, so a face drawn more than once counts once and a size of 6 means that six different
    // faces were rendered. Frames with another cube target are left out.
    std::set<std::uint32_t> faces;
    for (const auto& frame : device.frames)
        if (frame.params.cubeTarget == cube)
            faces.insert(frame.params.cubeFace);
    EXPECT_EQ(faces.size(), 6u);

    // Without a race there are no results.
    EXPECT_EQ(session->outcomes.size(), 0u);
    EXPECT_FALSE(session->keptResult);
}

TEST_F(TrackSessionBuild, RaceKindsSetTheClockOpeningRecordingAndPauseMenu) {
    const struct {
        const char* kind;
        float clock;
        bool opening;
        bool recording;
    } cases[] = {
        // Without an intro camera file the opening hands over to the countdown at once.
        {"Sprint", -4.0f, true, true},
        {"Solo", -4.0f, false, false},
        {"TestDrive", -4.0f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Declared inside the loop and before the session, because cfg.spec points at it for as
        // long as the session lives.
        const game::RaceSpec s = spec(c.kind, 2);
        TrackSession::Config cfg = config();
        cfg.race = true;
        cfg.spec = &s;
        cfg.raceIndex = 5;
        cfg.withPauseMenu = true;
        auto session = build(cfg);
        ASSERT_TRUE(session->driver);
        const game::RaceSession& race = session->driver->session;
        ASSERT_EQ(race.cars.size(), 2u);
        EXPECT_EQ(race.playerIndex(), 0);
        EXPECT_FLOAT_EQ(race.clock, c.clock);
        EXPECT_EQ(race.state, 0);
        EXPECT_EQ(race.sprint, std::string(c.kind) == "Sprint");
        EXPECT_EQ(static_cast<bool>(session->opening), c.opening);
        EXPECT_EQ(session->driver->recording, c.recording);
        // The race writes its steps through this pointer, so it has to name the session's own
        // liveReplay when recording and something else, such as null, when not.
        EXPECT_EQ(race.recording == &session->liveReplay, c.recording);
        if (c.recording) {
            EXPECT_EQ(session->liveReplay.raceNumber, 5u);
        }
        ASSERT_TRUE(session->pauseMenu);
        EXPECT_EQ(session->pauseMenu->testDrive, std::string(c.kind) == "TestDrive");
        EXPECT_TRUE(session->ownCameras);
        EXPECT_TRUE(session->blur);
        EXPECT_TRUE(session->driverActions && session->uiActions);
        EXPECT_TRUE(session->collision);
        EXPECT_EQ(session->nameTags.size(), 2u);
    }
}

TEST_F(TrackSessionBuild, NameTagsAndPressureComeFromTheEntries) {
    const game::RaceSpec s = spec("Sprint", 3);
    // Entry 0 is the player, entry 1 a rival with driver 2, and entry 2 shares the player's driver
    // number 0, which is what makes it a crew mate with a plain tag.
    std::vector<game::RaceEntry> entries(3);
    for (int i = 0; i < 3; ++i) {
        entries[i].name = testing_support::kRaceGameCar;
        entries[i].player = i == 0;
        entries[i].driverName = "Driver" + std::to_string(i);
    }
    entries[1].driver = 2;
    entries[1].careerValue = 12500;
    entries[1].challengeValue = 300;
    entries[1].paceValue = 0.2f;
    entries[2].driver = 0;  // a crew mate
    TrackSession::Config cfg = config();
    cfg.race = true;
    cfg.spec = &s;
    cfg.entries = &entries;
    cfg.screenSettings.crewName = "Our Crew";
    cfg.screenSettings.pixelHud = false;  // the race HUD window's screen reads the game text
    auto session = build(cfg);

    ASSERT_EQ(session->nameTags.size(), 3u);
    EXPECT_EQ(session->nameTags[0].second, "") << "the player's car has no tag";
    const play::NameTag& rival = session->nameTags[1];
    EXPECT_EQ(rival.first, "L110");
    EXPECT_EQ(rival.second, "Driver1");
    // The career value 12500 is shown with a thousands separator as $12,500. The challenge value
    // 300 goes on a line of its own as $300.
    EXPECT_EQ(rival.third, "L1929 $12,500");
    EXPECT_EQ(rival.fourth, "$300");
    EXPECT_FALSE(rival.plain);
    const play::NameTag& mate = session->nameTags[2];
    EXPECT_EQ(mate.first, "Our Crew");
    EXPECT_EQ(mate.third, "");
    EXPECT_TRUE(mate.plain);
    // The rival's paceValue of 0.2 arrives unchanged as the car's pressure. Entry 2 never had one
    // set and stays at 0.
    EXPECT_FLOAT_EQ(session->driver->session.cars[1].pressure, 0.2f);
    EXPECT_FLOAT_EQ(session->driver->session.cars[2].pressure, 0.0f);
}

TEST_F(TrackSessionBuild, ShowOffWithoutAFinishIsEndless) {
    const game::RaceSpec s = spec("ShowOff", 1);
    TrackSession::Config cfg = config();
    cfg.race = true;
    cfg.spec = &s;
    // The capture has to be in place before build, since the messages looked for are written
    // during construction.
    testing_support::LogCapture log;
    auto session = build(cfg);
    // The spec asks for 2 laps, yet a show-off run on a route without a finish replaces that
    // number with kEndlessLaps.
    EXPECT_EQ(session->driver->session.laps, TrackSession::kEndlessLaps);
    EXPECT_FLOAT_EQ(session->driver->session.showOffTime, 3.0f);
    EXPECT_TRUE(log.has("show off: car value ", 0));
    EXPECT_TRUE(log.has(" bonus-move zones", 0));
}

TEST_F(TrackSessionBuild, AReplayFromTenSecondsIsRunAheadFirst) {
    game::Replay replay;
    replay.countdown = 0;
    replay.steps.resize(2000);
    TrackSession::Config cfg = config();
    cfg.race = true;
    cfg.replay = &replay;
    cfg.replayTime = 10;
    testing_support::LogCapture log;
    auto session = build(cfg);
    EXPECT_TRUE(session->driver->replaying);
    EXPECT_FALSE(session->driver->recording);
    // Ten seconds at 60 steps a second make 600 steps, well inside the 2000 recorded, so the
    // requested time is what ends the run-ahead.
    EXPECT_EQ(session->driver->session.steps, 600u);
    EXPECT_TRUE(log.has("replay: simulated to 10", 0));

    // A replay shorter than the time stops 119 steps past its own end.
    replay.steps.resize(100);
    // The config still points at the same replay and therefore sees its new length. The 600 steps
    // asked for are cut at 100 + 119 = 219.
    auto shortOne = build(cfg);
    EXPECT_EQ(shortOne->driver->session.steps, 219u);
}

TEST_F(TrackSessionBuild, FramesRunAndTheSessionGivesEverythingBack) {
    const gfx::Device::Held before = device.holding();
    {
        const game::RaceSpec s = spec("Sprint", 2);
        TrackSession::Config cfg = config();
        cfg.race = true;
        cfg.spec = &s;
        cfg.autopilot = true;
        cfg.withSound = true;
        cfg.wet = true;
        cfg.allowExposure = true;
        cfg.withPauseMenu = true;
        auto session = build(cfg);
        EXPECT_TRUE(session->puddles);
        EXPECT_TRUE(session->exposure);
        EXPECT_TRUE(session->sound);
        // Clock 0 and state 1 put the race past its countdown, so the 30 frames that follow are 30
        // race steps.
        session->driver->session.clock = 0;
        session->driver->session.state = 1;
        runFrames(*session, 30);
        EXPECT_EQ(session->driver->session.steps, 30u);
        // Proves that the counter moves while a session lives. Without it, the equal counts after
        // the scope would also hold for a session that created nothing.
        EXPECT_GT(device.holding().textures, before.textures);
    }
    const gfx::Device::Held after = device.holding();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.meshes, before.meshes);
}

TEST_F(TrackSessionBuild, AWheelIsCentredWhenTheSessionEnds) {
    window.withWheel = true;
    TrackSession::Config cfg = config();
    cfg.race = true;
    cfg.useWheel = true;
    // Resetting the returned pointer destroys the session at once, so the recorded calls cover its
    // whole life: stop the effects, then set the centring spring.
    build(cfg).reset();
    EXPECT_EQ(window.wheel.calls, (std::vector<std::string>{"stopAll", "condition 0 spring 0.500000 0.500000"}));

    // The window outlives both sessions, so the first one's calls are cleared. A wheel is still
    // attached in the second half; the config alone keeps the session from touching it.
    window.wheel.calls.clear();
    cfg.useWheel = false;
    build(cfg).reset();
    EXPECT_TRUE(window.wheel.calls.empty());
}

TEST_F(TrackSessionBuild, AFailedConstructionGivesBackEverythingItMade) {
    const gfx::Device::Held before = device.holding();
    TrackSession::Config noCollision = config();
    noCollision.race = true;
    noCollision.route = 0;  // the track's first route has no collision file
    try {
        build(noCollision);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the route has no collision (.cld)");
    }
    // When a constructor throws, the object's own destructor does not run; just the members
    // already built are destroyed. Equal counts therefore show that those members give back what
    // they hold without the session's destructor.
    EXPECT_EQ(device.holding().textures, before.textures);
    EXPECT_EQ(device.holding().meshes, before.meshes);

    // A computer car without files: its reader's error passes on, and nothing stays held.
    std::vector<game::RaceEntry> entries(2);
    entries[0].name = testing_support::kRaceGameCar;
    entries[0].player = true;
    // Entry 0 names a car that exists, so the throw comes from the computer car. Its type is left
    // open, because the error belongs to the reader.
    entries[1].name = "Missing";
    entries[1].driver = 1;
    const game::RaceSpec s = spec("Sprint", 2);
    TrackSession::Config badCar = config();
    badCar.race = true;
    badCar.spec = &s;
    badCar.entries = &entries;
    EXPECT_ANY_THROW(build(badCar));
    EXPECT_EQ(device.holding().textures, before.textures);
    EXPECT_EQ(device.holding().meshes, before.meshes);
}

TEST_F(TrackSessionBuild, OptionsOverrideTheConfigAndReachTheRace) {
    game::Options options;
    options.kph = true;
    options.trackMap = false;
    options.driverAids = false;
    options.motionBlur = false;
    options.reflections = 1;
    options.steeringSensitivity = 0;
    options.useWheel = true;
    options.forceFeedback = false;
    options.forceFeedbackStrength = 0.8f;
    options.speedDependentSteering = false;
    options.sfx = 0.3f;
    options.autoGears = false;
    options.aiDifficulty = 1;
    options.trackDetail = 0.2f;
    options.shadows = false;
    TrackSession::Config cfg = config();
    cfg.race = true;
    // The session keeps this pointer: the changes made to options further down reach it through
    // applyOptions without a new build.
    cfg.options = &options;
    auto session = build(cfg);
    const TrackSession::Config& c = session->config;
    EXPECT_TRUE(c.screenSettings.kph);
    EXPECT_FALSE(c.screenSettings.showMap);
    EXPECT_FALSE(c.screenSettings.hudAids);
    EXPECT_FALSE(c.motionBlur);
    EXPECT_EQ(c.reflections, 1);
    EXPECT_TRUE(c.useWheel);
    EXPECT_FALSE(c.forceFeedback);
    EXPECT_FLOAT_EQ(c.feedbackStrength, 0.8f);
    EXPECT_FALSE(c.speedSteering);
    EXPECT_FLOAT_EQ(c.sfxVolume, 0.3f);
    EXPECT_FALSE(c.autoGears);
    EXPECT_TRUE(c.hardAi);
    EXPECT_FLOAT_EQ(c.trackDetail, 0.2f);
    EXPECT_FALSE(c.shadows);
    // The detail slider maps linearly to the drawing distance: 1.5 * 0.2 + 0.66 = 0.96 here, and
    // 1.5 * 1 + 0.66 = 2.16 for the full slider tested below.
    EXPECT_FLOAT_EQ(session->track->distanceScale, 1.5f * 0.2f + 0.66f);
    ASSERT_TRUE(session->effects && session->effects->carVisuals);
    EXPECT_TRUE(session->effects->allEffects);
    EXPECT_FALSE(session->effects->carVisuals->shadowsOn);
    EXPECT_TRUE(session->driver->session.hardDrivers);
    EXPECT_FALSE(session->driver->session.autoGears);

    // The steering curve follows the sensitivity as the pause menu's pages change it.
    const struct {
        // The power falls in a straight line from 2.45 to 0.8 as the sensitivity goes from 0 to 1:
        // at 0.5 it is 2.45 - 1.65 * 0.5 = 1.625. The row with 2 shows that larger values are held
        // at the end of the line, where a negative power would otherwise result.
        float sensitivity;
        float power;
    } powers[] = {{0.0f, 2.45f}, {0.5f, 1.625f}, {1.0f, 0.8f}, {2.0f, 0.8f}};
    for (const auto& p : powers) {
        options.steeringSensitivity = p.sensitivity;
        session->applyOptions();
        EXPECT_NEAR(session->driver->playerInput->exponent, p.power, 1e-5) << p.sensitivity;
    }
    options.aiDifficulty = 0;
    options.trackDetail = 1;
    session->applyOptions();
    EXPECT_FALSE(session->driver->session.hardDrivers);
    EXPECT_FLOAT_EQ(session->track->distanceScale, 2.16f);
    // With this little detail allEffects is switched off, while 0.2 above kept it on, so the
    // switch lies somewhere between the two.
    options.trackDetail = 0.05f;
    options.shadows = true;
    session->applyOptions();
    EXPECT_FALSE(session->effects->allEffects);
    EXPECT_TRUE(session->effects->carVisuals->shadowsOn);
}

}  // namespace
