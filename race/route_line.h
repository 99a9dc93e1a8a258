// The route's lines as the race uses them: the resampled, closed route line with distances along
// it (placing cars, the television camera) and each car's progress on it; the spline lines
// "FAST", "ATTACK" and "CENTRE" as progress lines for laps, places and the computer drivers; the
// small queries at a car's place on a line, and the bends of the fast line. World units.
#pragma once

#include "core/math.h"
#include "gamedata/route_spline.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct RaceProgress;

class RouteLine {
public:
    RouteLine() = default;
    RouteLine(const assets::RouteSpline& spline, const std::string& lineName);

    float wrap(float distance) const;
    int segmentAt(float distance) const;
    float distanceOfPoint(int splineIndex) const;
    core::Vec3 pointAt(float distance) const;
    core::Vec3 directionAt(float distance) const;
    // The distance along the line of the point nearest to the position, searching around the
    // hint (or everywhere when it is negative), skipping pieces more than 60 degrees off a
    // non-zero heading. Updates the hint.
    float project(core::Vec3 position, int& hint, core::Vec3 heading) const;

    std::vector<core::Vec3> points;
    std::vector<float> distances;  // one more than points; the last is the loop length
    std::vector<int> splineStarts;
    float length = 0.0f;
};

struct RouteProgress {
    void reset(const RouteLine& line, core::Vec3 position, core::Vec3 heading);
    float update(const RouteLine& line, core::Vec3 position);

    float distance = 0.0f;  // driven since placing; grows over laps
    float along = 0.0f;     // 0..length
    int hint = -1;
};

class ProgressLine {
public:
    struct Point {
        core::Vec3 position;
        core::Vec3 direction;  // unit, from the previous point; zero for a repeated point
        float segmentLength = 0.0f;
        float distance = 0.0f;
    };

    ProgressLine() = default;
    ProgressLine(const std::vector<assets::SplinePoint>& splinePoints, int finishIndex);

    int wrap(int index) const;
    core::Vec3 curvePoint(int index, float t) const;
    core::Vec3 curveDirection(int index, float t) const;

    std::vector<Point> points;
    float length = 0.0f;
    int finishIndex = -1;
};

struct Bend {
    int start = 0;
    int apex = 0;
    int kind = 0;  // 1..3 gentle to sharp to one side, 4..6 to the other
    float distance = 0.0f;
};

struct LinePlace {
    static LinePlace of(const ProgressLine& line, const RaceProgress& progress);

    const ProgressLine* line = nullptr;
    int index = 0;
    float fraction = 0.0f;
};

struct LineOffset {
    core::Vec3 point;
    core::Vec3 direction;
    float lateral = 0.0f;
};

core::Vec3 horizontal(core::Vec3 v);
LineOffset offsetFrom(const LinePlace& place, core::Vec3 position);
core::Vec3 directionAhead(const LinePlace& place, float distance);
float bendMeasure(const LinePlace& place, core::Vec3 velocity, float seconds);
float lookAhead(float forwardSpeed);
std::vector<Bend> findBends(const ProgressLine& line);

}  // namespace game
