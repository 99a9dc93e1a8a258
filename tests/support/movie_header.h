// Builds the header of a Bink movie file as the game's movies begin.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

struct BinkHeader {
    char magic[3] = {'B', 'I', 'K'};
    unsigned char revision = 'i';
    std::uint32_t frames = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rateNumerator = 0;
    std::uint32_t rateDenominator = 1;
};

// The 36 header bytes.
std::vector<unsigned char> writeBinkHeader(const BinkHeader& header);

}  // namespace testing_support
