/*
 * Checks the race HUD by writing race state by hand, running a frame and reading back the texts,
 * colours and pictures that reached a recording window. HudRace owns a session whose fields the
 * tests set directly; HudUnderTest opens a HUD on it and passes the session and a time step to
 * each update. No test steps the race, so the clock, laps and event counters move only when a test
 * writes them. Events are noticed by their counters going up, so a test must raise the counter as
 * well as set the value. Fades, flicker and message times follow the time step.
 */
#include "session/race_hud.h"

#include "race/race_session.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/race_fixture.h"
#include "tests/support/recording_hud_window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testing_support::RecordingHudWindow;

constexpr float kHudFrame = 1.0f / 60.0f;
// This is 2 pi / 60. The vehicle keeps engine speed and the curve's x values in radians per
// second, so 3000 rpm is written as about 314.16.
constexpr float kRadPerSecondPerRpm = 0.10471976f;

// Line n of the game's text reads "L<n>".
std::vector<std::string> hudLines() {
    // 2000 lines cover the highest number the tests expect, L1915. An expected "L37" thus proves
    // which line of the text was picked, whatever the real wording is.
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i)
        lines.push_back("L" + std::to_string(i));
    return lines;
}

// A race of `cars` cars on the small loop, car 0 the player's; the tests set its fields.
struct HudRace {
    explicit HudRace(int cars, int laps = 3, const assets::RouteSpline& spline = testing_support::makeRaceSpline())
        : session(spline, nullptr, laps, 0) {
        for (int i = 0; i < cars; ++i)
            session.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
    }
    game::RaceSession::Car& car(int i) { return session.cars[i]; }
    physics::Vehicle& vehicle(int i) { return *session.cars[i].vehicle; }

    game::RaceSession session;
};

struct HudUnderTest {
    // The constructor already opens the HUD, so whatever the opening should see, such as the
    // options, a show-off time, a countdown clock or the fitted nitro, must be set on the race
    // before this object is made.
    explicit HudUnderTest(HudRace& race, game::RaceHud::Options options = {}, int car = 0)
        : race(race), hud(window, hudLines(), options), shown(car) {
        hud.open(race.session, car);
    }
    void frame(float dt = kHudFrame) { hud.update(race.session, shown, dt); }
    RecordingHudWindow::Element& operator[](const std::string& id) { return window[id]; }

    HudRace& race;
    // The window has to stay above hud: members are built in the order they are declared, and hud
    // is constructed with this window.
    RecordingHudWindow window;
    game::RaceHud hud;
    int shown;
};

void expectColour(const std::array<float, 4>& got, std::array<float, 4> want) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << "channel " << i;
}

TEST(RaceHud, PlaceAndLapsAfterTheFirstCrossing) {
    HudRace race(8);
    HudUnderTest hud(race);
    // With the lap still 0 the place and lap read "-", while the totals beside them already show
    // the 8 cars and 3 laps.
    hud.frame();
    EXPECT_EQ(hud["POS1"].text, "-");
    EXPECT_EQ(hud["LAP1"].text, "-");
    EXPECT_EQ(hud["POSNUM1"].text, "/8");
    EXPECT_EQ(hud["LAPNUM1"].text, "/3");

    const struct {
        int place;
        const char* pos;
        const char* suffix;
    } cases[] = {{1, "1", "L37"}, {2, "2", "L38"}, {3, "3", "L39"}, {4, "4", "L40"},
                 {6, "6", "L40"}, {7, "7", ""},    {0, "1", "L37"}};
    race.car(0).progress.lap = 1;
    for (const auto& c : cases) {
        race.car(0).place = c.place;
        hud.frame();
        EXPECT_EQ(hud["POS1"].text, c.pos) << c.place;
        EXPECT_EQ(hud["POSTH1"].text, c.suffix) << c.place;
    }
    EXPECT_EQ(hud["LAP1"].text, "1");
    race.car(0).progress.lap = 5;  // past the race's laps after the finish
    hud.frame();
    EXPECT_EQ(hud["LAP1"].text, "3");
}

