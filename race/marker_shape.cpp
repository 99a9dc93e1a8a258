/*
 * Turns box and sphere markers into volumes that can be tested against world points, and keeps
 * those named as tunnel or reverb zones. TrackZones::add has MarkerShape::of precompute the
 * inverse transform and the world centre once, so each later query through inside costs only a
 * point transform or a distance.
 */
#include "race/marker_shape.h"

#include "core/text.h"

namespace game {

namespace {

constexpr std::int32_t kBox = 1;
constexpr std::int32_t kSphere = 2;

core::Vec3 vec(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }

}  // namespace

bool MarkerShape::of(const assets::DlhNode& marker, const core::Mat4& transform, MarkerShape& shape) {
    const auto kind = static_cast<std::int32_t>(marker.volumeKind);
    if (kind != kBox && kind != kSphere)
        return false;
    shape.kind = kind;
    shape.min = vec(marker.boxFirst);
    shape.max = vec(marker.boxSecond);
    shape.centre = vec(marker.sphereCentre);
    shape.radius = marker.sphereRadius;

    // The inverse of the rotation part is its adjugate over its determinant; a flat transform
    // (determinant 0) maps every point to the origin of the marker's frame.
    const auto r = [&](int row, int column) { return transform.at(row, column); };
    // Signed cofactors of the upper 3x3 part; the first row also serves to expand the determinant.
    const float cofactors[3][3] = {
        {r(1, 1) * r(2, 2) - r(1, 2) * r(2, 1), r(1, 2) * r(2, 0) - r(1, 0) * r(2, 2), r(1, 0) * r(2, 1) - r(1, 1) * r(2, 0)},
        {r(0, 2) * r(2, 1) - r(0, 1) * r(2, 2), r(0, 0) * r(2, 2) - r(0, 2) * r(2, 0), r(0, 1) * r(2, 0) - r(0, 0) * r(2, 1)},
        {r(0, 1) * r(1, 2) - r(0, 2) * r(1, 1), r(0, 2) * r(1, 0) - r(0, 0) * r(1, 2), r(0, 0) * r(1, 1) - r(0, 1) * r(1, 0)}};
    const float det = r(0, 0) * cofactors[0][0] + r(0, 1) * cofactors[0][1] + r(0, 2) * cofactors[0][2];
    const float scale = det == 0.0f ? 0.0f : 1.0f / det;
    core::Mat4 inverse;
    // Row and column are swapped on reading, which turns the cofactors into the adjugate.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            inverse.at(row, column) = cofactors[column][row] * scale;
    // Undoing the placement means subtracting the translation as seen in the marker's frame. With
    // a scale of 2 and a translation of 10 along x, back.x is 5, so world x 12 maps to 6 - 5 = 1.
    const core::Vec3 t = transform.translation();
    const core::Vec3 back = inverse.transformDirection(t);
    inverse.at(0, 3) = -back.x;
    inverse.at(1, 3) = -back.y;
    inverse.at(2, 3) = -back.z;
    shape.inverse = inverse;
    // Only the centre is carried over; the radius is used as stored, whatever scale the transform
    // has.
    shape.worldCentre = transform.transformPoint(shape.centre);
    return true;
}

// Every kind other than a box is tested as a sphere, so the shape must first have been filled by
// of.
bool MarkerShape::contains(const core::Vec3& point) const {
    if (kind == kBox) {
        const core::Vec3 q = inverse.transformPoint(point);
        return min.x <= q.x && q.x <= max.x && min.y <= q.y && q.y <= max.y && min.z <= q.z && q.z <= max.z;
    }
    return (point - worldCentre).length() <= radius;
}

// Only the first six characters count, so "Tunnel_01" makes a tunnel zone. Shorter names are
// dropped before the substring is taken.
void TrackZones::add(const std::string& name, const assets::DlhNode& marker, const core::Mat4& transform) {
    if (name.size() < 6)
        return;
    const std::string prefix = core::toLower(name.substr(0, 6));
    Zone zone;
    if (prefix == "tunnel")
        zone.kind = Kind::Tunnel;
    else if (prefix == "reverb")
        zone.kind = Kind::Reverb;
    else
        return;
    if (MarkerShape::of(marker, transform, zone.shape))
        zones.push_back(zone);
}

// Zones may overlap; the first hit settles the answer, so their order does not matter.
bool TrackZones::inside(Kind kind, const core::Vec3& point) const {
    for (const Zone& zone : zones)
        if (zone.kind == kind && zone.shape.contains(point))
            return true;
    return false;
}

}  // namespace game
