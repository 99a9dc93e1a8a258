/*
 * Builds the lines that cars are measured against and answers questions about them. RouteLine
 * resamples one closed spline into short straight pieces and keeps the running distance at each
 * point; its queries turn a distance into a place or direction, and project() goes the other way.
 * RouteProgress sits on top of project() and adds up the driven distance across laps, so it needs
 * reset() before update(). ProgressLine instead keeps the spline's own points and evaluates a
 * curve between them on demand. A LinePlace names a spot on such a line, and the free functions
 * look sideways or ahead from it.
 */
#include "race/route_line.h"

#include "core/log.h"
#include "race/race_progress.h"
#include "race/vec_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace game {
namespace {

using core::Vec3;
using physics::dot;
using physics::operator+;
using physics::operator-;
using physics::operator*;

constexpr float kPieceLength = 500.0f;
// Keeps neighbouring knots apart, so that repeated spline points cannot make lerp() divide by
// zero.
constexpr float kMinKnot = 0.001f;
constexpr float kDirectionEpsilon = 1.1920929e-7f;  // 2^-23
constexpr float kBendAngle = 0.1f;
constexpr float kBendMaxLength = 15000.0f;
// 2000 pieces of 500 units make a span of 10 km, and a line of a million points a route of
// 5000 km: beyond either, the spline's points are damaged, not far apart.
constexpr int kMaxSpanPieces = 2000;
constexpr std::uint64_t kMaxLinePoints = 1u << 20;

Vec3 toVec(const assets::SplinePoint& p) { return {p.x, p.y, p.z}; }

// Also extrapolates: the pyramid calls it with t outside ta..tb for its outer points. ta and tb
// must differ.
Vec3 lerp(Vec3 a, Vec3 b, float ta, float tb, float t) {
    return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
}

// The centripetal Catmull-Rom point between p1 and p2 at knot t, by the Barry-Goldman pyramid.
Vec3 centripetal(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, const float k[4], float t) {
    const Vec3 a1 = lerp(p0, p1, k[0], k[1], t);
    const Vec3 a2 = lerp(p1, p2, k[1], k[2], t);
    const Vec3 a3 = lerp(p2, p3, k[2], k[3], t);
    const Vec3 b1 = lerp(a1, a2, k[0], k[2], t);
    const Vec3 b2 = lerp(a2, a3, k[1], k[3], t);
    return lerp(b1, b2, k[1], k[2], t);
}

}  // namespace

