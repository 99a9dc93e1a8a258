// The playable game's career: eight rival crews, each with its leader and drivers, holding their
// meetings on both tracks' routes (every route line led by its district's word), crew mates,
// challenges and the starting garage; and the lists of the program's configuration that number
// the game's cars and routes.
#pragma once

#include <string>

#include "tests/support/race_game.h"

namespace testing_support {

// Adds the career's files to the game's "scripts.dat", and the car groups of the custom race.
void addPlayableCareer(RaceGame& game);

// "car-table.toml": every car number names the fixture car.
std::string playableCarTable();
// "record-routes.toml": the two tracks' routes.
std::string playableRouteList();

}  // namespace testing_support
