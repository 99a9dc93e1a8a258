// The minimal standard generator (multiplier 48271, modulus 2^31 - 1) that the race's per-car
// records step with their own seeded states, so that a replay draws the same values.
#pragma once

#include <cstdint>

namespace game {

// Steps the state and returns the new value; a state of 0 is taken as 1, one past the modulus
// as its remainder. Schrage's method
// (quotient 44488, remainder 3399) keeps every product inside 32 bits.
inline std::uint32_t nextMinimal(std::uint32_t& state) {
    if (state >= 2147483647u)
        state %= 2147483647u;
    if (state == 0)
        state = 1;
    const auto s = static_cast<std::int32_t>(state);
    std::int32_t next = 48271 * (s % 44488) - 3399 * (s / 44488);
    if (next < 0)
        next += 2147483647;
    state = static_cast<std::uint32_t>(next);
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