// Takes the named line if the spline has it, else "FAST", else "CENTRE", else the first in the
// map.
RouteLine::RouteLine(const assets::RouteSpline& spline, const std::string& lineName) {
    const std::vector<assets::SplinePoint>* chosen = nullptr;
    for (const std::string& name : {lineName, std::string("FAST"), std::string("CENTRE")}) {
        const auto found = spline.lines.find(name);
        if (found != spline.lines.end()) {
            chosen = &found->second;
            break;
        }
    }
    if (chosen == nullptr && !spline.lines.empty())
        chosen = &spline.lines.begin()->second;
    // Even an empty line keeps this one entry. With fewer than two spline points, points stays
    // empty and length 0, which the queries test for before they index anything.
    distances = {0.0f};
    if (chosen == nullptr || chosen->size() < 2)
        return;
    const int n = static_cast<int>(chosen->size());
    // The spline is a closed loop, so neighbours wrap: with n = 10, at(-1) is point 9 and at(11)
    // is point 1.
    const auto at = [&](int i) { return toVec((*chosen)[((i % n) + n) % n]); };
    // Pieces of about 500 units along each span; far or non-finite points in a damaged or
    // modded spline would ask for billions, so each span and the whole line are bounded.
    std::vector<int> pieces(static_cast<std::size_t>(n));
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        // A span of 1300 units gives 2.6 and so 3 pieces. The cap is compared as a float before
        // the conversion, since converting a float too large for an int is undefined.
        const float wanted = physics::length(at(i + 1) - at(i)) / kPieceLength;
        // A span too long to measure (not finite) gains nothing from pieces: it stays one.
        if (!(wanted > 1.0f) || !std::isfinite(wanted))
            pieces[i] = 1;
        else
            pieces[i] = wanted < float(kMaxSpanPieces) ? static_cast<int>(std::ceil(wanted)) : kMaxSpanPieces;
        total += static_cast<std::uint64_t>(pieces[i]);
    }
    if (total > kMaxLinePoints) {
        core::log(1, "route: the line's points lie too far apart for " + std::to_string(kMaxLinePoints) +
                         " line points; its pieces are made longer");
        // Scales all spans by the same factor, keeping at least one piece each: with a total of
        // 2^21, twice the limit, a span of 2000 pieces gets 1000.
        for (int& p : pieces)
            p = std::max<int>(1, static_cast<int>(static_cast<std::uint64_t>(p) * kMaxLinePoints / total));
    }
    for (int i = 0; i < n; ++i) {
        // Taken before the span's points are added, so it is the index in points of spline point i
        // itself; distanceOfPoint() relies on this.
        splineStarts.push_back(static_cast<int>(points.size()));
        const Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        float k[4];
        // Knots are spaced by the square root of the chord, which is what makes the curve
        // centripetal: points 400 units apart lie 20 knots apart.
        k[0] = 0.0f;
        k[1] = k[0] + std::max(kMinKnot, std::sqrt(physics::length(p1 - p0)));
        k[2] = k[1] + std::max(kMinKnot, std::sqrt(physics::length(p2 - p1)));
        k[3] = k[2] + std::max(kMinKnot, std::sqrt(physics::length(p3 - p2)));
        points.push_back(p1);
        // Starts at 1 because p1 is already stored. p2 is left to the next span, or for the last
        // span to point 0, so no point is stored twice.
        for (int j = 1; j < pieces[i]; ++j) {
            const float t = k[1] + (static_cast<float>(j) / static_cast<float>(pieces[i])) * (k[2] - k[1]);
            points.push_back(centripetal(p0, p1, p2, p3, k, t));
        }
    }
    const std::size_t m = points.size();
    // Runs one step past the last point and wraps to the first, which adds the closing piece. That
    // gives distances one entry more than points, so distances[k + 1] exists for each piece k.
    for (std::size_t i = 1; i <= m; ++i)
        distances.push_back(distances.back() + physics::length(points[i % m] - points[i - 1]));
    length = distances.back();
}

float RouteLine::wrap(float distance) const {
    if (!(length > 0.0f))
        return 0.0f;
    // fmod keeps the sign, so on a 5000 long line -100 becomes 4900. A tiny negative value can
    // round up to length itself; segmentAt() clamps that case to the last piece.
    float d = std::fmod(distance, length);
    if (d < 0.0f)
        d += length;
    return d;
}

int RouteLine::segmentAt(float distance) const {
    // Finds the first entry beyond the distance and steps back one: with 0, 500, 1000 a distance
    // of 600 gives piece 1, and so does exactly 500.
    const auto above = std::upper_bound(distances.begin(), distances.end(), distance);
    const int k = static_cast<int>(above - distances.begin()) - 1;
    return std::clamp(k, 0, std::max(0, static_cast<int>(distances.size()) - 2));
}

float RouteLine::distanceOfPoint(int splineIndex) const {
    if (splineStarts.empty())
        return 0.0f;
    // Clamped, not wrapped: an index past the end gives the last spline point.
    const int i = std::clamp(splineIndex, 0, static_cast<int>(splineStarts.size()) - 1);
    return distances[splineStarts[i]];
}

Vec3 RouteLine::pointAt(float distance) const {
    if (points.size() < 2)
        return {};
    const float d = wrap(distance);
    const int k = segmentAt(d);
    const float span = distances[k + 1] - distances[k];
    const float t = span > 0.0f ? (d - distances[k]) / span : 0.0f;
    const Vec3 a = points[k];
    const Vec3 b = points[(k + 1) % points.size()];
    return a + (b - a) * t;
}

// The direction is constant along a piece and flattened to the ground; it is zero for a piece with
// no horizontal extent.
Vec3 RouteLine::directionAt(float distance) const {
    if (points.size() < 2)
        return {0, 0, 1};
    const int k = segmentAt(wrap(distance));
    const Vec3 d = points[(k + 1) % points.size()] - points[k];
    return horizontal(d);
}

