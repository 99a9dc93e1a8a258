// The career's random generator: a linear congruential generator whose draws, from the same
// seed, repeat the same sequence on every machine, so a seeded career replays exactly. Its
// 32-bit state is public: setting it seeds the generator, and saving it keeps the sequence.
#pragma once

#include <cstdint>

namespace core {

struct CrtRandom {
    std::uint32_t state = 1;

    // The next draw, 0 to 32767: the state becomes state * 214013 + 2531011 (mod 2^32), and the
    // draw is its bits 16 to 30.
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }

    // A draw as the float draw / 32767, 0 to 1, with the single-precision constant 1/32767.
    float unit() { return static_cast<float>(next()) * (1.0f / 32767.0f); }
};

}  // namespace core
