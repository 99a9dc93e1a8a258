#include "session/track_session.h"

#include "core/text.h"

namespace play {

std::uint32_t TrackSession::effectsSeed(int raceIndex) {
    return raceIndex < 2 ? 1u : static_cast<std::uint32_t>(raceIndex);
}

std::string TrackSession::moneyText(const Config& config, int amount) {
    if (config.moneyText) return config.moneyText(amount);
    return "$" + core::withThousands(amount);
}

}  // namespace play