TEST(RaceHud, SpeedGearRevsAndNitro) {
    HudRace race(1);
    physics::Vehicle& v = race.vehicle(0);
    // Set before the HUD opens. With 15 of 15 left the nitro meter later reads 1.0.
    v.upgrades.nitroAmount = 15;
    v.nitroLeft = 15;
    // The range is in rpm, unlike the curve below it. The rev gauge shows engine speed over this
    // range, so 3000 rpm gives 3000 / 6000 = 0.5.
    v.engine.powerRangeMax = 6000;
    v.engine.curveX = {1000 * kRadPerSecondPerRpm, 5000 * kRadPerSecondPerRpm};
    game::RaceHud::Options options;
    HudUnderTest hud(race, options);

    // The sign is dropped and the figure padded to three digits: 12.5 m/s x 3.6 = 45 km/h reads
    // "045". In miles per hour it is 27.96, cut to "027" and not rounded up.
    v.setLocalVelocity({0, 0, -12.5f});
    hud.frame();
    EXPECT_EQ(hud["SPEED1"].text, "045");
    hud.hud.setPlayerOptions(race.session, true, true, true);
    hud.frame();
    EXPECT_EQ(hud["SPEED1"].text, "027");
    EXPECT_EQ(hud["MPH1"].text, "L1494");

    const struct {
        int gear;
        const char* text;
    } gears[] = {{0, "R"}, {1, "N"}, {2, "1"}, {7, "6"}, {8, "6"}};
    // The shown gear is the gearbox index minus one, with R and N for 0 and 1. Index 7 gives 6,
    // and index 8 is held at 6 as well.
    for (const auto& g : gears) {
        v.gearbox.gear = g.gear;
        hud.frame();
        EXPECT_EQ(hud["GEAR1"].text, g.text) << g.gear;
    }

    v.state.engineSpeed = 3000 * kRadPerSecondPerRpm;
    hud.frame();
    EXPECT_NEAR(hud["REVS1"].value, 0.5f, 1e-4);
    // Above 0.975 x the curve's top the needle flickers every 1/60 s.
    v.state.engineSpeed = 4900 * kRadPerSecondPerRpm;
    std::vector<float> needle;
    // The limit is 0.975 x 5000 = 4875 rpm, so 4900 is above it. The needle then swaps between
    // 1.15 and 1.1 from frame to frame instead of resting at 4900 / 6000.
    for (int i = 0; i < 4; ++i) {
        hud.frame();
        needle.push_back(hud["REVS1"].value);
    }
    EXPECT_EQ(needle, (std::vector<float>{1.15f, 1.1f, 1.15f, 1.1f}));

    EXPECT_FLOAT_EQ(hud["NOSMETER1"].value, 1.0f);
    // The nitro falls through two warnings, and each message is shown a single time although the
    // amount stays low for more than one frame.
    for (float left : {1.5f, 1.0f, 0.005f, 0.0f}) {
        v.nitroLeft = left;
        hud.frame();
    }
    EXPECT_EQ(hud.window.timesShown("MSG1", "L87"), 1);
    EXPECT_EQ(hud.window.timesShown("MSG1", "L88"), 1);
}

TEST(RaceHud, OpeningSetsColoursRecordBoxesAndHeat) {
    HudRace race(2);
    game::RaceHud::Options options;
    options.panelColour = {38 / 255.0f, 39 / 255.0f, 194 / 255.0f};
    options.textColour = {182 / 255.0f, 182 / 255.0f, 253 / 255.0f};
    options.recordTime = 300;
    options.sprintHeat = true;
    options.heat = 1;
    options.heats = 3;
    HudUnderTest hud(race, options);

    const std::array<float, 4> text{182 / 255.0f, 182 / 255.0f, 253 / 255.0f, 1};
    expectColour(hud["REVSBG1"].colour, {38 / 255.0f, 39 / 255.0f, 194 / 255.0f, 1});
    expectColour(hud["REVS1"].needleColour, text);
    expectColour(hud["msg1"].textColour, text);
    expectColour(hud["SPEED1"].textColour, text);
    // The opening record of 300 seconds is shown as dashes, as if no lap record had been set.
    EXPECT_EQ(hud["LR_TIME1"].text, "--:--:--");
    EXPECT_FLOAT_EQ(hud["TIME1"].fixedWidth, 12);
    EXPECT_FALSE(hud["COUNTDOWN1"].visible);
    EXPECT_FALSE(hud["TURBO1"].visible);  // no turbo
    EXPECT_FALSE(hud["NOSMETER1"].visible);

    // Five rival markers and the curve warning make six boxes. The markers start hidden at x = 0;
    // their x is worked out when a car is marked.
    ASSERT_EQ(hud.window.boxes.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        const auto& box = hud.window.boxes[i];
        EXPECT_EQ(box.id, "RIVAL" + std::to_string(i));
        EXPECT_EQ(box.rect, (std::array<float, 4>{0, 0.881f, 0.094f, 0.135f}));
        EXPECT_EQ(box.texture, "ui_behindyou");
        EXPECT_FALSE(hud[box.id].visible);
    }
    EXPECT_TRUE(hud.window.has("curvewarning"));

    EXPECT_EQ(hud["MSG1"].text, "L554 2 / 3");
    // The heat number counts from 0, so heat 1 of 3 reads "2 / 3". Its message lasts 4 seconds, or
    // 240 frames: it is still there after 239 and gone two frames later, the extra frame absorbing
    // the rounding of 1/60.
    for (int i = 0; i < 239; ++i)
        hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "L554 2 / 3");
    hud.frame();
    hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "");
}

