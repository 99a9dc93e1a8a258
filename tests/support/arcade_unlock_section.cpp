#include "tests/support/arcade_unlock_section.h"

namespace testing_support {

namespace {

void putU32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    if (bytes.size() < at + 4)
        bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::vector<unsigned char> arcadeUnlockSection(const ArcadeUnlockFixture& flags) {
    std::vector<unsigned char> out;
    const auto append = [&](std::uint32_t value) { putU32(out, out.size(), value); };
    for (const std::uint32_t flag : flags.raceFlags)
        append(flag);
    for (const std::uint32_t flag : flags.carFlags)
        append(flag);
    for (const std::uint32_t flag : flags.routeFlags)
        append(flag);
    append(flags.challengeShown);
    append(flags.extremeShown);
    return out;
}

}  // namespace testing_support