// Works on x and z alone, so height plays no part in which piece is nearest.
float RouteLine::project(Vec3 position, int& hint, Vec3 heading) const {
    const int m = static_cast<int>(points.size());
    if (m < 2)
        return 0.0f;
    const bool filter = heading.x != 0.0f || heading.z != 0.0f;
    float best = 1e30f;
    float result = 0.0f;
    int bestIndex = -1;
    const auto consider = [&](int k) {
        const Vec3 a = points[k];
        const Vec3 b = points[(k + 1) % m];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float mm = dx * dx + dz * dz;
        // With a unit heading, the right side is the piece's length times the cosine of the angle
        // between them, and 0.5 is the cosine of 60 degrees. The heading must therefore have
        // length 1 for the limit to hold.
        if (filter && 0.5f * std::sqrt(mm) > heading.x * dx + heading.z * dz)
            return;
        const float t = mm > 0.0f ? std::clamp(((position.x - a.x) * dx + (position.z - a.z) * dz) / mm, 0.0f, 1.0f)
                                  : 0.0f;
        const float ex = position.x - (a.x + dx * t), ez = position.z - (a.z + dz * t);
        const float d2 = ex * ex + ez * ez;
        if (d2 < best) {
            best = d2;
            // The fraction found on the ground is applied to the stored distances, which do
            // include height.
            result = distances[k] + (distances[k + 1] - distances[k]) * t;
            bestIndex = k;
        }
    };
    if (hint < 0) {
        for (int k = 0; k < m; ++k)
            consider(k);
    } else {
        // Looks at 8 pieces either side, wrapped around the loop. On a line of fewer than 17
        // pieces some are tried twice, which changes nothing because only a strictly smaller
        // distance replaces the best.
        for (int k = hint - 8; k <= hint + 8; ++k)
            consider(((k % m) + m) % m);
    }
    hint = bestIndex < 0 ? 0 : bestIndex;
    return bestIndex < 0 ? 0.0f : result;
}

void RouteProgress::reset(const RouteLine& line, Vec3 position, Vec3 heading) {
    // A negative hint forces a search of the whole line; later updates stay near the piece found
    // here.
    hint = -1;
    along = line.project(position, hint, heading);
    // A car placed in the second half of the loop counts as behind the start: on a 10000 long
    // line, 9800 along gives a distance of -200, so crossing the start brings it to 0.
    distance = along > 0.5f * line.length ? along - line.length : along;
}

float RouteProgress::update(const RouteLine& line, Vec3 position) {
    const float a = line.project(position, hint, {});
    // A jump of more than half a lap is read as crossing the start: from 9950 to 50 on a 10000
    // long line is -9900, corrected to +100. The car must therefore move less than half a lap
    // between calls.
    float delta = a - along;
    if (delta > 0.5f * line.length)
        delta -= line.length;
    if (delta < -0.5f * line.length)
        delta += line.length;
    distance += delta;
    along = a;
    return distance;
}

ProgressLine::ProgressLine(const std::vector<assets::SplinePoint>& splinePoints, int finish) {
    const std::size_t n = splinePoints.size();
    for (std::size_t i = 0; i < n; ++i) {
        Point p;
        p.position = toVec(splinePoints[i]);
        const Vec3 previous = toVec(splinePoints[(i + n - 1) % n]);
        const Vec3 d = p.position - previous;
        // Each point holds the segment that leads to it. For point 0 this is the closing segment
        // from the last point, which is why its distance is 0 and length adds that segment at the
        // end.
        p.segmentLength = physics::length(d);
        // The epsilon keeps a repeated point from dividing by zero; its direction comes out as
        // zero.
        p.direction = d * (1.0f / (p.segmentLength + kDirectionEpsilon));
        p.distance = i == 0 ? 0.0f : points.back().distance + p.segmentLength;
        points.push_back(p);
    }
    length = points.empty() ? 0.0f : points.back().distance + points[0].segmentLength;
    // -1 stands for no finish on this line, and bendMeasure() then looks on past the end of the
    // lap.
    finishIndex = finish >= static_cast<int>(n) ? -1 : finish;
}

int ProgressLine::wrap(int index) const {
    const int n = static_cast<int>(points.size());
    return n == 0 ? 0 : ((index % n) + n) % n;
}

