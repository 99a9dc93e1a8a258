// The minimal standard generator (multiplier 48271, modulus 2^31 - 1) that the race's per-car
// records step with their own seeded states, so that a replay draws the same values.
#pragma once

#include <cstdint>

namespace game {

// Steps the state and returns the new value; a state of 0 is taken as 1.
inline std::uint32_t nextMinimal(std::uint32_t& state) {
    constexpr std::uint64_t kModulus = 2147483647u;
    if (state == 0)
        state = 1;
    state = static_cast<std::uint32_t>(static_cast<std::uint64_t>(state) * 48271u % kModulus);
    return state;
}

// The low 15 bits of the next value as a fraction 0..1.
inline float nextMinimalUnit(std::uint32_t& state) {
    return static_cast<float>(nextMinimal(state) & 0x7fffu) / 32767.0f;
}

// A generator state from a seed: 0 counts as 1, taken modulo 2^31 - 1, and 1 again when that
// gives 0, so every seed starts a working sequence.
inline std::uint32_t minimalSeed(std::uint32_t seed) {
    const std::uint32_t state = (seed == 0 ? 1u : seed) % 2147483647u;
    return state == 0 ? 1u : state;
}

}  // namespace game
