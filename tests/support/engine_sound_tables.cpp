/*
 * Flattens rows of floats into little-endian bytes, row after row, with no header, count or
 * padding. Both tables share one template and differ only in row width: 12 bytes for ".rev", 32
 * for ".vol".
 */
#include "tests/support/engine_sound_tables.h"

#include <cstdint>
#include <cstring>

namespace testing_support {

namespace {

void putFloat(std::vector<unsigned char>& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // Shifting puts the low byte first whatever the machine's byte order: 1.0f, bits 0x3F800000,
    // becomes 00 00 80 3F.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

template <std::size_t N>
std::vector<unsigned char> writeRows(const std::vector<std::array<float, N>>& rows) {
    std::vector<unsigned char> out;
    for (const auto& row : rows)
        for (float v : row)
            putFloat(out, v);
    return out;
}

}  // namespace

std::vector<unsigned char> writeEngineRev(const std::vector<EngineRevRow>& rows) { return writeRows(rows); }
std::vector<unsigned char> writeEngineVol(const std::vector<EngineCurveRow>& rows) { return writeRows(rows); }

}  // namespace testing_support
