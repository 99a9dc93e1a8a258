/*
 * Draws a tree material's wind once from a seed and then evaluates it for any time. make() fills
 * the tables; sway(), light() and moves() only read them, so they keep no state between calls.
 * treeWeights() is separate: it hashes a position into a seed for the same generator, and its
 * first two weights are what light() takes.
 */
#include "scene/tree_wind.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace scene {

namespace {

// The materials store colours doubled and quadrupled in 8-bit steps: 255/128 and 255/64.
constexpr float kDiffuseScale = 1.9921875f;
constexpr float kAmbientScale = 3.984375f;
constexpr float kMagnitudeScale = 0.01f;
constexpr float kWindTwoPi = 6.2831855f;

// The minimal standard generator with multiplier 48271, as the game draws its wind.
class MinimalStandard {
public:
    explicit MinimalStandard(std::uint64_t seed) : state_(seed % kModulus) {
        // A state of 0 would stay 0 under multiplication, so it is replaced by 1.
        if (state_ == 0) state_ = 1;
    }
    float next() {
        // The state is below 2^31, so the product fits easily in 64 bits.
        state_ = state_ * 48271 % kModulus;
        return static_cast<float>(state_ - 1) * 0x1p-31f;
    }
    float in(float a, float b) { return a + (b - a) * next(); }

private:
    static constexpr std::uint64_t kModulus = 2147483647;
    std::uint64_t state_;
};

}  // namespace

TreeWind TreeWind::make(const Properties& p, unsigned seed) {
    TreeWind wind;
    for (int c = 0; c < 3; ++c) {
        wind.diffuseBase[c] = p.diffuseMin[c] * kDiffuseScale;
        wind.diffuseSlope[c] = (p.diffuseMax[c] - p.diffuseMin[c]) * kDiffuseScale;
        wind.ambientBase[c] = p.ambientMin[c] * kAmbientScale;
        wind.ambientSlope[c] = (p.ambientMax[c] - p.ambientMin[c]) * kAmbientScale;
    }
    MinimalStandard random(seed);
    const float hMin = p.horizontalMin * kMagnitudeScale, hMax = p.horizontalMax * kMagnitudeScale;
    const float vMin = p.verticalMin * kMagnitudeScale, vMax = p.verticalMax * kMagnitudeScale;
    // Each vector takes nine draws: three amplitudes, three frequencies, three phases. Changing
    // this order changes the wind a seed gives.
    for (int k = 0; k < 4; ++k) {
        wind.amplitudes[3 * k] = random.in(hMin, hMax);
        wind.amplitudes[3 * k + 1] = random.in(vMin, vMax);
        wind.amplitudes[3 * k + 2] = random.in(hMin, hMax);
        for (int a = 0; a < 3; ++a) wind.frequencies[3 * k + a] = random.in(p.speedMin, p.speedMax);
        for (int a = 0; a < 3; ++a) wind.phases[3 * k + a] = kWindTwoPi * random.next();
    }
    return wind;
}

void TreeWind::sway(double seconds, float (*vectors)[3]) const {
    // Entry 7, for example, is vector 2, axis 1. The angle is computed in double so that it stays
    // precise as the time grows.
    for (int i = 0; i < 12; ++i)
        vectors[i / 3][i % 3] = static_cast<float>(
            amplitudes[i] * std::sin(double(frequencies[i]) * seconds + double(phases[i])));
}

void TreeWind::light(const float* weights, float* diffuse, float* ambient) const {
    for (int c = 0; c < 3; ++c) {
        // Weight 0 gives the scaled minimum and weight 1 the scaled maximum.
        diffuse[c] = diffuseBase[c] + weights[0] * diffuseSlope[c];
        ambient[c] = ambientBase[c] + weights[1] * ambientSlope[c];
    }
}

bool TreeWind::moves() const {
    for (float a : amplitudes)
        if (!(a == 0)) return true;
    return false;
}

std::array<float, 4> treeWeights(const core::Vec3& position) {
    const float xyz[3] = {position.x, position.y, position.z};
    unsigned char bytes[12];
    for (int i = 0; i < 3; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &xyz[i], 4);
        // Taking the lowest byte first by shifting gives the same hash whatever the machine's byte
        // order.
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
    // This is the 32-bit FNV-1a hash.
    std::uint32_t hash = 2166136261u;
    for (unsigned char b : bytes) hash = (hash ^ b) * 16777619u;
    MinimalStandard random(hash);
    // Items in braces are evaluated left to right, so the order of the four draws is fixed.
    return {random.next(), random.next(), random.next(), random.next()};
}

}  // namespace scene
