// The names the program looks for in the game's files, given to the playable game from its own
// crews, route lines and text lines in the forms the game's files use: each rival leader's
// portrait and talk-clip folder, each crew's poster and logo, the city map's narration clips and a
// character's garage scene.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace testing_support {

// The colours of every leader's portrait and every crew's poster, found nowhere else in the
// playable game, so that a screenshot shows which of them is drawn. A leader's portrait, and a
// crew's logo, carries as many dark bars along its foot as its crew's number.
inline constexpr std::array<int, 3> kLeaderPortraitColour = {250, 40, 200};
inline constexpr std::array<int, 3> kCrewPosterColour = {40, 200, 250};
// The colour of every crew logo the game's flyers file names, found nowhere else either.
inline constexpr std::array<int, 3> kCrewLogoColour = {200, 250, 40};
// The pitch of the city map's narration clips, which no other sound of the playable game has,
// and the career fly-by's narration's, another of its own: a recording tells the two apart.
inline constexpr double kNarrationTone = 1850;
inline constexpr double kFlybyNarrationTone = 2600;

struct RaceGame;
class UiGame;

// Adds the portraits, posters and logos to `ui` and the garage scene to the game's meshes, from the
// crews of the game's "cmscrews.txt", the logos its "cmsflyers.txt" names and the crews' names in
// `lines` (the game's text lines).
void addPlayableNames(RaceGame& game, UiGame& ui, const std::vector<std::string>& lines);

// Writes the leaders' clip folders below "movies" and the English speech bank with the city map's
// narration clips and the career fly-by's narration into the game folder.
void writePlayableNameFiles(const RaceGame& game, const std::string& folder);

}  // namespace testing_support
