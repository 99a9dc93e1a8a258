/*
 * Finds a route's name by its number and words the reason when no race can run there. The checks
 * go from name to track, and the first that fails gives the text.
 */
#include "career_screens/career_route.h"

#include <cstddef>
#include <exception>
#include <vector>

#include "gamedata/numbered_list.h"
#include "race/race_track.h"

namespace tarnvale {

std::string careerRouteName(int number) {
    const std::vector<std::string> routes = assets::readRouteList();
    // Entry 0 is never given out: a list of 5 entries answers to 1 to 4.
    return number >= 1 && static_cast<std::size_t>(number) < routes.size() ? routes[static_cast<std::size_t>(number)]
                                                                             : std::string();
}

std::string careerRouteFault(const std::string& gameFolder, int number, const std::string& crewLine) {
    const std::string route = careerRouteName(number);
    if (route.empty())
        return "its route " + (crewLine.empty() ? std::to_string(number) : "\"" + crewLine + "\"") +
               " has no number in config/record-routes.toml";
    try {
        if (!game::findRoute(gameFolder, route))
            return "no track of the game has its route \"" + route + "\"";
    } catch (const std::exception& error) {
        // A failed search becomes a reason like the others instead of leaving as an exception.
        return "its route \"" + route + "\" cannot be read: " + error.what();
    }
    return {};
}

}  // namespace tarnvale
