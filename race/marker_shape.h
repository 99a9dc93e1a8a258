// The volumes of a track's markers (boxes and spheres placed in the world) and the track's
// tunnel and reverb zones made of them.
#pragma once

#include "core/math.h"
#include "gamedata/dlh_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// A marker's volume in world space. A box is tested in the marker's own frame (through
// `inverse`), a sphere around its centre carried into the world.
struct MarkerShape {
    std::int32_t kind = 0;  // 1 box, 2 sphere
    core::Vec3 min;         // the box's corners in the marker's frame
    core::Vec3 max;
    core::Vec3 centre;      // the sphere in the marker's frame
    float radius = 0.0f;
    core::Mat4 inverse;     // the inverse of the marker's transform; last row 0, 0, 0, 1
    core::Vec3 worldCentre;

    // Fills `shape` from a marker node placed by `transform` and returns true for a box or a
    // sphere; any other kind returns false and leaves `shape` as it was.
    static bool of(const assets::DlhNode& marker, const core::Mat4& transform, MarkerShape& shape);

    // Whether the point lies in the volume, its boundary included.
    bool contains(const core::Vec3& point) const;
};

// The track's tunnel and reverb zones, from the markers named "tunnel..." and "reverb...".
struct TrackZones {
    enum class Kind : std::int32_t { Tunnel = 0, Reverb = 1 };

    struct Zone {
        Kind kind = Kind::Tunnel;
        MarkerShape shape;
    };

    // Adds a zone for a box or sphere marker whose name begins with "tunnel" or "reverb" in any
    // case; other markers add nothing.
    void add(const std::string& name, const assets::DlhNode& marker, const core::Mat4& transform);
    bool inside(Kind kind, const core::Vec3& point) const;

    std::vector<Zone> zones;
};

}  // namespace game
