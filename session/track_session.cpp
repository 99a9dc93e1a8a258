/*
 * Small calculations of the session that read none of its members; the face cursor, which has to
 * last between frames, belongs to the caller.
 */
#include "session/track_session.h"

#include <algorithm>

#include "core/text.h"

namespace play {

std::uint32_t TrackSession::effectsSeed(int raceIndex) {
    return raceIndex < 2 ? 1u : static_cast<std::uint32_t>(raceIndex);
}

// A car value of 40000 scales to 2, and a discount of 0.25 then gives 0.75 x 2 = 1.5.
float TrackSession::showOffFactor(float carValue, float discount) {
    return std::max(0.3f, (1.0f - discount) * std::clamp(carValue * 0.00005f, 1.0f, 3.0f));
}

unsigned TrackSession::reflectionFaces(int reflections, int faceLimit, std::uint64_t frame, int& faceCursor) {
    if (reflections == 0) return 0;
    const int count = std::min(reflections == 3 ? 6 : 3, faceLimit);
    if (count == 3) return frame % 2 == 0 ? 21u : 42u;
    if (count == 6) return 63u;
    if (count <= 0) return 0;
    unsigned mask = 0;
    // Four faces from cursor 4 are 4, 5, 0 and 1, mask 51; the cursor moves to 2.
    for (int i = 0; i < count; ++i) mask |= 1u << ((faceCursor + i) % 6);
    faceCursor = (faceCursor + count) % 6;
    return mask;
}

std::string TrackSession::moneyText(const Config& config, int amount) {
    if (config.moneyText) return config.moneyText(amount);
    return "$" + core::withThousands(amount);
}

}  // namespace play