TEST(RaceHud, CountdownPicturesGrowAndFade) {
    HudRace race(1);
    race.session.clock = -3.4f;
    race.session.state = 0;
    HudUnderTest hud(race);
    std::vector<std::string> pictures;
    // Keeps a texture only when it differs from the last one, so the list holds the order of the
    // pictures and not one entry per frame.
    const auto step = [&] {
        hud.frame(0.1f);
        if (pictures.empty() || pictures.back() != hud["COUNTDOWN1"].texture)
            pictures.push_back(hud["COUNTDOWN1"].texture);
    };
    step();
    EXPECT_FALSE(hud["COUNTDOWN1"].visible);
    // The clock moves by the same 0.1 as the frame. Stopping at -0.05 and not at 0 leaves half a
    // step of room, so rounding in the repeated sums can't add or drop a turn.
    while (race.session.clock < -0.05f) {
        race.session.clock += 0.1f;
        step();
    }
    race.session.clock = 0;
    race.session.state = 1;
    step();
    EXPECT_EQ(pictures, (std::vector<std::string>{"", "ui_start_03", "ui_start_02", "ui_start_01", "ui_start_go"}));

    // The "go" picture: opaque for 0.25 s, half faded at 0.75 s, then gone.
    const auto& e = hud["COUNTDOWN1"];
    for (int i = 0; i < 4; ++i)
        hud.frame(0.1f);  // 0.5 s into the picture
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(e.rect[i], (std::array<float, 4>{0.375f, 0.125f, 0.25f, 0.25f})[i], 1e-5);
    // The fade loses 1 per second after the first 0.25 s: at 0.5 s the alpha is 1 - 0.25 = 0.75,
    // and at 0.75 s it is 0.5. Just past that the picture is hidden.
    EXPECT_NEAR(e.colour[3], 0.75f, 1e-5);
    hud.frame(0.25f);
    EXPECT_NEAR(e.colour[3], 0.5f, 1e-5);
    hud.frame(0.01f);
    EXPECT_FALSE(e.visible);
}

