#include "race/race_progress.h"
#include "race/route_line.h"

#include "tests/support/log_capture.h"
#include "tests/support/route_spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using core::Vec3;
using testing_support::makeCircleLine;

constexpr double kPi = 3.14159265358979;

assets::RouteSpline splineWith(const std::string& name, std::vector<assets::SplinePoint> points) {
    assets::RouteSpline spline;
    spline.lines[name] = std::move(points);
    return spline;
}

TEST(RouteLine, ResamplesTheChosenLineIntoAClosedLoop) {
    const game::RouteLine circle(splineWith("FAST", makeCircleLine(64, 10000)), "FAST");
    EXPECT_NEAR(circle.length, 2 * kPi * 10000, 2 * kPi * 10000 * 0.005);
    EXPECT_EQ(circle.splineStarts.size(), 64u);
    EXPECT_EQ(circle.points.size(), 128u);  // chords of 981 units: two pieces each
    EXPECT_EQ(circle.distances.size(), 129u);
    EXPECT_FLOAT_EQ(circle.distanceOfPoint(1), circle.distances[2]);
    EXPECT_FLOAT_EQ(circle.distanceOfPoint(99), circle.distances[126]);
    EXPECT_NEAR(circle.pointAt(circle.length + 1).x, 10000, 1);  // wraps
    EXPECT_NEAR(circle.directionAt(-1).z, 1, 0.01);

    // Pieces of at most 500 units; coincident points still get one piece.
    assets::RouteSpline pair = splineWith("CENTRE", {{0, 0, 0}, {0, 0, 1200}});
    pair.lines["ALPHA"] = {{5, 5, 5}, {5, 5, 5}};
    const game::RouteLine far(pair, "FAST");  // no FAST: CENTRE is taken
    EXPECT_EQ(far.splineStarts, (std::vector<int>{0, 3}));
    EXPECT_FLOAT_EQ(far.length, 2400);
    pair.lines.erase("CENTRE");
    const game::RouteLine same(pair, "FAST");  // only ALPHA, in name order
    EXPECT_EQ(same.points.size(), 2u);

    const game::RouteLine single(splineWith("FAST", {{1, 2, 3}}), "FAST");
    EXPECT_TRUE(single.points.empty());
    EXPECT_EQ(single.length, 0.0f);
    const Vec3 origin = single.pointAt(50);
    EXPECT_EQ(origin.x + origin.y + origin.z, 0.0f);
    EXPECT_EQ(single.directionAt(50).z, 1.0f);
    int hint = -1;
    EXPECT_EQ(single.project({1, 2, 3}, hint, {}), 0.0f);
}

TEST(RouteLine, FarSplinePointsGiveABoundedLine) {
    testing_support::LogCapture log;
    // Read from a route's spline text as a race reads it: points a thousand million metres apart,
    // points at the float's limit, and a long line of points a hundred kilometres apart.
    const auto read = [](std::vector<assets::SplinePoint> points) {
        return assets::parseRouteSpline(testing_support::writeRouteSpline(splineWith("FAST", std::move(points))));
    };
    const game::RouteLine far(read({{0, 0, 0}, {1e12f, 0, 0}, {0, 0, 1e12f}}), "FAST");
    EXPECT_EQ(far.points.size(), 3u * 2000u);
    EXPECT_FALSE(log.has("route:"));
    const game::RouteLine limit(read({{0, 0, 0}, {3e38f, 0, 0}, {-3e38f, 0, 0}}), "FAST");
    EXPECT_LE(limit.points.size(), 2u * 2000u + 1u);
    std::vector<assets::SplinePoint> zigzag;
    for (int i = 0; i < 600; ++i)
        zigzag.push_back({static_cast<float>(i % 2) * 1e7f, 0, static_cast<float>(i) * 100});
    const game::RouteLine many(read(zigzag), "FAST");
    EXPECT_LE(many.points.size(), 1u << 20);
    EXPECT_GE(many.points.size(), 600u * 1000u);
    EXPECT_EQ(many.splineStarts.size(), 600u);
    EXPECT_EQ(log.count("route: the line's points lie too far apart for 1048576 line points; its pieces are made "
                        "longer",
                        1),
              1);
}

TEST(RouteLine, ProgressFollowsTheCarAcrossTheStart) {
    const game::RouteLine circle(splineWith("FAST", makeCircleLine(64, 10000)), "FAST");
    game::RouteProgress progress;
    // Just behind the start, facing along the line (+z at angle 0).
    const double behind = -0.01;
    progress.reset(circle, {float(10000 * std::cos(behind)), 0, float(10000 * std::sin(behind))}, {0, 0, 1});
    EXPECT_LT(progress.distance, 0.0f);
    EXPECT_GT(progress.distance, -150.0f);
    const float before = progress.distance;
    progress.update(circle, {10000 * std::cos(0.01f), 0, 10000 * std::sin(0.01f)});
    EXPECT_NEAR(progress.distance - before, 200, 5);
    EXPECT_LT(progress.along, 150.0f);
    for (int i = 1; i <= 700; ++i) {  // a full lap and a bit, a hundredth of a radian at a time
        const float a = 0.01f + 0.01f * static_cast<float>(i);
        progress.update(circle, {10000 * std::cos(a), 0, 10000 * std::sin(a)});
    }
    EXPECT_NEAR(progress.distance, circle.length * 7.01 / (2 * kPi), 50);
}

