/*
 * Turns knocks on a car into dents and faults. The direction of a hit point picks one of 256
 * cells; that cell and its occupied neighbours take the dent, and each dent is queued and added to
 * the front, rear and bonnet totals that update() compares with its limits. setShape() has to run
 * before the first knock, since an empty grid has no occupied cell and ignores the hit. The random
 * state is kept in the car, so equal states and equal knocks give equal dents.
 */
#include "race/car_damage.h"

#include "core/crt_random.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

constexpr float kDamagePi = 3.1415927f;
constexpr float kRowsPerRadian = 2.546479f;
constexpr float kTurnsPerRadian = 5.092958f;
constexpr float kMaxDent = 20.0f;
constexpr float kNeighbourShare = 0.4f;
constexpr float kHarmlessStrength = 400.0f;
constexpr float kHitSize = 50.0f;
constexpr float kJitter = 50.0f;
// A full dent is 20, so this maps a group whose cells are all fully dented in one go to 1.0.
constexpr float kGroupScale = 0.05f;

// Rounds to the nearest integer, ties to even, as the cell mapping expects.
int roundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// Only the direction of v matters, not its length. The sign of x already decides which half of the
// rows is used, so the second angle needs only its own half turn of 16 columns, and rows from 8 up
// subtract 16. For example (1, 0, 0) gives row 12 and k 24, hence column 8 and cell 200. The
// clamps catch angles that round up to 16 or fall just across the half.
unsigned dentCell(core::Vec3 v) {
    const int row = std::clamp(roundEven((std::atan2(v.x, v.z) + kDamagePi) * kRowsPerRadian), 0, 15);
    const int k = roundEven((std::atan2(v.x, v.y) + kDamagePi) * kTurnsPerRadian);
    const int column = std::clamp(row < 8 ? k : k - 16, 0, 15);
    return static_cast<unsigned>(row * 16 + column);
}

void DentGrid::clear() {
    cells.fill(Cell{});
    for (auto& list : neighbours)
        list.clear();
    groupTotals.fill(0);
}

void DentGrid::build(const DamageShape& shape) {
    clear();
    for (const auto& mesh : shape.meshes)
        for (const auto& p : mesh.points) {
            Cell& cell = cells[dentCell(p)];
            cell.occupied = true;
            if (mesh.group >= 0 && mesh.group <= 2) {
                ++cell.groupPoints[mesh.group];
                ++groupTotals[mesh.group];
            }
        }
    // Needs a second pass, because a cell's neighbours can be listed only once every point has
    // marked its cell as occupied.
    for (int index = 0; index < 256; ++index) {
        if (!cells[index].occupied)
            continue;
        const int r = index / 16, c = index % 16;
        // Rows wrap around the car; columns do not.
        for (int dr : {-1, 0, 1}) {
            const int row = (r + dr + 16) % 16;
            for (int dc : {-1, 0, 1}) {
                const int column = c + dc;
                if (column < 0 || column > 15 || (dr == 0 && dc == 0))
                    continue;
                if (cells[row * 16 + column].occupied)
                    neighbours[index].push_back(row * 16 + column);
            }
        }
    }
}

int DentGrid::cellAt(core::Vec3 v) const {
    const unsigned cell = dentCell(v);
    return cells[cell].occupied ? static_cast<int>(cell) : -1;
}

// Adds at most what is left up to the limit of 20; a full cell returns early, queues nothing and
// adds no group damage. The division is sound because a cell with points in a group has also
// raised that group's total. With 2 of a group's 10 points, two dents of 5 add 1 and then 2, so
// repeated hits on one cell weigh more.
void DentGrid::dent(int index, core::Vec3 direction, float amount, std::array<float, 3>& groupDamage,
                    std::vector<Dent>& dents) {
    Cell& cell = cells[index];
    if (cell.dent >= kMaxDent)
        return;
    const float a = std::min(amount, kMaxDent - cell.dent);
    cell.dent += a;
    dents.push_back({index, direction, a, cell.dent});
    // The cell's whole dent so far counts towards its groups each time.
    for (int g = 0; g < 3; ++g)
        if (cell.groupPoints[g] > 0)
            groupDamage[g] += static_cast<float>(cell.groupPoints[g]) * cell.dent / static_cast<float>(groupTotals[g]);
}

void CarDamage::setShape(const DamageShape& shape) {
    grid.build(shape);
    // The totals are weighted by the old shape's point counts, so they restart with the new grid.
    groupDamage.fill(0.0f);
    hasFront = shape.hasFront;
    hasRear = shape.hasRear;
    hasBonnet = shape.hasBonnet;
}

