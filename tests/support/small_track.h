// A small complete track of the game built in code: one route with its texture directory and
// pool, shadow sets, track materials, one layer, one placement file with nodes of every type,
// a route spline, both byte maps and an intro camera.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

class TempDir;

struct SmallTrack {
    std::string name;       // the track's name, as in "tracks/" + name + ".dat"
    std::string routeBase;  // the route's base name: track and route names in lower case
    // Entries of the track archive by name ("docks.tdf", routeBase + ".d8w", ...).
    std::map<std::string, std::vector<unsigned char>> archiveEntries;
    // Loose files by their path below the game folder ("tracks/docks/docks.d8t", ...).
    std::map<std::string, std::vector<unsigned char>> looseFiles;
    // The intro camera, an entry of "scripts.dat" named name + "_intro.cam".
    std::vector<unsigned char> introCamera;
    // Object instances over all layer objects of the route: the values per shadow set.
    std::size_t layerInstances = 0;
};

SmallTrack makeSmallTrack();

// Writes the track archive ("tracks/" + name + ".dat", entries stored) and the loose files below
// the game folder.
void writeSmallTrack(const TempDir& gameFolder, const SmallTrack& track);

}  // namespace testing_support
