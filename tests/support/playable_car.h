// The playable game's car: the race game's "Racer" given a body the size of its hull in its paint,
// a glass cabin, bumpers and a bonnet on its attachment points, four wheels, lamps, and brake and
// head lights that the race switches, each mesh with its material file.
#pragma once

#include "tests/support/race_game.h"

namespace testing_support {

// Replaces the car's model tree, meshes and materials in the game.
void dressPlayableCar(RaceGame& game);

}  // namespace testing_support
