// The game's car groups ("arcadeunlock.txt"): the cars grouped by level, which the custom-race
// screens offer group by group.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace assets {

using CarGroups = std::vector<std::vector<std::string>>;

// The groups in file order, each the car names as written; throws core::ParseError naming the
// source and the line.
CarGroups parseCarGroups(std::string_view text, const std::string& sourceName);

}  // namespace assets
