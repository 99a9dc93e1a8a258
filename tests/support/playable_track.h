// The playable game's tracks: a ring of road with walls on both sides (the race fixture's loop,
// its spline and collision), grass around it, a start line, trees and signs, drawn in solid
// colours of the track's own, with an atmosphere and an intro camera over the ring.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/support/small_track.h"

namespace testing_support {

struct RingTrackLook {
    std::string track;  // the track's name, as in "tracks/" + track + ".dat"
    std::string route;  // the route's name without its extension
    // More routes over the same ring, each written under its own name as the route is.
    std::vector<std::string> moreRoutes = {};
    // Show-off routes over the same ring (their names hold "cruise", as the game's do), which the
    // records keep in points.
    std::vector<std::string> cruises = {};
    // Sprint routes (their names hold "sprint"), run as point-to-point routes are.
    std::vector<std::string> sprints = {};
    // Point-to-point routes over the same ring (their names hold "_p2p", as the game's do): the
    // race starts on the ring's grid and finishes three quarters of the way round.
    std::vector<std::string> pointToPoints = {};
    std::array<unsigned char, 3> road{70, 70, 76};
    std::array<unsigned char, 3> grass{60, 130, 50};
    std::array<unsigned char, 3> wall{230, 230, 230};
    std::array<unsigned char, 3> stripe{200, 30, 30};  // every other wall panel
    std::array<unsigned char, 3> leaves{30, 110, 40};
    std::array<unsigned char, 3> sign{240, 200, 20};
    std::string atmosphere;  // the noon atmosphere's text
};

// The track's archive entries and loose files; no other archives. Its intro camera, an entry of
// "scripts.dat", is route + "_intro.cam".
SmallTrack makeRingTrack(const RingTrackLook& look);

// The race HUD's mini-map models of the tracks' routes ("ui_<route>_map": the ring as a flat band)
// and of the cars' marker ("ui_map_car": an arrow), with their meshes and materials: entries of
// an archive the mini-map mounts ("models.dat").
std::map<std::string, std::vector<unsigned char>> playableMapEntries();

// Every route of the track in the order of the records page's rows, as the game's track
// definitions list them: its first, the other laps over the same ring, then the show-off routes
// (row 8), the sprint routes and the point-to-point routes last.
std::vector<std::string> routesOf(const RingTrackLook& look);

// The playable game's two tracks: the docks' "Loop2", with the show-off route "Loop2_Cruise", the
// sprint route "Loop2_Sprint" and the point-to-point "Loop2_P2P" over it, and the quarry's "Ring",
// which the career's test drive also drives as "Speedway_R1", with the show-off route
// "Ring_Cruise". Each lists eight laps first, so that its show-off route is its ninth.
std::vector<RingTrackLook> playableTrackLooks();

}  // namespace testing_support
