// The game's numbering of its cars and routes, and its makes, countries and career districts, found
// in the player's own files: car n is the definition that the UI text line of car n names, route
// slot d x 12 + 1 + r is route r of district d's track, and a make, country or district is
// numbered by the text line that names it. The numbered lists lie below every configuration layer
// of "car-table.toml" and "record-routes.toml", where a player can still set any number.
#pragma once

#include <string>
#include <vector>

#include "gamedata/career_crews.h"
#include "race/race_track.h"
#include "views/game_names.h"

namespace assets {
struct CarDefs;
}

namespace core {
class GameFiles;
}

namespace play {

inline constexpr int kNumberedCars = 52;
// UI text line of car 0's name; car n's is this line plus n.
inline constexpr int kCarNameLine = 211;
inline constexpr int kNumberedDistricts = 9;
inline constexpr int kRoutesPerDistrict = 12;
// The row of every district whose record is a show-off score: a cruise route's.
inline constexpr int kScoreRow = 8;
// Lines of make 0, country 0 and career district 0; make m is named on kMakeLine + m and so on.
inline constexpr int kMakeLine = 193;
inline constexpr int kMakeCount = 17;
inline constexpr int kCountryLine = 188;
inline constexpr int kCountryCount = 4;
inline constexpr int kDistrictLine = 575;

// Entry n (1 to 52) is the identifier of the one car definition whose display name is text line
// 211 + n (`lines`, else the English `english` where the current language's line names none),
// compared ignoring ASCII case and surrounding blanks, with the maker's name in front on either
// side allowed; empty where no definition or more than one matches. Entry 0 stays empty.
std::vector<std::string> numberCars(const std::vector<std::string>& lines, const std::vector<std::string>& english,
                                    const assets::CarDefs& defs);

// Slot d x 12 + 1 + r names route r of the track of district d (`districts`, 0 to 8), the track's
// routes as `tracks` gives them (tracks compared ignoring case). Logs an error naming
// "config/record-routes.toml" for a district whose track is not among `tracks`, a track with more
// than twelve routes (the extra ones get no slot) and a twelve-slot row 8 that is not a cruise
// route. Empty when no district has a route.
std::vector<std::string> numberRoutes(const std::vector<std::string>& districts, const game::TrackRoutes& tracks);

// A list numbered by text lines: entry i (1 to `count`) is the word of `words` that line
// `firstLine` + i names (or its English line), ignoring case; a line that names none keeps its own
// text. Entry 0 is "none". The words no line names follow, in their order, and are added to
// `unmatched`. Empty when `words` is.
std::vector<std::string> numberWords(const std::vector<std::string>& words, const std::vector<std::string>& lines,
                                     const std::vector<std::string>& english, int firstLine, int count,
                                     std::vector<std::string>& unmatched);

// Fills the numbering of `names` (carTable, routeList, makes, countries, districts) from the game's
// store with "scripts.dat" mounted, its text lines, the crews' files, the custom race's district
// tracks (`trackOfDistrict`, district 0 first) and every track's routes. A maker, country or
// district word that no text line names is logged against "config/career.toml" unless that file
// sets the list.
void findNumbering(GameNames& names, const core::GameFiles& files, const std::vector<std::string>& lines,
                   const std::vector<std::string>& english, const assets::CareerCrews& crews,
                   const std::vector<std::string>& trackOfDistrict, const game::TrackRoutes& tracks);

// Puts the found car and route lists below the configuration's (assets::setFoundList) and logs one
// information line with how many cars and routes the game's files and the configuration numbered,
// and one error for every car number 1 to 52 that neither gives, with its text line.
void useFoundNumbering(const GameNames& names, const std::vector<std::string>& lines);

}  // namespace play