TEST(RaceHud, CompletedLapsAndRaceEventsMakeMessages) {
    HudRace race(3);
    game::RaceHud::Options options;
    options.recordTime = 70;
    HudUnderTest hud(race, options);
    auto& player = race.car(0);
    // One frame at lap 1 lets the HUD see the first crossing, so that each later rise of the lap
    // number counts as a completed lap.
    player.progress.lap = 1;
    hud.frame();

    // Precedence: a new record, the final lap, the race's fastest, the car's best, any lap.
    struct Lap {
        float best;
        bool fastest;
        bool ownBest;
        const char* line;
    };
    // The first lap takes the number to 2, and 65 beats the record of 70. The second takes it to 3
    // of 3; 65 no longer beats the record, which is now 65, so the final lap message wins over the
    // fastest lap.
    const Lap laps[] = {{65, true, true, "L32"}, {65, true, true, "L1771"}};
    for (const Lap& lap : laps) {
        ++player.progress.lap;
        player.progress.bestLapTime = lap.best;
        player.setBestLap = lap.fastest;
        player.progress.newBestLap = lap.ownBest;
        hud.frame();
        EXPECT_EQ(hud["MSG1"].text, lap.line);
    }
    EXPECT_EQ(hud["LR_TIME1"].text, "01:05:00");
    // Ten laps keep the next three, numbers 4 to 6, from being the final one, so the lower ranks
    // of the order can show.
    race.session.laps = 10;
    const Lap more[] = {{65, true, true, "L31"}, {65, false, true, "L30"}, {65, false, false, "L33"}};
    for (const Lap& lap : more) {
        ++player.progress.lap;
        player.setBestLap = lap.fastest;
        player.progress.newBestLap = lap.ownBest;
        hud.frame();
        EXPECT_EQ(hud["MSG1"].text, lap.line);
    }

    // Race events only from 5 s into the race, composed from the driver's texts.
    auto& rival = race.car(1);
    rival.crew = 2;
    rival.driverName = "Vex";
    // At 4 seconds the change of leader makes no message and the lap text stays. At 6 seconds the
    // leader is still car 1, and raising the counter alone brings the message.
    race.session.clock = 4;
    race.session.leader = 1;
    ++race.session.leaderChanges;
    hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "L33");
    race.session.clock = 6;
    ++race.session.leaderChanges;
    hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "L1633: Vex - L119");
    race.session.troubleCar = 1;
    ++race.session.troubleEvents;
    hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "L119 Vex: L1775");
    rival.finished = true;
    rival.place = 1;
    // With a finisher newly counted, the message names the rival that finished and not car 0,
    // which now leads. The next change, with the count still 1, gives the line without a name.
    race.session.finishers = 1;
    race.session.leader = 0;
    ++race.session.leaderChanges;
    hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "Vex L119 L1774");
    ++race.session.leaderChanges;
    hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "L1776");
}

// A show-off run keeps a score as its record: a completed lap, however quick, is no lap record.
TEST(RaceHud, AShowOffRunsLapSetsNoLapRecord) {
    HudRace race(1);
    // Set before opening, as this is what makes the race a show-off run. Without it a first lap of
    // 25.1 seconds could be taken for a record.
    race.session.showOffTime = 3;
    HudUnderTest hud(race);
    auto& player = race.car(0);
    player.progress.lap = 1;
    hud.frame();
    ++player.progress.lap;
    player.progress.bestLapTime = 25.1f;
    player.progress.newBestLap = true;
    hud.frame();
    EXPECT_EQ(hud["LR_TIME1"].text, "--:--:--");
    EXPECT_EQ(hud["MSG1"].text, "L30") << "the car's best lap, not a lap record";
}

TEST(RaceHud, QueueHoldsNineAndUpdateMessagesCutIn) {
    HudRace race(1);
    HudUnderTest hud(race);
    hud.hud.message("first", 1, nullptr);
    // "first" is on screen and takes no place in the queue. Of the ten texts queued behind it nine
    // are kept, with q0 at the front.
    for (int i = 0; i < 10; ++i)
        hud.hud.queue("q" + std::to_string(i), 1, nullptr);
    EXPECT_EQ(hud.hud.queued(), 9u);
    // A nitro leak from the race replaces the current message; the queue carries on after it.
    race.vehicle(0).nitroLeft = 5;
    race.car(0).damage.nitrousLeak = true;
    hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "L763");
    // The leak message lasts 2 seconds, 120 frames, and one more allows for rounding. The queue
    // then goes on with q0; the interrupted "first" does not come back.
    for (int i = 0; i < 121; ++i)
        hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "q0");
    const float red[4] = {1, 0, 0, 1};
    hud.hud.clearMessages();
    EXPECT_EQ(hud.hud.queued(), 0u);
    // With nothing on screen or waiting, a queued message is shown at once, without a frame in
    // between.
    hud.hud.queue("now", 1, red);
    EXPECT_EQ(hud["MSG1"].text, "now");
    expectColour(hud["MSG1"].textColour, {1, 0, 0, 1});
}

