// The small vector and matrix types shared by the readers and the drawing code.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace core {

// A figure worked out from a file's values as a 32-bit integer, truncated toward zero: held at
// +-2e9 beyond that and 0 for not-a-number, so a damaged or modded value cannot make the
// conversion undefined.
inline std::int32_t truncateToInt(float value) {
    if (std::isnan(value))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2.0e9f, 2.0e9f));
}

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float lengthSquared() const { return dot(*this); }
    float length() const { return std::sqrt(lengthSquared()); }
    // The same direction at length 1; the zero vector stays zero.
    Vec3 normalised() const {
        const float l = length();
        return l > 0 ? Vec3{x / l, y / l, z / l} : *this;
    }

    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vec3&) const = default;
};

inline Vec3 operator+(Vec3 a, const Vec3& b) { return a += b; }
inline Vec3 operator-(Vec3 a, const Vec3& b) { return a -= b; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return a *= s; }
inline Vec3 operator*(float s, Vec3 a) { return a *= s; }
inline Vec3 operator/(const Vec3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }

// A 4x4 matrix stored row by row and applied to column vectors, translation in the last column.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int column) { return m[row * 4 + column]; }
    float at(int row, int column) const { return m[row * 4 + column]; }

    bool operator==(const Mat4&) const = default;

    // A point carried by the whole matrix (the last row taken as 0, 0, 0, 1).
    Vec3 transformPoint(const Vec3& p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    // A direction carried by the upper 3x3 part only.
    Vec3 transformDirection(const Vec3& d) const {
        return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
                at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
    }
    Vec3 translation() const { return {at(0, 3), at(1, 3), at(2, 3)}; }
    static Mat4 translated(const Vec3& t) {
        Mat4 out;
        out.at(0, 3) = t.x;
        out.at(1, 3) = t.y;
        out.at(2, 3) = t.z;
        return out;
    }
    // The view matrix of a camera at `eye` looking at `target`: rows side, up and forward with
    // their translations, so view space looks along +z with +y up and +x to the side up x forward.
    // The up row is the cross product of the unit forward and side rows and is not normalised
    // again; a zero-length forward or side stays zero.
    static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
};

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.at(r, k) * b.at(k, c);
            out.at(r, c) = sum;
        }
    return out;
}

inline Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    const Vec3 f = (target - eye).normalised();
    const Vec3 s = up.cross(f).normalised();
    const Vec3 u = f.cross(s);
    Mat4 out;
    const Vec3 rows[3] = {s, u, f};
    for (int r = 0; r < 3; ++r) {
        out.at(r, 0) = rows[r].x;
        out.at(r, 1) = rows[r].y;
        out.at(r, 2) = rows[r].z;
        out.at(r, 3) = -rows[r].dot(eye);
    }
    return out;
}

// The inverse of a transform whose last row is (0, 0, 0, 1): the inverse of its 3x3 part, all
// zero when that part is singular, with the translation taken back through it.
inline Mat4 affineInverse(const Mat4& t) {
    const float a = t.at(0, 0), b = t.at(0, 1), c = t.at(0, 2);
    const float d = t.at(1, 0), e = t.at(1, 1), f = t.at(1, 2);
    const float g = t.at(2, 0), h = t.at(2, 1), i = t.at(2, 2);
    const float c00 = e * i - f * h, c01 = c * h - b * i, c02 = b * f - c * e;
    const float c10 = f * g - d * i, c11 = a * i - c * g, c12 = c * d - a * f;
    const float c20 = d * h - e * g, c21 = b * g - a * h, c22 = a * e - b * d;
    const float determinant = a * c00 + b * c10 + c * c20;
    const float s = determinant == 0 ? 0 : 1 / determinant;
    Mat4 out;
    out.m = {c00 * s, c01 * s, c02 * s, 0, c10 * s, c11 * s, c12 * s, 0, c20 * s, c21 * s, c22 * s, 0, 0, 0, 0, 1};
    const Vec3 back = out.transformDirection(t.translation());
    out.at(0, 3) = -back.x;
    out.at(1, 3) = -back.y;
    out.at(2, 3) = -back.z;
    return out;
}

}  // namespace core
