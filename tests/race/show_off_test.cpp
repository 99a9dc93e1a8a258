/*
 * Feeds hand-made car inputs to ShowOff in fixed steps and checks the moves it recognises and the
 * points, multiplier and popups they bring. A test calls start, drives the object through run or
 * single steps, then reads its public fields. Nothing carries the car from one input to the next:
 * speed, facing and yaw rate are set by hand, so the inputs of one test must agree with each
 * other. Tests of held moves add a stretch of standing still, so that the move has ended before
 * its results are read. A move's own popup has the id 339 plus the move's kind.
 */
#include "race/show_off.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using core::Vec3;
using game::ShowOff;

constexpr float kShowOffStep = 1.0f / 60;

// The car heading along +z (or along `facing`), with the given local velocity.
ShowOff::Input moving(float forward, float side = 0, float yaw = 0, Vec3 facing = {0, 0, 1}) {
    ShowOff::Input in;
    in.localVelocity = {side, 0, forward};
    // World velocity: the local velocity turned by the facing (about +y).
    in.velocity = {facing.z * side + facing.x * forward, 0, -facing.x * side + facing.z * forward};
    in.forward = facing;
    in.yawRate = yaw;
    in.steering = 0.5f;
    in.raceTime = 0;  // no crash detection unless a test asks for it
    return in;
}

// Rounds to whole steps, so 0.25 s is 15 steps, and a time made from a step count divided by 60
// gives that count back in spite of float error.
void run(ShowOff& s, ShowOff::Input in, float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i)
        s.step(in, kShowOffStep);
}

ShowOff started() {
    ShowOff s;
    s.start(10, 1);
    return s;
}