TEST(RaceHud, SplitsAndGapsFadeOverTheirLastSecond) {
    HudRace race(2);
    HudUnderTest hud(race);
    auto& c = race.car(0);
    // A difference or gap of exactly 0 means there is nothing to show, even though the event
    // counters go up.
    c.lastSplitDelta = 0;
    ++c.splitEvents;
    c.gapAhead = 0;
    ++c.gapAheadCount;
    hud.frame();
    EXPECT_EQ(hud["SPLIT1"].text, "");
    EXPECT_EQ(hud["CARAHEAD"].text, "");

    c.lastSplitDelta = -1.25f;
    ++c.splitEvents;
    c.gapBehind = 2.5f;
    ++c.gapBehindCount;
    hud.frame();
    // The last pair matches the fraction of a second times 99, cut to a whole number: 0.25 x 99 =
    // 24.75 gives 24, and the 2.5 below gives 49. A negative difference is a gain and shows green,
    // a positive one red.
    EXPECT_EQ(hud["SPLIT1"].text, "L1773 -00:01:24");
    expectColour(hud["SPLIT1"].textColour, {80 / 255.0f, 1, 80 / 255.0f, 1});
    EXPECT_EQ(hud["CARBEHIND"].text, "L36 00:02:49");
    c.lastSplitDelta = 0.5f;
    ++c.splitEvents;
    hud.frame();
    expectColour(hud["SPLIT1"].textColour, {1, 80 / 255.0f, 80 / 255.0f, 1});
    hud.frame(1.5f);
    // The text lives 2 seconds and its alpha is the time left once that is under 1. After 1.5 s
    // and one frame about 0.483 is left, so the next 0.5 s removes it.
    EXPECT_NEAR(hud["SPLIT1"].alpha, 2 - 1.5f - kHudFrame, 1e-4);
    hud.frame(0.5f);
    EXPECT_EQ(hud["SPLIT1"].text, "");
}

TEST(RaceHud, SpeedAdviceAndCurveWarnings) {
    HudRace race(1);
    HudUnderTest hud(race);
    physics::Vehicle& v = race.vehicle(0);
    race.session.advisorySpeed = 20;

    v.setLocalVelocity({0, 0, 35});  // 15 m/s over
    hud.frame();
    EXPECT_EQ(hud["DRIVERAID1"].text, "L1844");
    expectColour(hud["DRIVERAID1"].textColour, {1, 127 / 255.0f, 127 / 255.0f, 1});

    v.setLocalVelocity({0, 0, 50});  // 30 over: the strong advice flickers white and red
    // Green alone tells the two colours apart: it is 1 in white and 0 in red, so the list shows a
    // swap on each frame.
    std::vector<float> green;
    for (int i = 0; i < 4; ++i) {
        hud.frame();
        green.push_back(hud["DRIVERAID1"].textColour[1]);
    }
    EXPECT_EQ(hud["DRIVERAID1"].text, "L1845");
    EXPECT_EQ(green, (std::vector<float>{1, 0, 1, 0}));
    // The strong advice holds on while the speed drops. 10 over is less than the 15 over that gave
    // only the mild advice above, yet the strong line stays.
    v.setLocalVelocity({0, 0, 30});  // back to 10 over: still the strong advice
    hud.frame();
    EXPECT_EQ(hud["DRIVERAID1"].text, "L1845");

    const struct {
        int code;
        const char* texture;
        std::array<float, 4> uvs;
        std::array<float, 4> colour;
    } curves[] = {
        {1, "ui_arrow01", {0, 1, 0, 1}, {21 / 255.0f, 155 / 255.0f, 2 / 255.0f, 1}},
        {5, "ui_arrow02", {1, 0, 0, 1}, {232 / 255.0f, 224 / 255.0f, 3 / 255.0f, 1}},
        {6, "ui_arrow02", {1, 0, 0, 1}, {185 / 255.0f, 5 / 255.0f, 5 / 255.0f, 1}},
    };
    // Codes 5 and 6 use the same arrow picture and differ in colour. Their first two uvs are
    // swapped, 1 to 0, which mirrors the picture.
    for (const auto& c : curves) {
        race.session.cornerWarning.shown = c.code;
        hud.frame();
        EXPECT_EQ(hud["CURVEWARNING"].texture, c.texture);
        EXPECT_EQ(hud["CURVEWARNING"].uvs, c.uvs);
        expectColour(hud["CURVEWARNING"].colour, c.colour);
        EXPECT_TRUE(hud["CURVEWARNING"].visible);
        EXPECT_FLOAT_EQ(hud["CURVEWARNING"].alpha, 0.5f);
    }
    race.session.cornerWarning.shown = 0;
    race.car(0).progress.wrongWay = true;
    // The speed advice goes to alpha 0 at once, while the arrow fades from 0.5 by 1 per second:
    // 0.25 s leaves 0.25, and another 0.3 s takes it below zero and hides it.
    hud.frame(0.25f);
    EXPECT_FLOAT_EQ(hud["DRIVERAID1"].alpha, 0);
    EXPECT_NEAR(hud["CURVEWARNING"].alpha, 0.25f, 1e-5);
    hud.frame(0.3f);
    EXPECT_FALSE(hud["CURVEWARNING"].visible);
}

