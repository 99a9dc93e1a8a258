// The career's static knowledge of the nine crews, from three texts in "scripts.dat":
// "cmscrews.txt" (looks, fees, drivers, attendance, respect, routes, preferences),
// "cmscrewmates.txt" (the four crew mates the player can hire) and "cmscrewchallenges.txt"
// (up to three challenges per crew). Crew 0 is the player's crew, 1 to 8 the rivals.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

inline constexpr std::size_t kCareerCrewCount = 9;
inline constexpr std::size_t kCrewMateCount = 4;
inline constexpr std::size_t kCrewMembersMax = 4;
inline constexpr std::size_t kRespectFactorCount = 10;

// The index 0 to 9 of a crew's respect factor, in the order of the crew file's "respectfactor"
// lines.
using RespectCategory = std::int32_t;
inline constexpr std::size_t kChallengesPerCrew = 3;

struct CareerRoute {
    std::string label;
    std::string route;  // the route's name
    float weight = 0.0f;
    std::int32_t extra = 0;  // circuit lines only
};

struct CrewFile {
    struct Member {
        std::string name;
        std::string shortName;
        float skill = 0.0f;
        float rating = 0.0f;
    };

    // Base, metallic and pearlescent paint colours, r, g, b.
    std::array<std::array<std::uint8_t, 3>, 3> carColours{};
    std::array<float, 2> finish{};  // metallic and pearlescent power, as written
    std::int32_t neonColour = 0;
    std::int32_t wheels = 0;
    std::int32_t wheelColour = 0;
    std::int32_t entranceFee = 0;
    std::array<std::int32_t, 3> prizeMoney{};
    std::vector<Member> members;  // at most kCrewMembersMax
    std::array<bool, kCareerCrewCount> attends{};
    std::array<float, kRespectFactorCount> respectFactors{};
    std::vector<CareerRoute> circuits;
    std::vector<CareerRoute> pointToPoints;
    std::vector<CareerRoute> cruises;
    std::vector<CareerRoute> sprints;
    std::vector<CareerRoute> illegals;
    float probMix = 0.0f;
    float probCircuit = 0.0f;
    float probP2p = 0.0f;
    float probCruising = 0.0f;
    float probSprint = 0.0f;
    float probTerritory = 0.0f;
    float probMake = 0.0f;
    float probModel = 0.0f;
    std::string carPref;
};

struct CrewMateFile {
    std::string name;
    std::string shortName;
    std::int32_t joinThreshold = 0;
    std::int32_t joinCrewIndex = 0;
    float drivingAbility = 0.0f;
    float recover = 0.0f;
    float learnRate = 0.0f;
    float forgetRate = 0.0f;
    std::uint32_t phoneNumber = 0;
};

struct CrewChallengeFile {
    std::int32_t kind = 4;  // 0 lap time, 1 perfect lap, 2 speed, 3 cruise, 4 none
    std::int32_t target = 0;
    std::string route;
    std::int32_t reward = 0;
    std::int32_t extra = 0;
};

using CareerCrews = std::array<CrewFile, kCareerCrewCount>;
using CrewMates = std::array<CrewMateFile, kCrewMateCount>;
using CrewChallenges = std::array<std::array<CrewChallengeFile, kChallengesPerCrew>, kCareerCrewCount>;

// The crews' names as the crew files write them after "willattendat", by crew number (0 the
// player's crew). They are the game's own: the program finds them at start-up or takes them from
// its configuration; an empty name matches nothing.
using CrewNames = std::array<std::string, kCareerCrewCount>;

// The number 0 to 8 of the crew that `names` gives that name, ignoring ASCII case; -1 for any
// other name.
std::int32_t crewNumber(std::string_view name, const CrewNames& names);

// Every name the crew file writes after "willattendat", once each (ignoring case), in file order;
// a line without a name gives none.
std::vector<std::string> attendanceNames(std::string_view text);

// Readers of the three texts; none fails on bad content. A "willattendat" name that `names` does
// not hold marks no crew.
CareerCrews parseCareerCrews(std::string_view text, const CrewNames& names = {});
CrewMates parseCrewMates(std::string_view text);
CrewChallenges parseCrewChallenges(std::string_view text);

}  // namespace assets