// Gives null when no popup has the id. The pointer leads into s.popups, so look it up again after
// a step, which can drop entries.
const ShowOff::Popup* popup(const ShowOff& s, int id) {
    for (const auto& p : s.popups)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Kinds 3 and 4 are slow (5 m/s) in gear 2, kinds 5 and 6 faster (15 m/s) in gear 0. The sign of
// the yaw rate tells the two of a pair apart: negative for 3 and 6, positive for 4 and 5.
ShowOff::Input donutInput(int kind) {
    auto in = moving(kind <= 4 ? 5.0f : 15.0f, 0, kind == 3 || kind == 6 ? -1.0f : 1.0f);
    in.sliding = true;
    in.gear = kind <= 4 ? 2 : 0;
    in.steering = 0;
    return in;
}

TEST(ShowOff, HeldMovesAreScoredWhileTheyLast) {
    struct Case {
        const char* name;
        ShowOff::Input in;
        float seconds;
        int kind;
        // The id expected in the last history slot, which need not be the kind: donuts 3, 4 and 5
        // are all stored as 4.
        int history;
    };
    auto drift = moving(24, 7, 0.5f);
    drift.steering = 0;
    auto nitroDrift = drift;
    nitroDrift.nitro = true;
    auto fast = moving(60);
    fast.steering = 0;
    const Case cases[] = {
        {"high speed", fast, 3, 1, 1},          {"donut 3", donutInput(3), 3, 3, 4},
        {"donut 4", donutInput(4), 3, 4, 4},    {"reverse donut 5", donutInput(5), 3, 5, 4},
        {"reverse donut 6", donutInput(6), 3, 6, 6}, {"drift", drift, 2, 15, 15},
        {"nitro drift", nitroDrift, 2, 16, 16},
    };
    for (const auto& c : cases) {
        auto s = started();
        run(s, c.in, c.seconds);
        auto still = moving(0);
        still.steering = 0;
        run(s, still, 2.1f);  // drifts end after a 2 s break
        EXPECT_EQ(s.lastMove, c.kind) << c.name;
        EXPECT_EQ(s.history[3], c.history) << c.name;
        // From the starting 1, a single finished move adds one step.
        EXPECT_EQ(s.multiplier, 2) << c.name;
        const auto* p = popup(s, 339 + c.kind);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_FALSE(p->live);
        EXPECT_GE(p->value, 10.0f) << c.name;
        // Points may still be waiting in pending or combo, so the three are summed rather than
        // score alone.
        EXPECT_GT(s.score + s.pending + s.combo, 9.0f) << c.name;
    }
}

// A short first phase sets the entry speed and direction, the middle ones turn the car, and the
// last brings the speed and facing on which the move is decided. The boomerang differs from the
// 360 in that its yaw rate changes sign halfway.
TEST(ShowOff, SpinMovesAreJudgedAtTheirEnd) {
    struct Phase {
        ShowOff::Input in;
        int steps;
    };
    struct Case {
        const char* name;
        std::vector<Phase> phases;
        int kind;
        float base;
    };
    // Phases that don't go through this helper, such as the J-turn's, keep the Input defaults for
    // handbrake and gear.
    auto with = [](ShowOff::Input in, bool handbrake, int gear = 2) {
        in.handbrake = handbrake;
        in.gear = gear;
        return in;
    };
    const Vec3 ahead{0, 0, 1}, back{0, 0, -1};
    const Case cases[] = {
        {"bootleg",
         {{moving(10, 0, 0.3f), 1}, {with(moving(8, 0, 3.0f, {1, 0, 0}), true), 40}, {with(moving(5, 0, 3.0f, back), true), 1}},
         7, 75},
        {"360",
         {{moving(25, 0, 0.3f), 1}, {with(moving(-5, 0, 3.0f, back), true), 40}, {with(moving(15, 0, 1.0f, ahead), false), 30}},
         8, 500},
        {"180",
         {{moving(15, 0, 0.3f), 1}, {with(moving(5, 0, 2.0f, {1, 0, 0}), true), 20}, {with(moving(-12, 0, 0.3f, back), true, 0), 1}},
         10, 200},
        {"boomerang",
         {{moving(25, 0, 0.3f), 1},
          {with(moving(-5, 0, 2.5f, back), true), 30},
          {with(moving(-5, 0, -2.5f, back), true), 30},
          {with(moving(15, 0, 1.0f, ahead), false), 1}},
         12, 300},
        {"J-turn", {{moving(-12, 0, 0.3f), 1}, {moving(-5, 0, 2.0f), 20}, {moving(12, 0, 0.3f, back), 1}}, 13, 150},
    };
    for (const auto& c : cases) {
        auto s = started();
        s.multiplier = 3;
        for (const auto& phase : c.phases)
            run(s, phase.in, static_cast<float>(phase.steps) / 60);
        EXPECT_EQ(s.lastMove, c.kind) << c.name;
        const auto* p = popup(s, 339 + c.kind);
        ASSERT_NE(p, nullptr) << c.name;
        // The move is paid at the multiplier held before its own step up: a bootleg gives 75 x 3 =
        // 225, and only then does 3 become 4.
        EXPECT_FLOAT_EQ(p->value, c.base * 3) << c.name;
        EXPECT_EQ(s.multiplier, 4) << c.name;
    }
}

// A quarter second of high speed is too short to count, so its end must leave the history and
// multiplier as they were.
TEST(ShowOff, SmallCompletionsChangeNothing) {
    auto s = started();
    auto fast = moving(60);
    fast.steering = 0;
    run(s, fast, 0.25f);
    run(s, moving(0), 0.1f);
    EXPECT_EQ(s.lastMove, 0);
    EXPECT_EQ(s.history, (std::array<std::int32_t, 4>{}));
    EXPECT_EQ(s.multiplier, 1);
    EXPECT_EQ(s.comboTimer, 0.0f);
}

TEST(ShowOff, MultiplierRisesWithVarietyAndDecays) {
    auto s = started();
    auto still = moving(0);
    still.steering = 0;
    for (int i = 0; i < 26; ++i) {
        run(s, donutInput(i % 2 == 0 ? 3 : 4), 3.0f);
        run(s, still, 0.1f);
    }
    // Twenty-six steps up from 1 would make 27, so 25 shows the upper limit. The two donut kinds
    // alternate because repeating one adds nothing, as the next part shows.
    EXPECT_EQ(s.multiplier, 25);

    auto same = started();
    run(same, donutInput(4), 3.0f);
    run(same, still, 0.1f);
    run(same, donutInput(4), 3.0f);
    run(same, still, 0.1f);
    EXPECT_EQ(same.multiplier, 2);
    // The multiplier holds through 20.1 s of standing still and has dropped by one at 22.1 s.
    run(same, still, 20.0f);
    EXPECT_EQ(same.multiplier, 2);
    run(same, still, 2.0f);
    EXPECT_EQ(same.multiplier, 1);
}

TEST(ShowOff, SpecialsPayLessEachTimeAndNeverTwiceInARow) {
    struct Case {
        int earned;
        int lastSpecial;
        float share;  // of 500 points; 0 when not earned
    };
    auto drift = moving(24, 7, 0.5f);
    drift.steering = 0;
    // Shares of 500 points: 500 the first time, 100 after four earlier awards and 5 after eight.
    // In the last case special 6 was also the latest one, so it is refused.
    for (const auto& c : {Case{0, -1, 1}, Case{4, -1, 0.2f}, Case{8, -1, 0.01f}, Case{2, 6, 0}}) {
        auto s = started();
        // Four drifts already on record let one more drift earn special 6 without driving them
        // all.
        s.history = {15, 15, 15, 15};
        s.specialCounts[6] = c.earned;
        s.lastSpecial = c.lastSpecial;
        run(s, drift, 1.0f);
        run(s, moving(0), 2.1f);
        const auto* p = popup(s, 366);
        if (c.share == 0) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr) << c.earned;
        EXPECT_NEAR(p->value, 500 * c.share, 1e-3f) << c.earned;
        EXPECT_EQ(p->count, c.earned + 1);
        EXPECT_EQ(s.lastSpecial, 6);
        EXPECT_EQ(s.multiplier, 1 + 2 + 1);  // the special's bonus, then the move's own step
    }
}

