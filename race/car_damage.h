// A car's dents and the faults that follow from them. Directions around the car fall into 256
// dent cells (16 x 16 steps of two angles); the damage shape says which cells the body occupies
// and which belong to the front bumper, rear bumper and bonnet. Knocks dent cells, add to the
// group damage and queue dents for the car model; each step turns group damage into faults.
#pragma once

#include "core/math.h"
#include "race/damage_shape.h"

#include <array>
#include <cstdint>
#include <vector>

namespace game {

// The dent cell (0..255) of a direction in the car's own axes; the career's used-car damage
// lays out its dent table the same way.
unsigned dentCell(core::Vec3 v);

struct Dent {
    std::int32_t cell = 0;
    core::Vec3 direction;
    float amount = 0.0f;
    float total = 0.0f;
};

struct DentGrid {
    struct Cell {
        bool occupied = false;
        std::array<std::int32_t, 3> groupPoints{};
        float dent = 0.0f;  // 0..20
    };

    void clear();
    void build(const DamageShape& shape);
    int cellAt(core::Vec3 v) const;
    void dent(int cell, core::Vec3 direction, float amount, std::array<float, 3>& groupDamage,
              std::vector<Dent>& dents);

    std::array<Cell, 256> cells{};
    std::array<std::vector<std::int32_t>, 256> neighbours{};
    std::array<std::int32_t, 3> groupTotals{};
};

struct CarDamage {
    struct Knock {
        float strength = 0.0f;
        bool upsideDown = false;
        core::Vec3 point;   // from the centre of mass, model units
        core::Vec3 normal;  // body frame
    };

    void setShape(const DamageShape& shape);
    // Returns the knock's severity, 0 when it did no damage. Severe knocks count 1.5 times.
    float knock(const Knock& knock, bool severe, CarDamage* other);
    void hit(core::Vec3 point, core::Vec3 direction, float amount);
    void update(float& steering, float& nitro, float& boost, bool hasTurbo, bool hasNitro, bool live);

    DentGrid grid;
    std::array<float, 3> groupDamage{};
    bool hasFront = false;
    bool hasRear = false;
    bool hasBonnet = false;
    bool headlightsBroken = false;
    bool brakeLightsBroken = false;
    bool reverseLightsBroken = false;
    bool steeringDamaged = false;
    bool steeringSide = false;  // true: pulls toward +1
    bool turboBlown = false;
    bool nitrousLeak = false;
    bool neonFlickering = false;
    bool neonBroken = false;
    float reverseLightLimit = 0.5f;
    std::uint32_t random = 1;
    std::vector<Dent> dents;

private:
    int draw();
    core::Vec3 jitter(core::Vec3 point);
};

}  // namespace game
