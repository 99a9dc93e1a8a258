// A race's track and route: finding the track archive that holds a route, naming the route's
// own files, listing a track's routes, and loading a route's spline and collision for a race.
#pragma once

#include "gamedata/route_spline.h"
#include "gamedata/track_collision.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

using RouteKind = std::int32_t;  // 0 circuit, 1 point to point, 2 sprint, 3 cruise

// A route's kind, read from its name as the game names its routes: "cruise" anywhere a cruise,
// "sprint" a sprint, "_p2p" a point-to-point route, anything else a circuit (ignoring case).
RouteKind routeKind(const std::string& route);

// Where a route lies.
struct RouteLocation {
    std::string track;             // the track archive's name on disk, without ".dat"
    std::int32_t routeIndex = 0;   // the route's place in the track definition
    std::string routeFile;         // the route's file name as the definition writes it
};

// A route loaded for racing; owns its spline and collision and is moved, not shared.
struct RaceTrack {
    RouteLocation location;
    assets::RouteSpline spline;
    assets::TrackCollision collision;
};

// The first track, by archive name in byte order, whose definition lists the route (names
// compared ignoring case, the route file's extension ".wld"); nothing when none does. A file
// in "tracks" that is not an archive is passed over, and so is a track whose definition cannot
// be read; when no other track lists the route, that definition's error is thrown.
std::optional<RouteLocation> findRoute(const std::string& gameFolder, const std::string& routeName);

// The lower-cased track name, "_" and the route file's stem, followed by `extension` as given:
// Docks with Loop2.wld and ".spl" gives "docks_loop2.spl".
std::string routeFileName(const RouteLocation& location, const std::string& extension);

// The route names (file names without their extension) of the first track archive whose name
// matches ignoring case; empty when there is none. The reader's error when that track's definition
// cannot be read.
std::vector<std::string> trackRoutes(const std::string& gameFolder, const std::string& trackName);
// Every track archive's name (without ".dat", case kept) with its route names, tracks in byte
// order; a track whose archive holds no definition has no routes. A track whose archive or
// definition cannot be read is left out, its file and the reason added to `unreadable`.
using TrackRoutes = std::vector<std::pair<std::string, std::vector<std::string>>>;
TrackRoutes routesByTrack(const std::string& gameFolder, std::vector<std::string>* unreadable = nullptr);

// The route's ".spl" and ".cld" from its track archive; throws std::runtime_error when the route
// or one of the files is missing, and the readers' errors for bad data.
RaceTrack loadRaceTrack(const std::string& gameFolder, const std::string& routeName);

}  // namespace game
