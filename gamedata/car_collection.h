// The game's car collection files ("arcadecollection.txt", "cmsplayerscrewcollection.txt"):
// named cars with the paint each is shown in.
#pragma once

#include "gamedata/car_defs.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace assets {

// The entries in file order; an entry counts only once its "EndCar" line is read.
std::vector<std::pair<std::string, Paint>> parseCarCollectionList(std::string_view text);
inline std::vector<std::pair<std::string, Paint>> parseCarCollectionList(const std::vector<unsigned char>& bytes) {
    return parseCarCollectionList(textOf(bytes));
}

// The entries by car name in lower case; a later entry for the same name wins.
std::map<std::string, Paint> parseCarCollection(std::string_view text);
inline std::map<std::string, Paint> parseCarCollection(const std::vector<unsigned char>& bytes) {
    return parseCarCollection(textOf(bytes));
}

}  // namespace assets
