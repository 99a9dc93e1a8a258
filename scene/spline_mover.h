// Curves of a track's node file and the riders that travel along them: a chain of cubic Bézier
// segments, and a mover that steers each rider towards a point a little ahead of it on the curve
// at a limited turning rate, so that cable cars and the like follow it the way a vehicle would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/crt_random.h"
#include "core/math.h"

namespace scene {

class SplinePath {
public:
    struct Segment {
        core::Vec3 start;
        core::Vec3 control1;
        core::Vec3 control2;
        core::Vec3 end;
    };

    SplinePath() = default;
    // Each point: its position, the control point before it and the control point after it.
    // A closed path of two points or more has a segment from the last point back to the first.
    SplinePath(const std::vector<std::array<float, 9>>& points, bool closed);

    // The point at parameter t: the whole part picks the segment, the fraction the place on it.
    // An open path holds its ends; a closed one wraps. A non-finite t reads as 0.
    core::Vec3 at(float t) const;

    std::vector<Segment> segments;
    std::uint64_t pointCount = 0;
    bool open = true;
};

class SplineMover {
public:
    struct Settings {
        float minimumSpeed = -1;  // world units per second; negative counts as absent
        float maximumSpeed = -1;
        bool evenSpacing = false;
    };

    // The straight chords between the path's points; the last one closes the ring, also on an
    // open path.
    struct Chords {
        std::vector<core::Vec3> points;
        std::vector<core::Vec3> directions;  // direction k: the chord arriving at point k
        std::vector<float> lengths;
        std::vector<float> starts;
        float total = 0;
    };

    struct Rider {
        int chord = 0;
        float progress = 0;
        float speed = 0;
        float yaw = 0;    // 0 towards +z, pi/2 towards +x
        float pitch = 0;  // above the horizontal
        bool finished = false;
        bool pitched = true;  // cable cars hang level
        core::Vec3 position;
        core::Mat4 rotation;
    };

    // Takes the path over and starts one rider per name; `random` is stepped only here.
    SplineMover(SplinePath path, const Settings& settings, const std::vector<std::string>& riderNames,
                core::CrtRandom& random);

    std::vector<float> startParameters(core::CrtRandom& random) const;
    void startAt(Rider& rider, float parameter) const;
    void followChords(Rider& rider) const;
    float lookAheadParameter(const Rider& rider, float chordLength) const;
    void turnTowards(Rider& rider, core::Vec3 target, float seconds) const;
    float stepLength(const Rider& rider, int chord, float seconds) const;

    // Moves every rider on by one frame.
    void update(float seconds);
    // The rider's rotation with its position as the translation.
    core::Mat4 placement(std::size_t rider) const;

    // The orientation whose -z axis points along yaw and pitch.
    static core::Mat4 orientation(float yaw, float pitch);

    SplinePath path;
    Chords chords;
    bool evenSpacing = false;
    std::vector<Rider> riders;
};

}  // namespace scene
