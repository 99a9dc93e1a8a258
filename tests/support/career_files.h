// The career's game files for tests: the crews, crew mates, challenges, flyers and starting
// collection written as the game writes them into a fixture "scripts.dat" with car definitions
// and dynamics; and career tables built in code with a counting fake power function.
#pragma once

#include "career/career_data.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class TempDir;

struct CareerCrewFixture {
    std::int32_t number = 1;
    std::int32_t fee = 100;
    std::vector<std::string> circuits;  // route names; each line gets the length 2.5
    std::string carPref;
    // The first word of every route line: the district the route lies in.
    std::string district = "Area";
    // Full and short driver names, the leader first.
    std::vector<std::pair<std::string, std::string>> drivers = {};
    // The crews whose meetings it attends, by name as the crew file writes them.
    std::vector<std::string> attends = {};
};

// The texts of the career files and the other entries of the fixture "scripts.dat".
struct CareerFilesFixture {
    std::vector<CareerCrewFixture> crews = {{}};
    std::string mates = "[BeginCrewMate] 0\nName \"Mate Zero\"\n[EndCrewMate]\n";
    std::string challenges = "[BeginCrew] 1\nChallenge LapTime 90 alpha 1000 0\n[EndCrew]\n";
    std::string flyers;            // left out when empty
    std::string collection;        // left out when empty
    std::string carDefs;           // "cardefs.txt", left out when empty
    std::map<std::string, std::string> extra;  // further entries by name ("dynamic_<car>.txt", part lists)
    bool withCrews = true;
    bool withMates = true;
    bool withChallenges = true;
};

std::string careerCrewsText(const std::vector<CareerCrewFixture>& crews);

// Writes <dir>/<folder>/scripts.dat and returns the game folder.
std::filesystem::path writeCareerGame(const TempDir& dir, const std::string& folder, const CareerFilesFixture& fixture);

// Career tables built in code: class floors 600 down to 100 step 100, rights at 100, 200, 300
// and 400, the given car names as models 1 and up, and a power function that gives
// 100 + 10 x model + the sum of the part indices, counting its calls.
struct CareerDataFixture {
    std::shared_ptr<game::career::CareerData> data;
    std::shared_ptr<int> powerCalls;
};
CareerDataFixture careerDataInCode(const std::vector<std::string>& carNames);

// The same with a career's worth of crews and settings: class floors 700 down to 100 (power 0
// is class 7), every rival crew attending every meeting with fee 100 x crew, prizes {1000, 600,
// 300}, one circuit (route 10 + crew, 2.5 long), point-to-point, sprint and show-off route, no
// show-offs or make and territory races unless a test sets their odds; class factors 1, class
// limits 7, stakes 1000, an empty parts catalogue, crew names "Crew <n>" with one driver "D<n>",
// and the given car names as models 1 and up.
CareerDataFixture careerTablesInCode(const std::vector<std::string>& carNames);

}  // namespace testing_support
