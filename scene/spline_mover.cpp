/*
 * Evaluates a chain of cubic curves and steers riders along it frame by frame. The constructor
 * samples the path at its points into straight chords, then picks speeds and starting places; from
 * then on the chords measure progress while the curve supplies the targets. In update a rider
 * first moves on to its current chord, then turns towards a point further along the curve, and
 * finally steps along its new heading, so its position need not lie exactly on the curve. Riders
 * store chord indices, so path and chords must stay unchanged after construction.
 */
#include "scene/spline_mover.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"

namespace scene {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
// Keeps a zero-length chord's direction finite.
constexpr float kDirectionEpsilon = 0.00000011920929f;
constexpr float kDefaultSpeed = 1500;
constexpr float kRandomScale = 0.000030518509f;  // 1 / 32767
constexpr float kParameterStep = 0.1f;           // how far ahead a placed rider looks for its heading
constexpr float kShortestChord = 0.001f;
constexpr float kLookAheadSeconds = 0.6f;
constexpr float kLookAheadChordShare = 0.125f;
constexpr float kLongestLookAhead = 50000;
constexpr float kCloseTarget = 100;  // nearer targets give no heading
constexpr float kTurnGain = 18;      // per second, on the angle error
constexpr float kTurnRate = 6;       // radians per second at most
constexpr float kSlowDownDistance = 2000;
constexpr std::size_t kLevelPrefix = 8;  // "cablecar"

// An angle within one turn of -pi..pi brought into it.
float wrapped(float angle) {
    // One correction is enough for the difference of two angles that are each within -pi..pi: 3.5
    // becomes about -2.78.
    if (angle > kPi)
        angle -= kTwoPi;
    else if (angle < -kPi)
        angle += kTwoPi;
    return angle;
}

float distance(const core::Vec3& a, const core::Vec3& b) { return (a - b).length(); }

// The whole part of a parameter as a chord index below n; 0 for anything that is not a number.
int wholeChord(float parameter, std::size_t n) {
    const float whole = std::floor(parameter);
    // The negated test also catches NaN, and the next line compares before converting, so a huge
    // value never reaches the int cast. n must not be 0.
    if (!(whole >= 0)) return 0;
    return whole >= static_cast<float>(n - 1) ? static_cast<int>(n - 1) : static_cast<int>(whole);
}

}  // namespace

SplinePath::SplinePath(const std::vector<std::array<float, 9>>& points, bool closed)
    : pointCount(points.size()), open(!closed) {
    if (points.size() < 2) return;
    const auto segment = [](const std::array<float, 9>& a, const std::array<float, 9>& b) {
        // Uses the control point after a and the one before b; a's own leading control point
        // belongs to the previous segment.
        return Segment{{a[0], a[1], a[2]}, {a[6], a[7], a[8]}, {b[3], b[4], b[5]}, {b[0], b[1], b[2]}};
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) segments.push_back(segment(points[i], points[i + 1]));
    if (closed) segments.push_back(segment(points.back(), points.front()));
}

core::Vec3 SplinePath::at(float t) const {
    if (segments.empty()) return {};
    if (!std::isfinite(t)) t = 0;
    const double s = static_cast<double>(segments.size());
    const double whole = std::floor(static_cast<double>(t));
    float f = static_cast<float>(static_cast<double>(t) - whole);
    std::size_t k;
    if (open) {
        if (whole < 0) {
            k = 0;
            f = 0;
        } else if (whole >= s) {
            // At or past the end the last segment is read at fraction 1: with 3 segments, t = 3
            // gives the final point.
            k = segments.size() - 1;
            f = 1;
        } else {
            k = static_cast<std::size_t>(whole);
        }
    } else {
        // fmod keeps the sign, so a negative remainder is lifted by s. With 4 segments, t = -0.25
        // has whole -1 and fraction 0.75, which reads segment 3 at 0.75.
        double wrappedWhole = std::fmod(whole, s);
        if (wrappedWhole < 0) wrappedWhole += s;
        k = std::min(static_cast<std::size_t>(wrappedWhole), segments.size() - 1);
    }
    const Segment& g = segments[k];
    const float u = 1 - f;
    return g.start * (u * u * u) + g.control1 * (3 * u * u * f) + g.control2 * (3 * u * f * f) + g.end * (f * f * f);
}

