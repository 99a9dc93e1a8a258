// The playable game's career: eight rival crews, each with its leader and drivers, holding their
// meetings on both tracks' routes (every route line led by its district's word), crew mates,
// challenges and the starting garage, and a second car definition on the fixture car's model. The
// program numbers its cars, routes, makes, countries and districts from these files and the text
// lines, as on a real copy; the generated game writes no lists of its own.
#pragma once

#include <string>

#include "tests/support/race_game.h"

namespace testing_support {

// Adds the career's files to the game's "scripts.dat", and the car groups of the custom race.
void addPlayableCareer(RaceGame& game);

// The second car's name, as its definition and the game's text give it.
inline constexpr char kPlayableCoupeName[] = "Fixture Coupe";

}  // namespace testing_support
