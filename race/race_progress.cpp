/*
 * Follows a car along a line of points and derives its lap, sector times, distance and finish from
 * the point it is heading for. Each update may step that point back once and forward once, and a
 * step forward can pass a sector and cross the finish. The driven line decides when a point is
 * passed, while the fast line supplies distances and sectors, so that cars on different lines
 * compare. The corner warning works from the same point and lap distance.
 */
#include "race/race_progress.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

constexpr int kSectors = 5;
constexpr float kWrongWayTime = 1.5f;
constexpr float kWarningTime = 2.5f;

float horizontalDot(core::Vec3 a, core::Vec3 b) { return a.x * b.x + a.z * b.z; }

core::Vec3 minus(core::Vec3 a, core::Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

bool RaceProgress::update(const ProgressLine& line, core::Vec3 position, int laps, float dt) {
    return update(line, line, position, laps, dt);
}

bool RaceProgress::update(const ProgressLine& fast, const ProgressLine& drivenIn, core::Vec3 position, int laps,
                          float dt) {
    // The clocks stop at the finish, but the position is still followed.
    if (!finished) {
        raceTime += dt;
        lapTime += dt;
    }
    // `point` indexes both lines, so a driven line with another number of points cannot be used
    // and the fast line stands in.
    const ProgressLine& driven = drivenIn.points.size() == fast.points.size() ? drivenIn : fast;
    const int n = static_cast<int>(driven.points.size());
    if (n < 2)
        return false;
    point = driven.wrap(point);

    // Backing up past the point behind.
    const bool pointToPoint = fast.finishIndex >= 0;
    // The first point of a point-to-point line has nothing behind it; on a circuit the last point
    // comes before point 0.
    if (!(point == 0 && pointToPoint)) {
        const int previous = point == 0 ? n - 1 : point - 1;
        const auto& p = driven.points[previous];
        const core::Vec3 fromPrevious = minus(position, p.position);
        const core::Vec3 toPoint = minus(position, driven.points[point].position);
        const float flat = std::sqrt(fromPrevious.x * fromPrevious.x + fromPrevious.z * fromPrevious.z);
        const float full = std::sqrt(toPoint.x * toPoint.x + toPoint.y * toPoint.y + toPoint.z * toPoint.z);
        if (horizontalDot(fromPrevious, p.direction) < 0.0f && flat < full) {
            point = previous;
            // Back at point 0 the car has recrossed the line, so the lap is given back.
            // lapsCounted stays, which stops a second lap from being taken until the car crosses
            // again.
            if (point == 0 && lap > 0 && lapsCounted == lap)
                --lap;
        }
    }

    sectorPassed = -1;
    splitPassed = false;
    lapCompleted = false;

    bool finishedNow = false;
    const auto& q = driven.points[point];
    const float g = horizontalDot(minus(position, q.position), q.direction);
    // A repeated spline point has no direction: it is passed as soon as the car heads for it.
    const bool noDirection = q.direction.x == 0.0f && q.direction.z == 0.0f;
    if (g > 0.0f || noDirection) {
        point = (point + 1) % n;
        passSector(fast);
        if (point == 1 || (pointToPoint && point == fast.finishIndex + 1))
            finishedNow = cross(fast, laps);
        segmentFraction = 0.0f;
    } else {
        // The share of the segment already covered: 3 short of the point on a segment of 12 gives
        // 0.75. A segment without length counts as covered.
        segmentFraction = q.segmentLength > 0.0f ? 1.0f - std::min(1.0f, -g / q.segmentLength) : 1.0f;
    }

    const int fastPoint = fast.wrap(point);
    const int fastPrevious = fastPoint == 0 ? static_cast<int>(fast.points.size()) - 1 : fastPoint - 1;
    // With 0.75 of a segment of 12 and 100 at the point behind, the lap distance is 109.
    lapDistance = segmentFraction * fast.points[fastPoint].segmentLength + fast.points[fastPrevious].distance;
    reversing = lapDistance < previousLapDistance;
    previousLapDistance = lapDistance;
    lineLength = fast.length;
    raceDistance = lap > 0 ? lapDistance + static_cast<float>(lap) * lineLength : lapDistance;
    return finishedNow;
}

void RaceProgress::takeSplit(int boundary) {
    splitPassed = true;
    if (splits[boundary] != 0.0f) {
        // The delta is taken before the best is updated: against 30 s, a 29 s split shows -1 and
        // becomes the new best. Zero stands for no split yet.
        splitDelta = lapTime - splits[boundary];
        splits[boundary] = std::min(splits[boundary], lapTime);
    } else {
        splits[boundary] = lapTime;
        splitDelta = 0.0f;
    }
}

void RaceProgress::passSector(const ProgressLine& fast) {
    const int s = sector;
    // Sectors are equal in points, not length: 103 points give 20 each, and the last sector takes
    // the remainder.
    const int per = static_cast<int>(fast.points.size()) / kSectors;
    if (s >= kSectors || point < s * per)
        return;
    // Sector 5 marks that the lap's boundaries were passed, which cross needs on a circuit to
    // count the lap.
    if (s == 4) {
        sectorPassed = 4;
        takeSplit(4);
        sector = 5;
    } else if (s >= 1) {
        // A car that jumped past the next boundary as well gets no split.
        if (point < (s + 1) * per) {
            // When the boundary was jumped, the sector stays too, so it cannot reach 5 on this
            // lap.
            sectorPassed = s;
            takeSplit(s);
            sector = s + 1;
        }
    } else if (point < per) {
        sectorPassed = 0;
        sector = 1;
    }
}

bool RaceProgress::cross(const ProgressLine& fast, int laps) {
    const int l = lap;
    splitDelta = l > 0 && bestLapTime > 0.0f ? lapTime - bestLapTime : 0.0f;
    lap = l + 1;
    // The distance falls back to the start of the line here; without this reset the next
    // comparison would read as reversing.
    previousLapDistance = 0.0f;
    // The first crossing only starts lap 1: it records no time and leaves the lap clock running.
    if (fast.finishIndex >= 0 || sector > 4 || lapsCounted == 0) {
        lapsCounted = l + 1;
        if (l > 0) {
            lapCompleted = true;
            lastLapTime = lapTime;
            if (!finished) {
                newBestLap = bestLapTime == 0.0f || lapTime < bestLapTime;
                if (newBestLap)
                    bestLapTime = lapTime;
            } else {
                newBestLap = false;
            }
            // After the last lap the clock keeps its final time.
            if (l < laps)
                lapTime = 0.0f;
        }
        sector = 1;
    }
    // With 3 laps the first crossing makes lap 1, and the fourth finds l = 3 and finishes.
    if (l == laps && !finished) {
        finished = true;
        return true;
    }
    return false;
}

void RaceProgress::watchHeading(bool facingAway, float dt) {
    // One update facing the right way clears the count, so only an unbroken stretch of more than
    // 1.5 s raises the flag.
    if (!facingAway) {
        awayTime = 0.0f;
        wrongWay = false;
        return;
    }
    awayTime += dt;
    if (awayTime > kWrongWayTime)
        wrongWay = true;
}

void CornerWarning::update(const std::vector<Bend>& bends, const ProgressLine& fast, int point, float lapDistance,
                           float speed) {
    shown = 0;
    if (bends.empty())
        return;
    const int count = static_cast<int>(bends.size());
    // The kept index may not fit a shorter list of bends.
    bend = std::clamp(bend, 0, count - 1);
    const Bend b = bends[bend];
    // Waiting for the first bend near the end of a lap, the distance runs over the line: length
    // 5000, car at 4900 and bend at 150 give 250.
    const float distance =
        bend == 0 && b.start < point ? fast.length - lapDistance + b.distance : b.distance - lapDistance;
    if (distance > 0.0f) {
        // A distance of 250 at speed 1.25 gives 2 s, within the warning time. Speed 0 gives an
        // infinite time and no warning.
        const float t = distance / (speed * 100.0f);
        if (t > 0.0f && t < kWarningTime)
            shown = b.kind;
    }
    if (b.apex < point)
        bend = (bend + 1) % count;
    // Between start and apex the bend shows at any speed.
    if (b.start < point && point < b.apex)
        shown = b.kind;
    // A car that backed up before the previous bend gets that bend again, one step per update.
    if (bend > 0 && point < bends[bend - 1].start)
        bend = bend - 1;
}

}  // namespace game