int CarDamage::draw() {
    core::CrtRandom generator{random};
    const int value = generator.next();
    random = generator.state;
    return value;
}

// Moves each axis by up to 25 units either way; separate declarators fix the draw order as x, y,
// z.
core::Vec3 CarDamage::jitter(core::Vec3 point) {
    const float r1 = static_cast<float>(draw()), r2 = static_cast<float>(draw()), r3 = static_cast<float>(draw());
    return {point.x + (r1 / 32767.0f - 0.5f) * kJitter, point.y + (r2 / 32767.0f - 0.5f) * kJitter,
            point.z + (r3 / 32767.0f - 0.5f) * kJitter};
}

// Being upside down triples the strength before the threshold test, so a strength of 200 counts as
// 600. With a sideways normal that gives 1 + 0.6 = 1.6, or 2.4 when severe.
float CarDamage::knock(const Knock& k, bool severe, CarDamage* other) {
    const float s = k.upsideDown ? k.strength * 3.0f : k.strength;
    if (s <= kHarmlessStrength)
        return 0.0f;
    // A push from behind (normal along +z) counts up to one more.
    float severity = std::max(0.0f, k.normal.z) + 1.0f + 0.003f * (s - kHarmlessStrength);
    if (severe)
        severity *= 1.5f;
    const core::Vec3 opposite{-k.normal.x, -k.normal.y, -k.normal.z};
    // The other car gets the same jittered point and the normal, both negated, so only this car's
    // generator advances.
    const auto hitBoth = [&](core::Vec3 point, float amount) {
        hit(point, k.normal, amount);
        if (other != nullptr)
            other->hit({-point.x, -point.y, -point.z}, opposite, amount);
    };
    const int n = static_cast<int>(severity / kHitSize);
    const float first = n > 0 ? severity - kHitSize * static_cast<float>(n) : severity;
    hitBoth(jitter(k.point), first);
    for (int i = 1; i < n; ++i)
        hitBoth(jitter(k.point), kHitSize);
    return severity;
}

// A point over an unoccupied cell does nothing, not even to the cells around it. Otherwise a hit
// of 10 dents each occupied neighbour by 4 and the cell itself by 10, less whatever the limit cuts
// off.
void CarDamage::hit(core::Vec3 point, core::Vec3 direction, float amount) {
    const int cell = grid.cellAt(point);
    if (cell < 0)
        return;
    for (std::int32_t neighbour : grid.neighbours[cell])
        grid.dent(neighbour, direction, kNeighbourShare * amount, groupDamage, dents);
    grid.dent(cell, direction, amount, groupDamage, dents);
}

void CarDamage::update(float& steering, float& nitro, float& boost, bool hasTurbo, bool hasNitro, bool live) {
    const float front = groupDamage[0] * kGroupScale;
    const float rear = groupDamage[1] * kGroupScale;
    const float bonnet = groupDamage[2] * kGroupScale;
    if (front > 0.8f)
        headlightsBroken = true;
    if (rear > 0.5f)
        brakeLightsBroken = true;
    if (rear > reverseLightLimit)
        reverseLightsBroken = true;

    // The pull is added per call, 0.05 or 0.1 when live, and starts on the call after the damage
    // is set. The side is drawn once and then kept.
    if (steeringDamaged) {
        steering = std::clamp(steering + (live ? 2.0f : 1.0f) * (steeringSide ? 0.05f : -0.05f), -1.0f, 1.0f);
    } else if (hasFront && front > 0.99f && hasRear && rear > 0.99f && (bonnet > 0.99f || !hasBonnet)) {
        steeringDamaged = true;
        steeringSide = (draw() & 1) != 0;
    }

    if (hasTurbo && rear > 0.5f && bonnet > 0.99f && front > 0.99f && !turboBlown) {
        turboBlown = true;
        boost = 1.0f;
    }

    // Flickering and breaking take separate calls, even if one knock passes both limits.
    if (!neonFlickering) {
        if (front > 0.5f)
            neonFlickering = true;
    } else if (front > 0.99f) {
        neonBroken = true;
    }

    if (hasNitro) {
        if (!nitrousLeak) {
            if (front > 0.99f && nitro != 0.0f)
                nitrousLeak = true;
        } else if (live) {
            // The loss is per call and not per second: 200 live calls leave about 37 percent.
            nitro *= 0.995f;
        }
    }
}

}  // namespace game