// Runs from point i at t = 0 to point i + 1 at t = 1.
Vec3 ProgressLine::curvePoint(int i, float t) const {
    if (points.empty())
        return {};
    const Vec3 p0 = points[wrap(i - 1)].position, p1 = points[wrap(i)].position, p2 = points[wrap(i + 1)].position,
               p3 = points[wrap(i + 2)].position;
    // A uniform Catmull-Rom cubic, used for x and z. Height is interpolated linearly instead, so
    // it stays between the heights of the two points.
    const auto axis = [t](float a, float b, float c, float d) {
        return b + t * (0.5f * (c - a) + t * ((a - 2.5f * b + 2.0f * c - 0.5f * d) +
                                              t * (-0.5f * a + 1.5f * b - 1.5f * c + 0.5f * d)));
    };
    return {axis(p0.x, p1.x, p2.x, p3.x), p1.y + (p2.y - p1.y) * t, axis(p0.z, p1.z, p2.z, p3.z)};
}

Vec3 ProgressLine::curveDirection(int i, float t) const {
    if (points.empty())
        return {0, 0, 1};
    const Vec3 p0 = points[wrap(i - 1)].position, p1 = points[wrap(i)].position, p2 = points[wrap(i + 1)].position,
               p3 = points[wrap(i + 2)].position;
    // The derivative of the cubic in curvePoint(); the two must be changed together.
    const auto slope = [t](float a, float b, float c, float d) {
        return 0.5f * (c - a) + 2.0f * t * (a - 2.5f * b + 2.0f * c - 0.5f * d) +
               3.0f * t * t * (-0.5f * a + 1.5f * b - 1.5f * c + 0.5f * d);
    };
    return horizontal({slope(p0.x, p1.x, p2.x, p3.x), 0.0f, slope(p0.z, p1.z, p2.z, p3.z)});
}

Vec3 horizontal(Vec3 v) {
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    return l > 0.0f ? Vec3{v.x / l, 0.0f, v.z / l} : Vec3{};
}

// The progress names the point the car is heading for, so its segment starts one point earlier;
// point 0 wraps to the last. The place keeps a pointer, so the line must outlive it.
LinePlace LinePlace::of(const ProgressLine& line, const RaceProgress& progress) {
    return {&line, line.wrap(progress.point - 1), progress.segmentFraction};
}

LineOffset offsetFrom(const LinePlace& place, Vec3 position) {
    LineOffset out;
    out.point = place.line->curvePoint(place.index, place.fraction);
    out.direction = place.line->curveDirection(place.index, place.fraction);
    // A signed distance on the ground: travelling along +z, a position on the +x side gives a
    // positive value.
    out.lateral = (position.x - out.point.x) * out.direction.z - (position.z - out.point.z) * out.direction.x;
    return out;
}

Vec3 directionAhead(const LinePlace& place, float distance) {
    const ProgressLine& line = *place.line;
    // A line without length cannot be walked.
    if (line.points.empty() || !(line.length > 0.0f))
        return {0, 0, 1};
    int index = place.index;
    float len = line.points[line.wrap(index)].segmentLength;
    // What is left of the current segment. At fraction 0.25 of 400 units it is 300, and a distance
    // of 100 lands on fraction 1 - (300 - 100) / 400 = 0.5.
    float rem = (1.0f - place.fraction) * len;
    if (distance <= rem)
        return line.curveDirection(index, len > 0.0f ? 1.0f - (rem - distance) / len : 1.0f);
    float before = rem;
    // At most one lap ahead.
    for (std::size_t walked = 0; walked < line.points.size(); ++walked) {
        before = rem;
        index = line.wrap(index + 1);
        len = line.points[index].segmentLength;
        rem += len;
        if (distance <= rem)
            return line.curveDirection(index, len > 0.0f ? (distance - before) / len : 1.0f);
    }
    return line.curveDirection(index, 1.0f);
}

