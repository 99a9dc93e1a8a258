// Wind for the game's tree materials: four sway vectors oscillating over time with parameters
// drawn once from the material's ranges, and the fixed per-tree weights that pick each tree's
// tint and how strongly each sway vector moves it.
#pragma once

#include <array>

#include "core/math.h"

namespace scene {

struct TreeWind {
    // The 18 floats a tree material gives, in the material's order.
    struct Properties {
        std::array<float, 3> diffuseMin{};   // "Diffuse 2x Min"
        std::array<float, 3> diffuseMax{};   // "Diffuse 2x Max"
        std::array<float, 3> ambientMin{};   // "Ambient 4x Min"
        std::array<float, 3> ambientMax{};   // "Ambient 4x Max"
        float horizontalMin = 0;              // "Min XZ Magnitude", x 0.01
        float horizontalMax = 0;              // "Max XZ Magnitude"
        float verticalMin = 0;                // "Min Y Magnitude", x 0.01
        float verticalMax = 0;                // "Max Y Magnitude"
        float speedMin = 0;                   // "Min Speed", radians per second
        float speedMax = 0;                   // "Max Speed"
    };

    // Sway vector k, axis a at entry 3k + a.
    std::array<float, 12> amplitudes{};
    std::array<float, 12> frequencies{};
    std::array<float, 12> phases{};
    std::array<float, 3> diffuseBase{};
    std::array<float, 3> diffuseSlope{};
    std::array<float, 3> ambientBase{};
    std::array<float, 3> ambientSlope{};

    static TreeWind make(const Properties& properties, unsigned seed);
    // The four sway vectors at a time in seconds.
    void sway(double seconds, float (*vectors)[3]) const;
    // A tree's diffuse and ambient colours (three floats each) from its first two weights.
    void light(const float* weights, float* diffuse, float* ambient) const;
    // Whether any amplitude is not 0 (a NaN counts as moving).
    bool moves() const;
};

// Four weights in [0, 1) for a tree at a position, the same for the same position bits.
std::array<float, 4> treeWeights(const core::Vec3& position);

}  // namespace scene
