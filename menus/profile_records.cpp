// The lap records: one table of best results per route for every profile, read from the own
// copy once written, else from the game's; every new record goes into the own copy.
#include "menus/profile_store.h"

#include "core/log.h"
#include "core/text.h"
#include "gamedata/lap_records.h"
#include "gamedata/numbered_list.h"

#include <cstdio>

namespace tarnvale {

namespace {

namespace fs = std::filesystem;

// The highest index from 1 up whose name equals the given one ignoring ASCII case; 0 for none.
std::size_t highestIndexOf(const std::vector<std::string>& list, const std::string& name) {
    const std::string lower = core::toLower(name);
    std::size_t found = 0;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (core::toLower(list[i]) == lower)
            found = i;
    return found;
}

}  // namespace

std::string ProfileStore::recordsPath() const {
    std::error_code error;
    const fs::path own = ownFolder() / "HS" / "USERDATA";
    restoreCutOff(own);
    if (fs::symlink_status(own, error).type() != fs::file_type::not_found)
        return own.string();
    if (const fs::path game = gameSaves(); !game.empty() && fs::exists(game / "HS" / "USERDATA", error))
        return (game / "HS" / "USERDATA").string();
    return {};
}

bool ProfileStore::submitRecord(const std::string& route, const std::string& car, float value,
                                const std::string& holder) const {
    const std::vector<std::string> routes = assets::readRouteList();
    const std::size_t slot = highestIndexOf(routes, route);
    if (slot == 0) {
        assets::logUnnumbered("record-routes.toml", "the route \"" + route + "\"", "its lap record is not kept");
        return false;
    }

    const std::string path = recordsPath();
    std::vector<unsigned char> bytes = path.empty() ? std::vector<unsigned char>() : core::readFile(path).value_or(
                                                                                         std::vector<unsigned char>());
    std::vector<assets::LapRecord> records;
    std::vector<unsigned char> damaged;
    try {
        records = assets::parseHighScores(bytes);
    } catch (const std::exception& error) {
        // A missing or damaged table starts afresh; a damaged one is kept aside before the
        // fresh table is written.
        if (!bytes.empty())
            core::log(3, "lap records: " + path + ": " + error.what() + "; a fresh table");
        damaged = std::move(bytes);
        bytes = assets::emptyHighScores(routes);
        records = assets::parseHighScores(bytes);
    }
    const bool higherWins = core::toLower(routes[slot]).find("cruise") != std::string::npos;
    if (slot >= records.size() || !assets::beatsRecord(higherWins, value, records[slot].time))
        return false;

    const auto carNumber = static_cast<std::int32_t>(highestIndexOf(assets::readNumberedList("car-table.toml"), car));
    if (carNumber == 0 && !car.empty())
        assets::logUnnumbered("car-table.toml", "the car \"" + car + "\"", "the lap record names no car");
    if (!assets::putHighScore(bytes, slot, holder.empty() ? "-" : holder, value, carNumber))
        return false;

    const fs::path folder = ownFolder() / "HS";
    const fs::path own = folder / "USERDATA";
    if (!damaged.empty()) {
        // Beside the own file, whichever copy was read: the game's folder is never written.
        if (!keepAside(folder / "USERDATA.damaged", damaged, "records")) {
            core::log(3, "lap records: the record is not saved, so as not to replace the table that cannot be read");
            return false;
        }
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !writeFile(own, bytes)) {
        core::log(3, "lap records: cannot write " + own.string());
        return false;
    }
    char figure[64];
    std::snprintf(figure, sizeof figure, "%f", static_cast<double>(value));
    core::log(1, "lap records: " + route + " " + figure + " by " + holder + " saved");
    return true;
}

}  // namespace tarnvale