// Gives 0 for a straight road up to 1 for a strong bend, over the stretch the car covers in the
// given time.
float bendMeasure(const LinePlace& place, Vec3 velocity, float seconds) {
    const ProgressLine& line = *place.line;
    // 100 units make a metre, so 30 m/s over 2 s looks 6000 units ahead.
    const float d = physics::length(velocity) * seconds * 100.0f;
    if (!(d > 0.0f) || line.points.empty() || !(line.length > 0.0f))
        return 0.0f;
    Vec3 previous = horizontal(velocity);
    const float step = d / 10.0f;
    float covered = 0.0f;
    float turn = 0.0f;
    int index = place.index;
    float f = place.fraction;
    for (int passes = 0;; ++passes) {
        if (f < 1.0f) {
            const float segment = line.points[line.wrap(index)].segmentLength;
            // The step along the curve is a tenth of the stretch as a share of this segment: 600
            // units on a 1500 long segment give 0.4. The lower limit bounds the samples per
            // segment, and a segment without length is passed in one step.
            const float dt = std::clamp(segment > 0.0f ? step / segment : 1.0f, 0.1f, 1.0f);
            do {
                // Turning close to the car weighs most: the weight is 1 at the car, 0.75 halfway
                // and 0 at the end of the stretch.
                const float w = 1.0f - (covered / d) * (covered / d);
                const Vec3 direction = line.curveDirection(index, f);
                const float a = std::acos(std::clamp(dot(previous, direction), -1.0f, 1.0f));
                covered += segment * dt;
                turn += a * w;
                // A summed turn of 0.75 gives sqrt(0.25) = 0.5; from 3 radians up the result stays
                // 1.
                if (covered > d)
                    return turn < 0.0f ? 0.0f : std::sqrt(std::min(3.0f, turn) / 3.0f);
                f += dt;
                previous = direction;
            } while (f < 1.0f);
        }
        // Carries the overshoot into the next segment, so the samples stay evenly spaced within
        // the walk.
        f -= 1.0f;
        index = line.wrap(index + 1);
        // Turns past the finish are left out. The limit on passes ends the walk even when short or
        // empty segments hardly add to the covered distance.
        if ((line.finishIndex >= 0 && index > line.finishIndex) || passes >= 10 || covered >= d)
            break;
    }
    return turn < 0.0f ? 0.0f : std::sqrt(std::min(3.0f, turn) / 3.0f);
}

float lookAhead(float forwardSpeed) {
    // Returns early because a negative base with a fractional power gives NaN.
    if (forwardSpeed <= 0.0f)
        return 50.0f;
    // About 63 at speed 10 and 1140 at speed 50; the upper limit is reached a little above 63.
    return std::clamp(std::pow(forwardSpeed, 1.8f), 50.0f, 1750.0f);
}

// Joins neighbouring points that turn the same way by more than kBendAngle into one bend, and
// keeps it if the summed turn exceeds 0.4 radians.
std::vector<Bend> findBends(const ProgressLine& line) {
    std::vector<Bend> bends;
    const int count = static_cast<int>(line.points.size());
    bool open = false;
    int start = 0, side = 0;
    float total = 0.0f, accumulated = 0.0f;
    const auto close = [&](int i) {
        if (open && total > 0.4f) {
            // Angles of 0.3, 0.5 and 0.4 sum to 1.2, severity 2; on side 1 that is kind 5. The
            // apex is simply the middle index: a bend from 10 closed at 16 has it at 13.
            const int severity = total > 2.25f ? 3 : (total > 1.1f ? 2 : 1);
            bends.push_back({start, start + (i - start) / 2, side == 1 ? severity + 3 : severity,
                             line.points[start].distance});
        }
        open = false;
    };
    if (count == 0)
        return bends;
    const Vec3 d0 = line.points[0].direction;
    const float first = std::acos(std::min(1.0f, dot(d0, d0)));
    if (first > kBendAngle) {
        open = true;
        start = 0;
        side = 0;
        total = first;
        accumulated = line.points[0].segmentLength;
    }
    for (int i = 1; i < count; ++i) {
        const Vec3 a = line.points[i - 1].direction, b = line.points[i].direction;
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
        const float angle = std::acos(std::clamp(dot(a, b), -1.0f, 1.0f));
        // Travelling along +z, a turn towards +x is side 0 and one towards -x is side 1.
        const int turnSide = a.z * b.x - a.x * b.z < 0.0f ? 1 : 0;
        // A bend that has grown to kBendMaxLength is closed at the next point even if the road
        // keeps turning.
        if (angle > kBendAngle && (!open || accumulated < kBendMaxLength)) {
            if (!open) {
                open = true;
                start = i;
                side = turnSide;
                total = angle;
                accumulated = line.points[i].segmentLength;
            } else if (side == turnSide) {
                total += angle;
                accumulated += line.points[i].segmentLength;
            } else {
                close(i);
            }
        } else {
            close(i);
        }
    }
    // A bend still open at the last point ends there; it is not joined with one at the start of
    // the loop.
    close(count);
    return bends;
}

}  // namespace game
