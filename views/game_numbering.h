// The game's numbering of its cars and routes, and its makes, countries and career districts, found
// in the player's own files: car n is the definition that the UI text line of car n names, route
// slot d x 12 + 1 + r is route r of district d's track, and a make, country or district is
// numbered by the text line that names it. The numbered lists lie below every configuration layer
// of "car-table.toml" and "record-routes.toml", where a player can still set any number.
#pragma once

#include <map>
#include <set>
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

// The identifiers each of the game's car collections names, lower-cased, in the order they decide:
// the career's ("cmsplayerscrewcollection.txt"), then the arcade's ("arcadecollection.txt").
using CarCollections = std::vector<std::set<std::string>>;

// Entry n (1 to 52) is the identifier of the car definition whose display name is text line
// 211 + n (`lines`, else the English `english` where the current language's line names none),
// compared on letters and digits ignoring case, with the maker's name in front on either side
// allowed. Where the line names several definitions, the first collection that names any of them
// decides: the one it names, or none when it names several. Empty where no definition matches or
// none is chosen; then, where several matched, entry n of `shared` (when given) lists their
// identifiers. Entry 0 stays empty.
std::vector<std::string> numberCars(const std::vector<std::string>& lines, const std::vector<std::string>& english,
                                    const assets::CarDefs& defs, const CarCollections& collections = {},
                                    std::vector<std::vector<std::string>>* shared = nullptr);

// Slot d x 12 + 1 + r names route r of the track of district d (`districts`, 0 to 8), the track's
// routes as `tracks` gives them (tracks compared ignoring case); a district without a track (an
// empty name) keeps its slots empty. Logs an error naming "config/record-routes.toml" for a
// district whose track is not among `tracks`, a track with more than twelve routes (the extra ones
// get no slot) and a twelve-slot row 8 that is not a cruise route. Empty when no district has a
// route.
std::vector<std::string> numberRoutes(const std::vector<std::string>& districts, const game::TrackRoutes& tracks);

// The custom race's districts as the game's captions give them: the records page and the custom
// race caption district d with text line 576 + d, which is the career's district d + 1, so track
// t is district d where that line (or its English line) names t's district word (`wordOfTrack`, by
// lower-cased track name). Entry d (0 to 8) is the track's name, empty for a district without one;
// of two tracks in one district the first in `tracks` keeps it. `faults` gets one line for each
// track whose word no caption names, each track that lost its district to another, and each
// district whose caption names a word of `gameWords` (the district words of the game's files) that
// no track of `tracks` carries, or whose track an earlier caption naming the same word already
// took (the caption repeats that one).
std::vector<std::string> findDistrictTracks(const std::vector<std::string>& lines,
                                            const std::vector<std::string>& english, const game::TrackRoutes& tracks,
                                            const std::map<std::string, std::string>& wordOfTrack,
                                            const std::vector<std::string>& gameWords,
                                            std::vector<std::string>& faults);

// A list numbered by text lines: entry i (1 to `count`) is the word of `words` that line
// `firstLine` + i names (or its English line), compared on letters and digits ignoring case; a line
// that names none keeps its own text. Entry 0 is "none". The words no line names follow, in their
// order, and are added to `unmatched`: their pages show them as the game's files write them. Empty
// when `words` is.
std::vector<std::string> numberWords(const std::vector<std::string>& words, const std::vector<std::string>& lines,
                                     const std::vector<std::string>& english, int firstLine, int count,
                                     std::vector<std::string>& unmatched);

// Fills the numbering of `names` (carTable, routeList, makes, countries, districts, and the custom
// race's found districts, customDistricts) from the game's store with "scripts.dat" mounted, its
// text lines, the crews' files, every track's routes and each track's district word (`wordOfTrack`,
// by lower-cased track name). The routes are numbered by the custom race's districts
// (districtTracks): a list "config/custom-race.toml" sets, else the one found from the captions,
// whose faults are then logged against that file. A maker, country or district word that no text
// line names is logged against "config/career.toml" unless that file sets the list.
void findNumbering(GameNames& names, const core::GameFiles& files, const std::vector<std::string>& lines,
                   const std::vector<std::string>& english, const assets::CareerCrews& crews,
                   const game::TrackRoutes& tracks, const std::map<std::string, std::string>& wordOfTrack);

// Puts the found car and route lists below the configuration's (assets::setFoundList) and logs one
// information line with how many cars and routes the game's files and the configuration numbered,
// and one error for every car number 1 to 52 that neither gives, with its text line and the
// definitions that share its name.
void useFoundNumbering(const GameNames& names, const std::vector<std::string>& lines);

}  // namespace play
