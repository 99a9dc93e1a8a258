/*
 * Flattens a track record into bytes in one forward pass, writing the length of each list just
 * before its items so that a reader knows how many to take.
 */
#include "tests/support/track_definition.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

std::vector<unsigned char> writeTdf(const assets::TrackDefinition& track) {
    Bytes out;
    appendFixedText(out, track.name, 32);
    appendU32(out, static_cast<std::uint32_t>(track.routes.size()));
    for (const auto& route : track.routes) {
        appendFixedText(out, route.name, 32);
        appendU32(out, static_cast<std::uint32_t>(route.files.size()));
        for (const auto& file : route.files) {
            // Both masks come before the name.
            appendU32(out, file.excludeMask);
            appendU32(out, file.secondMask);
            appendFixedText(out, file.name, 32);
        }
    }
    return out;
}

}  // namespace testing_support