TEST(ShowOff, ZonesAndTheGroupBonus) {
    for (const bool alone : {true, false}) {
        auto s = started();
        s.zones = {{4, ShowOff::zoneLabel(4), true}};
        if (!alone)
            s.zones.push_back({8, ShowOff::zoneLabel(8), true});
        // Started again now that the zones are filled in, since started() ran before they were.
        s.start(10, 1);
        auto donut = donutInput(3);
        donut.zone = 0;
        donut.area = 0;
        run(s, donut, 2.9f);
        EXPECT_FALSE(s.zones[0].done);
        run(s, donut, 0.2f);  // more than 3 s into the donut
        EXPECT_TRUE(s.zones[0].done);
        ASSERT_NE(popup(s, 1912), nullptr);
        EXPECT_EQ(popup(s, 370) != nullptr, alone);
        // A lone zone completes the whole group, which brings popup 370 and a multiplier of 25.
        // With the second zone still open, the multiplier only goes from 1 to 6.
        EXPECT_EQ(s.multiplier, alone ? 25 : 6);
    }
    EXPECT_EQ(ShowOff::zoneMove("Doughnut"), 4);
    EXPECT_EQ(ShowOff::zoneMove("M360"), 8);
    EXPECT_EQ(ShowOff::zoneMove("nothing"), 0);
    EXPECT_EQ(ShowOff::zoneLabel(15), 1569);
    EXPECT_EQ(ShowOff::zoneLabel(3), 0);
}

TEST(ShowOff, CrashesBySpeedChange) {
    struct Case {
        float change;
        int popup;
        int multiplier;
    };
    // A change of exactly 10 is already a crash, and exactly 20 still falls in the mildest band.
    // Popup 0 means that none is expected.
    for (const auto& c : {Case{9.99f, 0, 20}, Case{10, 356, 15}, Case{20, 356, 15}, Case{20.5f, 357, 10},
                          Case{30.5f, 358, 5}}) {
        auto s = started();
        s.multiplier = 20;
        auto before = moving(0);
        // Past the first second of the race, where crashes are detected; moving() leaves the time
        // at 0.
        before.raceTime = 2;
        s.step(before, kShowOffStep);
        auto after = moving(c.change);
        after.raceTime = 2;
        s.step(after, kShowOffStep);
        EXPECT_EQ(s.multiplier, c.multiplier) << c.change;
        if (c.popup) {
            EXPECT_NE(popup(s, c.popup), nullptr) << c.change;
        }
        // Within 0.25 s of a crash no other is seen.
        s.step(before, kShowOffStep);
        EXPECT_EQ(s.multiplier, c.multiplier) << c.change;
    }
    auto early = started();
    early.multiplier = 20;
    early.step(moving(0), kShowOffStep);
    early.step(moving(40), kShowOffStep);  // in the first second
    EXPECT_EQ(early.multiplier, 20);
}

TEST(ShowOff, PopupsStayAtEightAndRunningMovesKeepTheirOwn) {
    auto s = started();
    // A nitro drift runs on while bursts of high speed open and release popups beside it.
    auto burst = moving(60, 10, 0.2f);
    burst.nitro = true;
    burst.steering = 0;
    // Still a nitro drift but too slow for high speed, so one step of it ends a burst without
    // breaking the drift.
    auto easy = moving(50, 8, 0.2f);
    easy.nitro = true;
    easy.steering = 0;
    run(s, easy, 1.0f);
    const auto* drift = popup(s, 355);
    ASSERT_NE(drift, nullptr);
    for (int i = 0; i < 12; ++i) {
        run(s, burst, 0.25f);
        run(s, easy, kShowOffStep);
        EXPECT_LE(s.popups.size(), 8u);
    }
    // Twelve bursts open more popups than the eight that fit, and the drift's was there first.
    EXPECT_EQ(popup(s, 355), nullptr);  // dropped as the oldest
    for (const auto& p : s.popups)
        EXPECT_LT(p.value, 20.0f);  // the drift's growing points went nowhere else
    // Losing its popup doesn't stop the drift from collecting points in its own record.
    EXPECT_GT(s.drifts[1].points, 100.0f);
}

TEST(ShowOff, OveruseCostsAndTheScoreNeverGoesBelowZero) {
    auto s = started();
    auto fast = moving(60);
    fast.steering = 0;
    run(s, fast, 30.5f);
    const float peak = s.highSpeedMove.points;
    run(s, fast, 5.0f);
    EXPECT_LT(s.highSpeedMove.points, peak);
    ASSERT_NE(popup(s, 340), nullptr);
    EXPECT_TRUE(popup(s, 340)->negative);

    ShowOff costly;
    costly.start(0.1f, 1);
    // Starts beyond the half minute that the first part had to drive, so the cost sets in early
    // and uses up the small score.
    costly.speedTime = 31;
    run(costly, fast, 7.0f);
    EXPECT_FALSE(costly.active);
    EXPECT_EQ(costly.score, 0.0f);
}

}  // namespace
