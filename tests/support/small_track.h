// A small complete track of the game built in code, named as the game names a track's files:
// one route with its texture directory and pool, shadow sets and maps, track materials of the
// common kinds, a shown, a hidden and a mirrored layer, one placement file with nodes of every
// type (lamps with light flares, spinning and nodding meshes, a night-only mesh, effect points,
// zones, the buildings' cube position and a path whose cable car moves), a route spline, both
// byte maps, an atmosphere and an intro camera; with the game's "textures.dat" (an environment
// cube) and "effects.dat" (the textures track materials ask for). And a generator of a large
// track of the same shape.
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
    // Other archives of the game folder ("textures.dat", "effects.dat"): entries by name.
    std::map<std::string, std::map<std::string, std::vector<unsigned char>>> gameArchives;
    // The intro camera, an entry of "scripts.dat" named name + "_intro.cam".
    std::vector<unsigned char> introCamera;
    // Object instances over all layer objects of the route: the values per shadow set.
    std::size_t layerInstances = 0;
};

SmallTrack makeSmallTrack();

// The small track's files with `layers` more shown layers of `objects` objects each, every
// object a ground mesh of 32 vertices with `instances` instances spread over the ground.
SmallTrack makeLargeTrack(unsigned layers, unsigned objects, unsigned instances);

// The small track with shadow maps of one solid colour each: black, grey and white for the
// road's two instances and the harbour's one (all three drawn with the road's material), a
// fourth for the tarmac and a fifth shared by the markings.
SmallTrack makeShadowMappedTrack();

// The solid colour of the small track's road texture, as red, green, blue bytes.
constexpr unsigned char kSmallTrackRoadColour[3] = {255, 0, 0};

// Writes the track archive ("tracks/" + name + ".dat", entries stored), the other archives and
// the loose files below the game folder.
void writeSmallTrack(const TempDir& gameFolder, const SmallTrack& track);

}  // namespace testing_support