TEST(RaceHud, MarksACarCloseBehind) {
    HudRace race(2);
    HudUnderTest hud(race);
    const float blue[3] = {0, 0, 1};
    hud.hud.setCarColour(1, blue);
    physics::Vehicle& own = race.vehicle(0);
    own.place({1000, 0, 2000}, 0.3f);
    const core::Mat4 m = own.placement();
    // Columns 0 and 2 of the placement are the car's own side and forward axes. Offsets built from
    // them stay true at the 0.3 heading, where world axes would not.
    const core::Vec3 side{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, forward{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
    const core::Vec3 at = m.translation();
    // Puts car 1 at 300 along the negative side axis and z along the forward axis, so a negative z
    // is behind. Both cars keep the same height and heading.
    const auto placeBehind = [&](float z) {
        const core::Vec3 p = at + side * -300.0f + forward * z;
        race.vehicle(1).place({p.x, at.y, p.z}, 0.3f);
    };
    race.car(0).progress.lap = 1;
    race.car(1).progress.lap = 1;
    race.car(0).progress.raceDistance = 5000;
    race.car(1).progress.raceDistance = 4000;

    placeBehind(-1000);
    hud.frame();
    const auto& marker = hud["RIVAL0"];
    EXPECT_TRUE(marker.visible);
    // The left edge 0.253 plus half the marker's width of 0.094 puts its centre at 0.30, left of
    // the middle.
    EXPECT_NEAR(marker.rect[0], 0.253f, 1e-3);
    EXPECT_NEAR(marker.alpha, 0.55f, 1e-3);
    expectColour(marker.colour, {0, 0, 1, 1});
    // At 100 behind the car is too close to be marked, though it is still behind in the race.
    placeBehind(-100);
    hud.frame();
    EXPECT_FALSE(marker.visible);
    placeBehind(-1000);
    race.car(1).progress.raceDistance = 6000;  // ahead in the race: a lapped car is not marked
    hud.frame();
    EXPECT_FALSE(marker.visible);
}

TEST(RaceHud, CarsBeforeTheirFirstCrossingAreMarkedOnACircuitOnly) {
    // Two cars on the grid, neither across the line yet: the marked one 1000 behind.
    const struct {
        const char* name;
        int finish;  // the route's finish point; -1 a circuit
        float ownDistance, otherDistance;
        bool marked;
    } cases[] = {
        {"circuit, car behind in the race", -1, -200, -1200, true},
        {"circuit, car ahead in the race", -1, -1200, -200, false},
        {"point to point", 40, -200, -1200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        assets::RouteSpline spline = testing_support::makeRaceSpline();
        spline.finishIndex = c.finish;
        HudRace race(2, 3, spline);
        // Makes sure the session carries the finish point on, since the point to point case would
        // otherwise run as a circuit.
        ASSERT_EQ(race.session.fastLine.finishIndex, c.finish);
        HudUnderTest hud(race);
        physics::Vehicle& own = race.vehicle(0);
        own.place({1000, 0, 2000}, 0.3f);
        const core::Mat4 m = own.placement();
        const core::Vec3 forward{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
        const core::Vec3 p = m.translation() + forward * -1000.0f;
        race.vehicle(1).place({p.x, m.translation().y, p.z}, 0.3f);
        for (int i = 0; i < 2; ++i) {
            race.car(i).progress.lap = 0;
            race.car(i).progress.point = 5;
        }
        race.car(0).progress.raceDistance = c.ownDistance;
        race.car(1).progress.raceDistance = c.otherDistance;
        hud.frame();
        EXPECT_EQ(hud["RIVAL0"].visible, c.marked);
    }
}

TEST(RaceHud, ShowOffPanel) {
    HudRace race(1);
    race.session.showOffTime = 3;
    race.session.challengeTarget = 25000;
    race.session.showOff.valueFactor = 1.5f;
    HudUnderTest hud(race);
    hud.frame();
    // The show-off time is in minutes: 3 reads as 03:00:00 before the run starts. The target is
    // written with a comma between the thousands.
    EXPECT_EQ(hud["TIME1"].text, "03:00:00");
    EXPECT_EQ(hud["MSG1"].text, "L777 25,000");
    for (int i = 0; i < 481; ++i)
        hud.frame();
    EXPECT_EQ(hud["MSG1"].text, "L776 x1.5");

    auto& run = race.session.showOff;
    run.started = true;
    run.timeLeft = 61.5f;
    run.score = 1234.9f;
    run.combo = 10.7f;
    run.pending = 5.6f;
    run.multiplier = 24;
    // This frame gives the HUD 24 as the value to compare with. Going to 26 then brings the
    // message, and a further frame at 26 must not repeat it.
    hud.frame();
    run.multiplier = 26;
    hud.frame();
    hud.frame();
    EXPECT_EQ(hud.window.timesShown("MSG1", "L1915"), 1);
    EXPECT_EQ(hud["TIME1"].text, "01:01:49");
    EXPECT_EQ(hud["SCORE"].text, "1234");
    // The combo and the pending points are added before the cut: 10.7 + 5.6 = 16.3 gives 16, where
    // cutting each first would give 15.
    EXPECT_EQ(hud["POINTS"].text, "16");
    EXPECT_EQ(hud["COMBO"].text, "x26");

    run.popups.push_back({368, 0, 1});
    run.popups.push_back({362, 0, 3});
    run.popups.push_back({344, -40, 0, true});  // a move now costing points
    hud.frame();
    EXPECT_EQ(hud["MENU"].items, (std::vector<std::string>{"L368", "L362 (3)", "L371"}));
    EXPECT_EQ(hud["MENU"].selected, 2);
}

// A feed that computes nothing: the test writes the value and the messages itself. takeMessages
// moves the list out and leaves it empty, so each message is handed over once.
class ScriptedFeed : public game::RespectFeed {
public:
    void start() override {}
    void update(const game::RaceSession&, const std::vector<int>*, float) override {}
    bool numberShown() const override { return true; }
    int estimate() const override { return value; }
    std::vector<Message> takeMessages() override { return std::move(messages); }
    bool shownAtFinish() const override { return true; }
    int bestCar() const override { return 0; }
    int collection() const override { return 0; }

    int value = 0;
    std::vector<Message> messages;
};

TEST(RaceHud, LiveRespectBlinksAndQueuesItsMessages) {
    HudRace race(1);
    HudUnderTest hud(race);
    ScriptedFeed feed;
    feed.value = -3;
    hud.hud.respect(feed, kHudFrame);
    EXPECT_EQ(hud["RESPECT"].text, "-3");
    expectColour(hud["RESPECT"].textColour, {1, 40 / 255.0f, 40 / 255.0f, 1});
    int hidden = 0;
    // With the call above this makes 119 frames, just under 2 seconds of blinking. The three calls
    // after the loop pass that mark, and then the number stays on and its label goes.
    for (int i = 0; i < 118; ++i) {
        hud.hud.respect(feed, kHudFrame);
        hidden += hud["RESPECT"].visible ? 0 : 1;
        EXPECT_TRUE(hud["RESPECT_TEXT"].visible);
    }
    EXPECT_GT(hidden, 40);
    for (int i = 0; i < 3; ++i)
        hud.hud.respect(feed, kHudFrame);
    EXPECT_TRUE(hud["RESPECT"].visible);
    EXPECT_FALSE(hud["RESPECT_TEXT"].visible);
    feed.value = 4;
    hud.hud.respect(feed, kHudFrame);
    EXPECT_EQ(hud["RESPECT"].text, "+4");
    expectColour(hud["RESPECT"].textColour, {40 / 255.0f, 1, 40 / 255.0f, 1});

    // Keeps the message line busy for 5 seconds, so that the feed's messages have to wait in the
    // queue where they can be counted.
    hud.hud.message("busy", 5, nullptr);
    feed.messages = {{"good", true, false}, {"bad", false, false}};
    hud.hud.respect(feed, kHudFrame);
    EXPECT_EQ(hud.hud.queued(), 2u);
    // The last flag empties the queue and puts the message on screen at once, in place of "busy".
    // The flag before it picks the green colour.
    feed.messages = {{"cleared", true, true}};
    hud.hud.respect(feed, kHudFrame);
    EXPECT_EQ(hud.hud.queued(), 0u);
    EXPECT_EQ(hud["MSG1"].text, "cleared");
    expectColour(hud["MSG1"].textColour, {50 / 255.0f, 1, 50 / 255.0f, 1});
}

}  // namespace
