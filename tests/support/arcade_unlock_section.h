// Builds the arcade progress section "ArcadeUnlock.sav" from raw u32 flags in the game's
// order: two per race (locked, won), five races a series, then cars, routes and the two
// series flags.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

struct ArcadeUnlockFixture {
    std::vector<std::uint32_t> raceFlags;  // 10 per series
    std::vector<std::uint32_t> carFlags = std::vector<std::uint32_t>(53, 0);
    std::vector<std::uint32_t> routeFlags = std::vector<std::uint32_t>(109, 0);
    std::uint32_t challengeShown = 0;
    std::uint32_t extremeShown = 0;
};

std::vector<unsigned char> arcadeUnlockSection(const ArcadeUnlockFixture& flags);

}  // namespace testing_support
