// The program's numbered lists of names ("record-routes.toml", "car-table.toml"): slot number
// to name, as the game's saves and lap records count routes and cars, merged over every layer.
#pragma once

#include <string>
#include <vector>

namespace assets {

// One layer's text: entry n names slot n, empty where the text names none. Throws
// core::ParseError for bad TOML, a key that is not a slot 0 to 4095, or a value not a string.
std::vector<std::string> parseRouteList(const std::string& text, const std::string& sourceName);
// Every layer's "config/" + fileName merged over the list found in the game's files (setFoundList),
// later layers naming slots over earlier ones; a layer's empty slot never clears one. A layer's
// file that cannot be read is logged with its line and fault (once, core::logConfigFault) and
// left out.
std::vector<std::string> readNumberedList(const std::string& fileName);
// The list the game's own files give for "config/" + fileName, found at start-up: it lies below
// every configuration layer. It holds until the layers are set again (core::setLayers), so a
// list found for one game folder never numbers another's.
void setFoundList(const std::string& fileName, std::vector<std::string> names);
// The route list, "record-routes.toml", read as readNumberedList reads it: route number to name.
std::vector<std::string> readRouteList();

// Logs as an error that "config/" + fileName gives no number for `what` (such as the route "x"),
// and what is lost for it: the game's files did not give that number, and a player sets it there
// (README).
void logUnnumbered(const std::string& fileName, const std::string& what, const std::string& lost);

}  // namespace assets
