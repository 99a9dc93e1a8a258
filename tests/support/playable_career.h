// The playable game's career: eight rival crews, each with its leader and drivers, holding their
// meetings on both tracks' routes (every route line led by its district's word), the player's own
// crew with its circuits, point-to-point, sprint and show-off routes (its turf, where it may host a
// race), every crew's flyer, crew mates, challenges and the starting garage, and a second car
// definition on the fixture car's model. The program numbers its cars, routes, makes, countries
// and districts from these files and the text lines, as on a real copy; the generated game writes
// no lists of its own.
#pragma once

#include <array>
#include <string>

#include "tests/support/race_game.h"

namespace testing_support {

// Adds the career's files to the game's "scripts.dat", and the car groups of the custom race.
void addPlayableCareer(RaceGame& game);

// The colour of each crew's flyer texts (crew 0, the player's, to 8), as the game's "cmsflyers.txt"
// writes it: pale enough for the letters to read as white, each crew's tinted apart.
inline constexpr std::array<std::array<int, 3>, 9> kPlayableFlyerColours = {{{255, 255, 255},
                                                                             {255, 240, 200},
                                                                             {200, 240, 255},
                                                                             {255, 215, 215},
                                                                             {215, 255, 215},
                                                                             {255, 255, 200},
                                                                             {230, 215, 255},
                                                                             {255, 225, 200},
                                                                             {215, 255, 250}}};

// The logo texture "cmsflyers.txt" names for the crew (0 to 8).
std::string playableCrewLogo(int crew);

// The second car's name, as its definition and the game's text give it.
inline constexpr char kPlayableCoupeName[] = "Fixture Coupe";

}  // namespace testing_support
