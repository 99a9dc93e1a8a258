/*
 * Turns each car's drawn placement and paint into a map marker through one shared lambda, in two
 * passes over the session's car indexes.
 */
#include "session/map_markers.h"

#include "race/race_session.h"

namespace play {

std::vector<scene::RaceMap::Marker> raceMapMarkers(
    const game::RaceSession& session, const std::function<std::optional<std::array<float, 3>>(int car)>& paintColour) {
    const int player = session.playerIndex();
    const int count = static_cast<int>(session.cars.size());
    std::vector<scene::RaceMap::Marker> markers;
    markers.reserve(session.cars.size());
    const auto add = [&](int car) {
        scene::RaceMap::Marker marker;
        marker.position = session.drawnPlacement(car).translation();
        // Calling an empty std::function throws, so a missing `paintColour` is tested first.
        const auto colour = paintColour ? paintColour(car) : std::nullopt;
        marker.colour = colour ? *colour : std::array<float, 3>{1, 0, 0};
        markers.push_back(marker);
    };
    for (int car = 0; car < count; ++car)
        if (car != player)
            add(car);
    // A negative index means no player; with player 1 of three cars the order is 0, 2, 1.
    if (player >= 0)
        add(player);
    return markers;
}

}  // namespace play
