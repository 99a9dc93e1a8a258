/*
 * Writes the flags out as plain four-byte values with no counts or separators, so the vector
 * lengths alone fix where each field lands: ten race flags plus the defaults give 696 bytes.
 */
#include "tests/support/arcade_unlock_section.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

std::vector<unsigned char> arcadeUnlockSection(const ArcadeUnlockFixture& flags) {
    std::vector<unsigned char> out;
    for (const std::uint32_t flag : flags.raceFlags)
        appendU32(out, flag);
    for (const std::uint32_t flag : flags.carFlags)
        appendU32(out, flag);
    for (const std::uint32_t flag : flags.routeFlags)
        appendU32(out, flag);
    appendU32(out, flags.challengeShown);
    appendU32(out, flags.extremeShown);
    return out;
}

}  // namespace testing_support
