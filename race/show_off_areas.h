// The bonus zones of a show-off run, read from the markers of a route's node files.
#pragma once

#include "race/race_session.h"
#include "race/race_track.h"

#include <string>
#include <vector>

namespace game {

// The route's "move..." markers as bonus areas, in file and marker order, from the route's
// ".dlh" files that the race's condition (wet or dry, day or night) uses. Missing files give
// fewer areas; a bad node file is passed over. A bad track archive or definition throws.
std::vector<RaceSession::ShowOffArea> loadShowOffAreas(const std::string& gameFolder, const RouteLocation& location,
                                                       bool wet, bool night);

}  // namespace game
