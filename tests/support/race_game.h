// A race game folder built in code: the small track whose definition gains the route
// "Loop2.wld" (the race loop's spline and collision in the track archive, show-off and zone
// markers in a loose node file), "scripts.dat" with the fixture car's dynamics, the car
// definitions, the ten part lists and the crews, and the car's own archive with its hull, stock
// model tree and meshes.
#pragma once

#include "race/collision_mesh.h"
#include "race/race_track.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"

#include <map>
#include <string>
#include <vector>

namespace testing_support {

class TempDir;

// The fixture car's name, as its files and its definition spell it.
inline constexpr char kRaceGameCar[] = "Racer";
// The name its definition shows the player.
inline constexpr char kRaceGameCarName[] = "Fixture Racer";
// The route of the race loop, as the track definition writes it.
inline constexpr char kRaceGameRoute[] = "Loop2.wld";

struct RaceGame {
    SmallTrack track;  // its archive and loose files, the route and markers included
    // Entries of "scripts.dat", "cars/" + kRaceGameCar + ".dat", "mesh.dat" and "carmesh.dat".
    std::map<std::string, std::vector<unsigned char>> scripts;
    std::map<std::string, std::vector<unsigned char>> car;
    std::map<std::string, std::vector<unsigned char>> meshes;
    std::map<std::string, std::vector<unsigned char>> carMeshes;
};

RaceGame makeRaceGame();

// Writes the game into the folder and returns its path.
std::string writeRaceGame(const TempDir& dir, const RaceGame& game);

// The race game written to a folder of its own with the shared car textures the computer cars'
// models look for, and its route "loop2" loaded with its collision mesh (cells of 1000): what a
// test suite of the race presentation sets up once.
struct RaceGameOnDisk {
    RaceGameOnDisk();
    TempDir dir;
    std::string folder;
    game::RaceTrack track;
    physics::CollisionMesh mesh;
};

}  // namespace testing_support
