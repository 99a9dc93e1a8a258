/*
 * Builds test meshes as lists of positions, normals and indices. Every solid comes down to
 * triangle, which adds three vertices of its own with one flat normal; quad makes two triangles,
 * and the solids are put together from these. bothWays works on what is already in the lists, so
 * it belongs after the shapes it should affect.
 */
#include "tests/support/shape_builder.h"

#include <cmath>
#include <utility>

namespace testing_support {

namespace {

Point3 minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Point3 cross(const Point3& a, const Point3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// The normal picks the side, not the corner order. With a (0, 0, 0), b (1, 0, 0) and c (0, 0, 1)
// the cross product is (0, -1, 0); against an upward normal that gives -1, so b and c are swapped.
void Shape::triangle(const Point3& a, const Point3& b, const Point3& c, const Point3& normal) {
    // The game draws the side from which (b - a) x (c - a) points: the road's triangles, wound
    // clockwise seen from above, show upwards.
    const bool flip = dot(cross(minus(b, a), minus(c, a)), normal) < 0;
    const auto first = static_cast<std::uint16_t>(positions.size());
    for (const Point3& p : {a, flip ? c : b, flip ? b : c}) {
        positions.push_back(p);
        normals.push_back(normal);
    }
    indices.insert(indices.end(), {first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2)});
}

void Shape::quad(const Point3& a, const Point3& b, const Point3& c, const Point3& d, const Point3& normal,
                 bool twoSided) {
    triangle(a, b, c, normal);
    triangle(a, c, d, normal);
    // The back gets vertices of its own with the normal reversed; passing false ends the recursion
    // after one step.
    if (twoSided)
        quad(a, b, c, d, {-normal[0], -normal[1], -normal[2]}, false);
}

void Shape::box(const Point3& l, const Point3& h) {
    // l must be the low corner and h the high one, because the normals are fixed per face.
    quad({l[0], h[1], l[2]}, {h[0], h[1], l[2]}, {h[0], h[1], h[2]}, {l[0], h[1], h[2]}, {0, 1, 0});
    quad({l[0], l[1], l[2]}, {h[0], l[1], l[2]}, {h[0], l[1], h[2]}, {l[0], l[1], h[2]}, {0, -1, 0});
    quad({l[0], l[1], h[2]}, {h[0], l[1], h[2]}, {h[0], h[1], h[2]}, {l[0], h[1], h[2]}, {0, 0, 1});
    quad({l[0], l[1], l[2]}, {h[0], l[1], l[2]}, {h[0], h[1], l[2]}, {l[0], h[1], l[2]}, {0, 0, -1});
    quad({h[0], l[1], l[2]}, {h[0], h[1], l[2]}, {h[0], h[1], h[2]}, {h[0], l[1], h[2]}, {1, 0, 0});
    quad({l[0], l[1], l[2]}, {l[0], h[1], l[2]}, {l[0], h[1], h[2]}, {l[0], l[1], h[2]}, {-1, 0, 0});
}

void Shape::pyramid(float x, float z, float half, float base, float top) {
    const Point3 tip = {x, top, z};
    const Point3 corners[4] = {{x - half, base, z - half}, {x + half, base, z - half}, {x + half, base, z + half},
                               {x - half, base, z + half}};
    // Tilts each side's normal square to its face: half 2 and height 4 give 0.5, and (0, 0.5, -1)
    // against the line up that face, (0, 4, 2), sums to 0.
    const float slope = half / (top - base);
    const Point3 outward[4] = {{0, slope, -1}, {1, slope, 0}, {0, slope, 1}, {-1, slope, 0}};
    for (int i = 0; i < 4; ++i)
        triangle(corners[i], corners[(i + 1) % 4], tip, outward[i]);
    quad(corners[0], corners[1], corners[2], corners[3], {0, -1, 0});
}

void Shape::bothWays() {
    // Taken first because the loop lengthens the list it reads; otherwise the new triangles would
    // be reversed in turn without end.
    const std::size_t count = indices.size();
    for (std::size_t i = 0; i + 2 < count; i += 3)
        indices.insert(indices.end(), {indices[i], indices[i + 2], indices[i + 1]});
}

void Shape::wheel(const Point3& centre, float radius, float width, int sides) {
    const float step = 6.2831853f / static_cast<float>(sides);
    const float left = centre[0] - width / 2;
    const float right = centre[0] + width / 2;
    for (int i = 0; i < sides; ++i) {
        const float a0 = step * static_cast<float>(i);
        const float a1 = step * static_cast<float>(i + 1);
        const Point3 p0 = {0, centre[1] + radius * std::cos(a0), centre[2] + radius * std::sin(a0)};
        const Point3 p1 = {0, centre[1] + radius * std::cos(a1), centre[2] + radius * std::sin(a1)};
        // Each side is flat, so its normal points along the angle halfway between its two edges.
        const float mid = (a0 + a1) / 2;
        quad({left, p0[1], p0[2]}, {right, p0[1], p0[2]}, {right, p1[1], p1[2]}, {left, p1[1], p1[2]},
             {0, std::cos(mid), std::sin(mid)});
        triangle({left, centre[1], centre[2]}, {left, p0[1], p0[2]}, {left, p1[1], p1[2]}, {-1, 0, 0});
        triangle({right, centre[1], centre[2]}, {right, p0[1], p0[2]}, {right, p1[1], p1[2]}, {1, 0, 0});
    }
}

}  // namespace testing_support