SplineMover::SplineMover(SplinePath givenPath, const Settings& settings, const std::vector<std::string>& riderNames,
                         core::CrtRandom& random)
    : path(std::move(givenPath)), evenSpacing(settings.evenSpacing) {
    const std::size_t n = static_cast<std::size_t>(path.pointCount);
    chords.points.resize(n);
    chords.directions.resize(n);
    chords.lengths.resize(n);
    chords.starts.resize(n);
    for (std::size_t k = 0; k < n; ++k) chords.points[k] = path.at(static_cast<float>(k));
    for (std::size_t k = 0; k < n; ++k) {
        const core::Vec3 difference = chords.points[(k + 1) % n] - chords.points[k];
        const float length = difference.length();
        chords.lengths[k] = length;
        chords.directions[(k + 1) % n] = difference / (length + kDirectionEpsilon);
        // Lengths 100, 200 and 300 give starts 0, 100 and 300. On an open path the last start is
        // therefore the length up to the final point, without the closing chord.
        chords.starts[k] = chords.total;
        chords.total += length;
    }
    // Without two points there is nothing to travel along: no riders are made and the random
    // generator is not stepped.
    if (n < 2) return;

    const float low = settings.minimumSpeed, high = settings.maximumSpeed;
    for (const std::string& name : riderNames) {
        Rider rider;
        rider.pitched = core::toLower(name.substr(0, kLevelPrefix)) != "cablecar";
        // The generator steps here only when both limits are given, and before any random starting
        // places are drawn; reordering this changes the results for the same seed.
        if (low >= 0 && high >= 0)
            rider.speed = low + (high - low) * static_cast<float>(random.next()) * kRandomScale;
        else if (low >= 0)
            rider.speed = low;
        else if (high >= 0)
            rider.speed = high;
        else
            rider.speed = kDefaultSpeed;
        riders.push_back(rider);
    }
    const std::vector<float> parameters = startParameters(random);
    for (std::size_t j = 0; j < riders.size(); ++j) startAt(riders[j], parameters[j]);
}

std::vector<float> SplineMover::startParameters(core::CrtRandom& random) const {
    std::vector<float> parameters(riders.size(), 0.0f);
    const std::size_t n = chords.lengths.size();
    if (evenSpacing) {
        const float spacing = chords.total / static_cast<float>(riders.size() + 1);
        if (!(spacing > 0) || riders.size() < 2) return parameters;
        std::size_t i = 0;
        float sum = 0;
        float last = 0;  // the last chord added, also by an earlier rider's walk
        // Rider 0 stays at 0, and the walk continues from one rider to the next because the
        // targets only grow. With chords 100, 200, 100 and three riders the spacing is 100: rider
        // 1 gets 1, and rider 2, with target 200, gets 2 - (300 - 200) / 200 = 1.5.
        for (std::size_t j = 1; j < riders.size(); ++j) {
            const float target = static_cast<float>(j) * spacing;
            // The targets lie below the total, so the walk ends within one round; the bound only
            // stops it on lengths that are not numbers.
            while (sum < target && i < n * (riders.size() + 2)) {
                last = chords.lengths[std::min(i, n - 1)];
                sum += last;
                ++i;
            }
            parameters[j] = last == 0 ? static_cast<float>(i) : static_cast<float>(i) - (sum - target) / last;
        }
    } else if (riders.size() >= 2) {
        // Riders start on whole points and may share one. A single rider keeps parameter 0 without
        // a random draw.
        for (float& parameter : parameters)
            parameter = static_cast<float>(static_cast<std::size_t>(random.next()) % n);
    }
    return parameters;
}

void SplineMover::startAt(Rider& rider, float parameter) const {
    rider.chord = wholeChord(parameter, chords.points.size());
    rider.position = path.at(parameter);
    // At the end of an open path both samples coincide, and atan2(0, 0) gives yaw and pitch 0.
    const core::Vec3 e = path.at(parameter + kParameterStep) - rider.position;
    rider.yaw = std::atan2(e.x, e.z);
    rider.pitch = std::atan2(e.y, std::sqrt(e.x * e.x + e.z * e.z));
    rider.rotation = orientation(rider.yaw, rider.pitch);
}

void SplineMover::followChords(Rider& rider) const {
    const std::size_t n = chords.points.size();
    const std::size_t i = static_cast<std::size_t>(rider.chord);
    const std::size_t m = (i + 1) % n;
    const float a = distance(rider.position, chords.points[i]);
    const float b = distance(rider.position, chords.points[m]);
    // Distances 30 behind and 90 ahead give 0.25. The maximum on the next line keeps progress from
    // falling back within a chord.
    const float g = a + b == 0 ? 0 : a / (a + b);
    rider.progress = std::clamp(std::max(g, rider.progress), 0.0f, 1.0f);
    // The chord counts as done once the rider crosses the plane through its end point, at right
    // angles to the chord, so passing wide of the point also works.
    if ((rider.position - chords.points[m]).dot(chords.directions[m]) > 0) {
        rider.progress = 0;
        // With 5 points the last real chord of an open path is 3; chord 4 would lead back to the
        // start. A finished rider keeps its last placement.
        if (path.open && i + 2 == n)
            rider.finished = true;
        else
            rider.chord = static_cast<int>(m);
    }
}

