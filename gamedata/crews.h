// The game's crews as a race needs them ("cmscrews.txt"): each crew's number and its drivers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

struct CrewDriver {
    std::string name;
    float skill = 0.0f;   // as written; a race entry takes it divided by 100
    float rating = 0.0f;  // as written
};

struct Crew {
    std::int32_t number = 0;
    std::vector<CrewDriver> drivers;
};

// The crews in file order. Never fails: lines it does not understand are passed over.
std::vector<Crew> parseCrews(std::string_view text);

// The first driver of the first crew with the number that has drivers, or null.
const CrewDriver* crewLeader(const std::vector<Crew>& crews, std::int32_t number);

}  // namespace assets
