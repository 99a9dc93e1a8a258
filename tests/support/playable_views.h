// The playable game's scenes of the menus' 3D views: the city seen from high above (blocks of
// buildings on a grid of streets, parks, the sea to the west) with its districts' overlays and
// the routes' outlines, the rooms a car is shown in, the ground props under a shown car and the
// lighting of each view.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// The colour of the routes' outlines laid on the city.
inline constexpr unsigned char kPlayableRouteColour[3] = {255, 210, 0};

// Every model, mesh, material, texture and atmosphere of the views, by entry name: entries of
// "models.dat".
std::map<std::string, std::vector<unsigned char>> playableViewEntries();

// A room named `name` in which a car is shown (floor, four walls, a ceiling), with its meshes and
// materials: what a character's own garage holds.
std::map<std::string, std::vector<unsigned char>> playableRoom(const std::string& name);

}  // namespace testing_support
