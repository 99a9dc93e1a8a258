// Solid shapes built in code for the models of generated games: triangles facing a given way,
// quads, boxes and wheels, each vertex with its own normal, as layer objects and mesh groups
// take them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testing_support {

using Point3 = std::array<float, 3>;

struct Shape {
    std::vector<Point3> positions;
    std::vector<Point3> normals;
    std::vector<std::uint16_t> indices;

    // A triangle wound so that the game draws its side facing `normal`.
    void triangle(const Point3& a, const Point3& b, const Point3& c, const Point3& normal);
    // A flat quad of corners in order round its edge; `twoSided` adds the back facing away.
    void quad(const Point3& a, const Point3& b, const Point3& c, const Point3& d, const Point3& normal,
              bool twoSided = false);
    // An axis-aligned box's six faces, facing out.
    void box(const Point3& low, const Point3& high);
    // A four-sided pyramid on a square base of half side `half` at height `base`, its tip at `top`.
    void pyramid(float x, float z, float half, float base, float top);
    // Every triangle so far also wound the other way with its normal kept: seen from both
    // sides, lit as from the front.
    void bothWays();
    // A wheel: a closed cylinder round the x axis at `centre`, `sides` faces round.
    void wheel(const Point3& centre, float radius, float width, int sides = 12);
};

}  // namespace testing_support
