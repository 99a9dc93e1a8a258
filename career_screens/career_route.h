// Whether a career race can be run on a route: the route list ("config/record-routes.toml")
// names the route's number and a track of the game holds that route. The meeting page, a new
// career's first race and the host pages all ask this before anything of the career changes.
#pragma once

#include <string>

namespace tarnvale {

// The name the route list gives route `number`, or empty.
std::string careerRouteName(int number);

// Why a race on route `number` cannot be run, empty when it can. `crewLine` is the crew file's
// route line the number was drawn from: it names the route when its number has none.
std::string careerRouteFault(const std::string& gameFolder, int number, const std::string& crewLine);

}  // namespace tarnvale
