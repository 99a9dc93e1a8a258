// The mini-map's car markers of a race: what the race driver's mapMarkers gives the map.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "session/race_map.h"

namespace game {
class RaceSession;
}

namespace play {

// One marker per car at its drawn position: first every car but the player's in car order, then
// the player's car, so that it draws on top (without a player, all cars in car order). A car's
// colour is `paintColour` of it (its own model's paint, else the display model's), red when that
// gives nothing.
std::vector<scene::RaceMap::Marker> raceMapMarkers(
    const game::RaceSession& session, const std::function<std::optional<std::array<float, 3>>(int car)>& paintColour);

}  // namespace play
