// The playable game's car: the race game's "Racer" given a body the size of its hull in its paint,
// a glass cabin, bumpers and a bonnet on its attachment points, four wheels, lamps, and brake and
// head lights that the race switches, each mesh with its material file; and the wheels its workshop
// sells.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/race_game.h"

namespace testing_support {

// Replaces the car's model tree, meshes and materials in the game.
void dressPlayableCar(RaceGame& game);

// A wheel of the game's wheel list: its supplier and level word, the mesh it is drawn with (its
// material has the same name), its menu picture, its name on the wheels page, the colour of its
// mesh and picture, and its price.
struct PlayableWheel {
    std::string supplier;
    std::string level;
    std::string shape;
    std::string picture;
    std::string name;
    std::array<int, 3> colour{};
    int cost = 0;
};

// Every wheel of the list in its order: three street wheels of each of two suppliers, then a
// sports and a prototype wheel.
const std::vector<PlayableWheel>& playableWheels();

// The suppliers' logos the supplier page shows for each of them.
std::string playableSupplierLogo(const std::string& supplier, bool highlighted);

}  // namespace testing_support
