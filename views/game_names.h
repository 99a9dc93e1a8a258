// Names that the game's own files carry but no text of the game spells out: the crews' names in
// the crew files' attendance lines, the rival leaders' portraits and talk-clip folders, the crews' posters, the leader's name on the respect help
// page, the tracks' districts, the city map's narration clips, the garage scene and the wager
// window's rival-name element. They are found once, when the game folder is mounted, from the
// crews' data and route lines, the archives' directories, the loose folders and the window
// layouts; "config/game-names.toml" gives those the game's files do not show.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace assets {
struct UiWindow;
}

namespace frontend {
class Flow;
}

namespace play {

inline constexpr int kNamedCrews = 9;

// Every name is empty where neither the game's files nor the configuration give it.
struct GameNames {
    // The crews' names as the crew files write them after "willattendat", crew 0 (the player's)
    // first.
    std::array<std::string, kNamedCrews> crewNames = {};
    // Indexed by crew; entry 0, the player's crew, stays empty.
    std::array<std::string, kNamedCrews> leaderPortraits = {};
    std::array<std::string, kNamedCrews> leaderFolders = {};
    std::array<std::string, kNamedCrews> crewPosters = {};
    // One rival leader's full name in capitals.
    std::string leaderCaption;
    // The speech clips of the whole city (0) and of crew 1..8's district.
    std::array<std::string, kNamedCrews> narration = {};
    std::string garageScene;
    // The wager window's rival-name element as the configuration gives it; it wins over the
    // element found in the window's layout.
    std::string betRivalName;
    // The district word of each track (lower-cased track name) from the crews' route lines.
    std::map<std::string, std::string> trackDistricts;
    // The custom race's districts found from the captions (views/game_numbering.h): entry d is the
    // track of district d, empty where no track lies in it.
    std::vector<std::string> customDistricts;
    // The game's numbering of its cars and routes as its own files show it (views/game_numbering.h):
    // entry n of `carTable` is the identifier of car n's definition (1 to 52), entry n of
    // `routeList` the route of record slot n; empty where the files show none.
    std::vector<std::string> carTable;
    std::vector<std::string> routeList;
    // Entry n lists the identifiers of the definitions that share car n's name when the collections
    // chose none of them.
    std::vector<std::vector<std::string>> sharedCarNames;
    // The makes, countries and career districts numbered by the text lines that name them, index 0
    // "none"; empty when the game's files use no such word.
    std::vector<std::string> makes;
    std::vector<std::string> countries;
    std::vector<std::string> districts;

    bool operator==(const GameNames&) const = default;
};

// Finds the names in the game folder, `lines` being the game's UI text lines (the crews' names)
// and `flow` the screen flow (its windows and the wager window's layout). Logs one error line for
// every window of the flow that "ui.dat" lacks and every name found neither in the game's files
// nor in the configuration, naming the configuration file, its key and the name looked for; and
// one for every "willattendat" name of the crew file that names no crew.
GameNames findGameNames(const std::string& gameFolder, const std::vector<std::string>& lines,
                        const frontend::Flow& flow);

// The tracks of the custom race's districts, district 0 first: "config/custom-race.toml"'s
// `districts` when it sets any, else the tracks found in the game's files (`found`, as
// GameNames::customDistricts). A configuration that cannot be read is logged with its file, line
// and fault (once, core::logConfigFault) and passed over.
std::vector<std::string> districtTracks(const std::vector<std::string>& found);

// The id of the wager layout's text element that names the rival: the counterpart of "YOURNAME"
// beside "BOSSCAR" (placed from "BOSSCAR" as "YOURNAME" is from "YOURCAR", or nearest to it);
// empty when the layout has no "BOSSCAR" or no such element.
std::string findRivalNameElement(const assets::UiWindow& layout);

}  // namespace play
