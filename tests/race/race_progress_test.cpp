#include "race/race_progress.h"

#include "tests/support/route_spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using core::Vec3;

constexpr float kProgressStep = 1.0f / 60;

// A car driving round a circle line of 20 points (sector boundaries at points 4, 8, 12, 16),
// a fortieth of a point spacing per step.
struct Circuit {
    game::ProgressLine line{testing_support::makeCircleLine(20, 10000), -1};
    game::RaceProgress progress;
    float angle = -0.05f;
    int finishes = 0;

    Vec3 position() const { return {10000 * std::cos(angle), 0, 10000 * std::sin(angle)}; }
    // Drives by the angle, one step at a time; returns the steps taken.
    void drive(float by, int laps = 3) {
        const float step = 0.0078539815f * (by > 0 ? 1 : -1);
        for (float done = 0; std::fabs(done) < std::fabs(by); done += step) {
            angle += step;
            if (progress.update(line, position(), laps, kProgressStep))
                ++finishes;
        }
    }
};

constexpr float kLap = 6.2831853f;

TEST(RaceProgress, LapsCountAndTheRaceFinishesOnce) {
    Circuit c;
    c.drive(0.1f);
    EXPECT_EQ(c.progress.lap, 1);  // the first crossing, just after the start
    EXPECT_EQ(c.progress.lapsCounted, 1);
    EXPECT_EQ(c.progress.lastLapTime, 0.0f);
    EXPECT_FALSE(c.progress.lapCompleted);
    c.drive(kLap);
    EXPECT_EQ(c.progress.lap, 2);
    EXPECT_EQ(c.progress.lapsCounted, 2);
    EXPECT_GT(c.progress.bestLapTime, 0.0f);
    EXPECT_TRUE(c.progress.newBestLap);
    // Race distance counts from the first crossing's lap: two lap lengths and the way since.
    EXPECT_NEAR(c.progress.raceDistance, c.line.length * (2 + 0.05f / kLap), 50);
    c.drive(2 * kLap);
    EXPECT_EQ(c.progress.lap, 4);
    EXPECT_TRUE(c.progress.finished);
    EXPECT_EQ(c.finishes, 1);
    const float raceTime = c.progress.raceTime;
    c.drive(kLap);
    EXPECT_EQ(c.finishes, 1);
    EXPECT_EQ(c.progress.raceTime, raceTime);  // the clock stopped at the finish
}

TEST(RaceProgress, FirstCrossingPassesBoundaryZero) {
    Circuit c;
    game::RaceProgress& p = c.progress;
    for (int i = 0; i < 100 && p.lap == 0; ++i)
        c.drive(0.0078f);
    EXPECT_EQ(p.sectorPassed, 0);
    EXPECT_EQ(p.lap, 1);
    EXPECT_EQ(p.lapsCounted, 1);
    EXPECT_EQ(p.sector, 1);
    EXPECT_FALSE(p.splitPassed);
}

TEST(RaceProgress, SplitsAreTakenAtTheInnerBoundaries) {
    Circuit c;
    c.drive(0.1f);
    int splits = 0;
    for (float done = 0; done < kLap; done += 0.0078539815f) {
        c.drive(0.0078539815f);
        if (c.progress.splitPassed) {
            ++splits;
            EXPECT_EQ(c.progress.splitDelta, 0.0f);  // never reached before
            EXPECT_EQ(c.progress.splits[c.progress.sectorPassed], c.progress.lapTime);
        }
    }
    EXPECT_EQ(splits, 4);
    // A slower second lap: positive differences, the better times kept.
    const float first = c.progress.splits[2];
    c.progress.lapTime += 1.0f;
    for (float done = 0; done < kLap / 2; done += 0.0078539815f) {
        c.drive(0.0078539815f);
        if (c.progress.sectorPassed == 2) {
            EXPECT_GT(c.progress.splitDelta, 0.5f);
        }
    }
    EXPECT_EQ(c.progress.splits[2], first);
}

TEST(RaceProgress, LapsThatSkipABoundaryOrRecrossDoNotCount) {
    Circuit c;
    c.drive(0.1f);
    c.drive(kLap);
    ASSERT_EQ(c.progress.lapsCounted, 2);

    // Back over the line and forward again: nothing counts twice.
    c.drive(-0.4f);
    EXPECT_EQ(c.progress.lap, 1);
    c.drive(0.4f);
    EXPECT_EQ(c.progress.lap, 2);
    EXPECT_EQ(c.progress.lapsCounted, 2);

    // Put ahead past a boundary (as a recovery far up the road might): the lap does not count.
    c.drive(kLap * 0.3f);  // around point 6, heading for the boundary at 8
    const float lapTime = c.progress.lapTime;
    c.angle += kLap * 0.3f;
    c.progress.point = 13;
    c.drive(kLap * 0.4f);
    EXPECT_EQ(c.progress.lap, 3);
    EXPECT_EQ(c.progress.lapsCounted, 2);
    EXPECT_FALSE(c.progress.lapCompleted);
    EXPECT_GT(c.progress.lapTime, lapTime);  // the lap clock ran on
}

TEST(RaceProgress, RepeatedPointsAreNoObstacle) {
    // A spline point given twice has no direction; cars still get past it and round the lap.
    auto points = testing_support::makeCircleLine(20, 10000);
    points.insert(points.begin() + 7, points[7]);
    Circuit c;
    c.line = game::ProgressLine(points, -1);
    c.drive(0.1f);
    c.drive(2 * kLap);
    EXPECT_EQ(c.progress.lap, 3);
    EXPECT_EQ(c.progress.lapsCounted, 3);
    EXPECT_TRUE(std::isfinite(c.progress.segmentFraction));
    EXPECT_TRUE(std::isfinite(c.progress.raceDistance));
}

TEST(RaceProgress, WrongWayAfterMoreThanOneAndAHalfSeconds) {
    game::RaceProgress p;
    for (int i = 0; i < 3; ++i)
        p.watchHeading(true, 0.5f);
    EXPECT_FALSE(p.wrongWay);
    p.watchHeading(true, 0.01f);
    EXPECT_TRUE(p.wrongWay);
    p.watchHeading(false, 0.5f);
    EXPECT_FALSE(p.wrongWay);
    EXPECT_EQ(p.awayTime, 0.0f);
}

TEST(CornerWarning, WarnsOfBendsWithinTwoAndAHalfSeconds) {
    const game::ProgressLine line(testing_support::makeStraightLine(100, 1000), -1);
    const std::vector<game::Bend> bends{{40, 45, 2, 40000}, {70, 72, 6, 70000}};
    struct Case {
        float speed;
        int shown;
    };
    for (const auto& c : {Case{3, 2}, Case{2, 0}}) {
        game::CornerWarning warning;
        warning.update(bends, line, 39, 39500, c.speed);  // 500 short of the bend
        EXPECT_EQ(warning.shown, c.shown) << c.speed;
    }
    game::CornerWarning warning;
    warning.update(bends, line, 42, 41500, 0.1f);  // in the first half: shown at any speed
    EXPECT_EQ(warning.shown, 2);
    warning.update(bends, line, 46, 45500, 0.1f);  // past the apex: watch the next one
    EXPECT_EQ(warning.bend, 1);
    warning.update(bends, line, 30, 29500, 0.1f);  // put back behind the first bend
    EXPECT_EQ(warning.bend, 0);
}

}  // namespace