TEST(RouteLine, HeadingPicksTheCarriagewayOfAHairpin) {
    // Up the left side and back down the right, 400 apart.
    const game::RouteLine hairpin(
        splineWith("FAST", {{0, 0, 0}, {0, 0, 2500}, {0, 0, 5000}, {200, 0, 5400}, {400, 0, 5000}, {400, 0, 2500},
                            {400, 0, 0}, {200, 0, -400}}),
        "FAST");
    const Vec3 between{150, 0, 2500};  // nearer the way up
    int hint = -1;
    const float up = hairpin.project(between, hint, {0, 0, 1});
    hint = -1;
    const float down = hairpin.project(between, hint, {0, 0, -1});
    hint = -1;
    const float any = hairpin.project(between, hint, {});
    EXPECT_NEAR(up, 2500, 50);
    EXPECT_EQ(any, up);
    EXPECT_GT(down, hairpin.length / 2);
    EXPECT_NEAR(hairpin.pointAt(down).x, 400, 5);
}

TEST(ProgressLine, PointsCurvesAndQueries) {
    const game::ProgressLine line(makeCircleLine(32, 10000), 40);
    EXPECT_EQ(line.finishIndex, -1);  // past the last point: a circuit
    EXPECT_NEAR(line.length, 32 * 2 * 10000 * std::sin(kPi / 32), 0.5);
    EXPECT_NEAR(line.points[1].distance, line.points[1].segmentLength, 1e-3);
    EXPECT_NEAR(line.points[0].direction.z, std::cos(kPi / 32), 1e-4);  // from the last point
    const Vec3 halfway = line.curvePoint(0, 0.5f);
    EXPECT_NEAR(std::hypot(halfway.x, halfway.z), 10000, 5);
    EXPECT_NEAR(line.curveDirection(0, 0).z, 1, 1e-3);
    EXPECT_EQ(line.wrap(-1), 31);

    game::RaceProgress progress;
    progress.point = 1;
    progress.segmentFraction = 0.5f;
    const auto place = game::LinePlace::of(line, progress);
    EXPECT_EQ(place.index, 0);
    const auto offset = game::offsetFrom(place, {halfway.x * 0.99f, 0, halfway.z * 0.99f});
    EXPECT_NEAR(offset.lateral, -100, 2);  // inside the circle, on the left of the way round
    // A quarter of the way round ahead, the line heads back along -x.
    const Vec3 ahead = game::directionAhead(place, line.length / 4);
    EXPECT_NEAR(ahead.x, -1, 0.02);
    EXPECT_NEAR(game::directionAhead(place, 10 * line.length).x, line.curveDirection(0, 1).x, 1e-6);  // one lap at most
    // Two seconds at 30 m/s cover a tenth of the circle.
    const float measure = game::bendMeasure(place, {0, 0, 30}, 2.0f);
    EXPECT_GT(measure, 0.2f);
    EXPECT_LT(measure, game::bendMeasure(place, {0, 0, 60}, 2.0f));
    EXPECT_EQ(game::bendMeasure(place, {0, 0, 0}, 2.0f), 0.0f);
    struct Case {
        float speed, expected;
    };
    for (const auto& c : {Case{0, 50}, Case{-3, 50}, Case{10, 63.0957f}, Case{100, 1750}, Case{3, 50}})
        EXPECT_NEAR(game::lookAhead(c.speed), c.expected, 0.01f) << c.speed;
}

TEST(ProgressLine, LinesThatCannotBeWalkedAnswerAtOnce) {
    game::RaceProgress progress;
    progress.point = 3;
    for (const auto& line : {game::ProgressLine({}, -1), game::ProgressLine({{5, 0, 5}, {5, 0, 5}, {5, 0, 5}}, -1)}) {
        const auto place = game::LinePlace::of(line, progress);
        const Vec3 ahead = game::directionAhead(place, 5000);
        EXPECT_EQ(ahead.z, 1.0f);
        EXPECT_EQ(game::bendMeasure(place, {10, 0, 0}, 1.0f), 0.0f);
        EXPECT_TRUE(game::findBends(line).size() <= 1u);
    }
}

// A loop with four right-angle corners, each turned over three points, on straights of `side`.
std::vector<assets::SplinePoint> roundedSquare(float side) {
    std::vector<assets::SplinePoint> points;
    float x = 0, z = 0, heading = 0;  // heading 0 is +z
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i < 4; ++i) {
            points.push_back({x, 0, z});
            x += std::sin(heading) * side / 4;
            z += std::cos(heading) * side / 4;
        }
        for (int i = 0; i < 3; ++i) {
            heading += static_cast<float>(kPi / 6);
            points.push_back({x, 0, z});
            x += std::sin(heading) * 300;
            z += std::cos(heading) * 300;
        }
    }
    // Start on a straight, so that every corner lies wholly after point 0.
    std::rotate(points.begin(), points.begin() + 1, points.end());
    return points;
}

TEST(ProgressLine, BendsOfTheFastLine) {
    // A wide circle turns under 0.1 at each point: no bends.
    EXPECT_TRUE(game::findBends(game::ProgressLine(makeCircleLine(64, 1000000), -1)).empty());
    const game::ProgressLine square(roundedSquare(8000), -1);
    const auto bends = game::findBends(square);
    ASSERT_EQ(bends.size(), 4u);
    for (const auto& b : bends) {
        EXPECT_EQ(b.kind, bends[0].kind);
        EXPECT_EQ(b.kind % 3, 2);  // severity 2: a right angle
        EXPECT_EQ(b.distance, square.points[b.start].distance);
        EXPECT_GT(b.apex, b.start);
    }
    EXPECT_EQ(bends[1].start, bends[0].start + 7);
}

}  // namespace
