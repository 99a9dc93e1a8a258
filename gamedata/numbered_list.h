// The program's numbered lists of names ("record-routes.toml", "car-table.toml"): slot number
// to name, as the game's saves and lap records count routes and cars, merged over every layer.
#pragma once

#include <string>
#include <vector>

namespace assets {

// One layer's text: entry n names slot n, empty where the text names none. Throws
// core::ParseError for bad TOML, a key that is not a slot 0 to 4095, or a value not a string.
std::vector<std::string> parseRouteList(const std::string& text, const std::string& sourceName);
// Every layer's "config/" + fileName merged, later layers naming slots over earlier ones.
std::vector<std::string> readNumberedList(const std::string& fileName);
std::vector<std::string> readRouteList();

// Logs as an error that "config/" + fileName gives no number for `what` (such as the route "x"),
// and what is lost for it: the lists ship empty, and a player fills them (README).
void logUnnumbered(const std::string& fileName, const std::string& what, const std::string& lost);

}  // namespace assets