float SplineMover::lookAheadParameter(const Rider& rider, float chordLength) const {
    const std::size_t n = chords.points.size();
    const float length = std::max(chordLength, kShortestChord);
    // At speed 1500 this looks 900 units ahead, but on a chord of 10000 an eighth of it, 1250.
    float ahead = kLookAheadSeconds * rider.speed;
    if (ahead < kLookAheadChordShare * length)
        ahead = kLookAheadChordShare * length;
    else if (!(ahead <= kLongestLookAhead))  // a speed that is not a number looks the longest way
        ahead = kLongestLookAhead;
    float rest = (1 - rider.progress) * length;
    std::size_t i = static_cast<std::size_t>(rider.chord);
    // On a chord of 2000 at progress 0.25, 1500 units remain; looking 900 ahead gives i + 1 - 600
    // / 2000 = i + 0.7.
    if (ahead <= rest || (path.open && i == n - 1))
        return static_cast<float>(i) + 1 - (rest - ahead) / length;
    for (;;) {
        i = path.open ? i + 1 : (i + 1) % n;
        const float e = std::max(chords.lengths[i], kShortestChord);
        // The look-ahead is at most 50000 and every chord counts at least 0.001, so the walk ends;
        // a rest that is not a number ends it at once.
        if (ahead <= rest + e || !std::isfinite(rest + e) || (path.open && i == n - 1))
            return static_cast<float>(i) + (ahead - rest) / e;
        rest += e;
    }
}

void SplineMover::turnTowards(Rider& rider, core::Vec3 target, float seconds) const {
    const core::Vec3 d = target - rider.position;
    if (d.length() <= kCloseTarget) return;
    const float wantedPitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    const float wantedYaw = std::atan2(d.x, d.z);
    const float limit = kTurnRate * seconds;
    const auto turn = [&](float& angle, float wanted) {
        // At 1/60 s the gain is 0.3 and the limit 0.1 radians: an error of 0.2 turns by 0.06, an
        // error of 1 by 0.1. Wrapping the error picks the shorter way round.
        const float change = std::max(-limit, std::min(limit, kTurnGain * seconds * wrapped(wanted - angle)));
        angle = wrapped(angle + change);
    };
    turn(rider.pitch, wantedPitch);
    turn(rider.yaw, wantedYaw);
    // A level rider still steers its pitch, which update uses to climb; only its drawn rotation
    // ignores it.
    rider.rotation = orientation(rider.yaw, rider.pitched ? rider.pitch : 0);
}

float SplineMover::stepLength(const Rider& rider, int chord, float seconds) const {
    float step = rider.speed * seconds;
    if (path.open) {
        const std::size_t n = chords.points.size();
        const std::size_t c = static_cast<std::size_t>(chord);
        // This is the distance left along the chords to the final point. Below 2000 the step
        // shrinks in proportion, so 500 left gives a quarter step.
        const float left = chords.starts[n - 1] - (chords.starts[c] + chords.lengths[c] * rider.progress);
        if (left < kSlowDownDistance) step = step * left / kSlowDownDistance;
    }
    return step;
}

void SplineMover::update(float seconds) {
    for (Rider& rider : riders) {
        if (rider.finished) continue;
        const int chord = rider.chord;
        const float length = chords.lengths[static_cast<std::size_t>(chord)];
        // This goes first because the look-ahead starts from the chord and progress it sets, and
        // it may finish the rider.
        followChords(rider);
        if (rider.finished) continue;
        turnTowards(rider, path.at(lookAheadParameter(rider, length)), seconds);
        const float step = stepLength(rider, chord, seconds);
        const float level = std::cos(rider.pitch);
        rider.position += core::Vec3{std::sin(rider.yaw) * level, std::sin(rider.pitch), std::cos(rider.yaw) * level} * step;
    }
}

core::Mat4 SplineMover::placement(std::size_t index) const {
    // An index without a rider throws std::out_of_range.
    const Rider& rider = riders.at(index);
    core::Mat4 out = rider.rotation;
    out.at(0, 3) = rider.position.x;
    out.at(1, 3) = rider.position.y;
    out.at(2, 3) = rider.position.z;
    return out;
}

core::Mat4 SplineMover::orientation(float yaw, float pitch) {
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    core::Mat4 out;
    // Elements 2, 6 and 10 are the negated heading (sy * cp, sp, cy * cp), the direction update
    // moves along, so the signs must match there. Yaw and pitch 0 give a half turn about y.
    out.m = {-cy, -sy * sp, -sy * cp, 0, 0, cp, -sp, 0, sy, -cy * sp, -cy * cp, 0, 0, 0, 0, 1};
    return out;
}

}  // namespace scene
