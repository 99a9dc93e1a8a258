/*
 * Scores race results, wagers and the garage as signed respect for a crew. A typical score is a
 * base value, scaled by a level that shrinks as the crew's respect grows, then by the crew's own
 * factor for the category. From the standings, crewPlace yields a place, gap turns the first or
 * last place into metres, and the bonus functions turn metres into points of the kind circuit and
 * sprint add to the place value. Nothing is stored between calls, and the career is read only, so
 * the marks compared against do not move here.
 */
#include "career/respect_rules.h"

#include "career/car_rules.h"

#include <algorithm>
#include <array>

namespace game::career::respect {

namespace {

using PlaceTable = float[5][6];

constexpr PlaceTable kCrewValues = {
    {80, -20}, {80, 0, -20}, {80, 50, 0, -20}, {80, 50, 0, -10, -20}, {80, 50, 0, -8, -12, -20}};
constexpr PlaceTable kCircuitValues = {
    {80, -20}, {80, 0, -20}, {80, 50, 0, -20}, {80, 50, 0, -8, -20}, {80, 60, 0, -8, -15, -20}};
constexpr PlaceTable kSprintValues = {
    {80, -20}, {80, 0, -20}, {80, 50, 0, -20}, {80, 50, 0, -10, -20}, {80, 50, 0, -5, -10, -20}};

constexpr std::int32_t kFirstCircuitCrew = 1;  // the one crew whose circuit respect never stops
constexpr std::int32_t kCircuitRespectEnds = 349;

float respectLevel(const Career& career, std::int32_t crew) {
    return level(career.crewState(crew));
}

}  // namespace

// Row crews - 2 is indexed by place from 0, so a circuit with 4 crews gives 80, 50, 0 and -20. The
// bounds check keeps the zero padding of the shorter rows out of reach.
float placeValue(std::int32_t table, std::int32_t crews, std::int32_t place) {
    if (crews < 2 || crews > 6 || place < 0 || place >= crews)
        return 0.0f;
    const PlaceTable& values = table == 0 ? kCrewValues : table == 1 ? kCircuitValues : kSprintValues;
    return values[crews - 2][place];
}

float level(const CrewState& crew) {
    if (crew.respect <= 400)
        return 1.0f;
    return crew.respect <= 700 ? 0.8f : 0.6f;
}

// An unknown crew or category gives 0, which cancels the score it multiplies.
float factor(const CareerData& data, std::int32_t crew, assets::RespectCategory category) {
    if (crew < 0 || crew >= kCrewCount || category < 0 || category >= static_cast<std::int32_t>(assets::kRespectFactorCount))
        return 0.0f;
    return data.crews[static_cast<std::size_t>(crew)].file.respectFactors[static_cast<std::size_t>(category)];
}

float circuit(const Career& career, std::int32_t crew, std::int32_t place, std::int32_t crews, bool halvePositive,
              std::int32_t gapBonus) {
    float s = static_cast<float>(gapBonus) + placeValue(1, crews, place);
    if (halvePositive && s > 0.0f)
        s *= 0.5f;
    s *= respectLevel(career, crew);
    // For these crews the level above has no effect: past 349 the score is zeroed, and up to 349
    // the level is still 1. At respect 100, a last place worth -20 becomes -16 before the factor.
    if (crew != kFirstCircuitCrew) {
        if (career.crewState(crew).respect > kCircuitRespectEnds)
            s = 0.0f;
        else if (s < 0.0f)
            s *= 0.8f;
    }
    return s * factor(*career.data, crew, kCircuit);
}

float sprint(const Career& career, std::int32_t crew, std::int32_t place, std::int32_t crews, std::int32_t gapBonus) {
    return (static_cast<float>(gapBonus) + placeValue(2, crews, place)) * respectLevel(career, crew) *
           factor(*career.data, crew, kSprint);
}

float crewRace(const Career& career, std::int32_t crew, std::int32_t place, std::int32_t crews) {
    return placeValue(0, crews, place) * respectLevel(career, crew) * factor(*career.data, crew, kCrewRace);
}

float illegal(const Career& career, std::int32_t crew, std::int32_t place, std::int32_t hostCrew) {
    const float f = factor(*career.data, crew, kPinkSlip);
    if (place == 0)
        return static_cast<float>(hostCrew + 1) * 20.0f * f;
    return place == 1 ? -30.0f * f : 0.0f;
}

// Falling short of the crew's mark costs 0.001 per point times the factor, with no cap or level:
// 2000 points short at factor 1 gives -2.
float showOff(const Career& career, std::int32_t crew, float points, std::int32_t hostCrew) {
    const float mark = career.crewState(crew).showOffMark;
    const float f = factor(*career.data, crew, kShowOff);
    if (points < mark)
        return (mark - points) * f * -0.001f;
    // The cap applies before doubling and the level: host crew 1 caps at 50, so at most 100 comes
    // out.
    return std::min(static_cast<float>(hostCrew * 30 + 20), (points - mark) * f * 0.001f) * 2.0f * respectLevel(career, crew);
}

float damage(const Career& career, std::int32_t crew, float contacts) {
    return contacts * factor(*career.data, crew, kDamage) * -0.3f;
}

// Stake limits are inclusive, so 7.5 still falls in the middle band. Only a lost stake of 3
// percent or less costs respect; losing 5 percent has a base of +5.
float sideBet(const Career& career, std::int32_t crew, bool won, float stakePercent) {
    float base = 0.0f;
    if (won)
        base = stakePercent <= 3.0f ? 10.0f : stakePercent <= 7.5f ? 25.0f : 50.0f;
    else
        base = stakePercent <= 3.0f ? -20.0f : stakePercent <= 7.5f ? 5.0f : 10.0f;
    return base * respectLevel(career, crew) * factor(*career.data, crew, kSideBet);
}

// Picks the car by value times (8 - class): 10000 in class 6 weighs 20000 and beats 15000 in class
// 7. On a tie the earlier car stays.
BestCar bestCar(const Career& career) {
    BestCar best;
    bool any = false;
    for (const CarRecord& car : career.state.garage) {
        const std::int32_t value = cappedCarValue(car, *career.data);
        const float weighted = static_cast<float>(value) * static_cast<float>(8 - career.data->classOf(car.power));
        if (!any || weighted > best.weighted) {
            best.weighted = weighted;
            best.value = value;
            any = true;
        }
    }
    // Gains count about five times as much as losses. An empty garage leaves the weight at 0, so a
    // positive mark then gives a loss.
    const float d = (best.weighted - career.state.crews[5].bestCarMark) * factor(*career.data, 5, kBestCar);
    best.respect = d > 0.0f ? d * 0.002222f : d * 0.000444f;
    return best;
}

Collection collection(const Career& career) {
    Collection result;
    // Summed in 64 bits and capped, so a large garage cannot overflow the 32-bit value.
    std::int64_t sum = 0;
    for (const CarRecord& car : career.state.garage)
        sum += cappedCarValue(car, *career.data);
    result.value = static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
    result.respect = (static_cast<float>(result.value) - career.state.crews[6].collectionMark) *
                     factor(*career.data, 6, kCollection) * 0.001f;
    return result;
}

std::int32_t crewPlace(const std::vector<RaceSession::Standing>& standings, std::int32_t crew, std::int32_t carsPerCrew) {
    const std::size_t n = standings.size();
    std::vector<std::int32_t> crewAt(n, -1);  // by place - 1; -1 a hole
    for (const RaceSession::Standing& s : standings) {
        if (!s.started)
            return -1;
        if (s.place >= 1 && static_cast<std::size_t>(s.place) <= n)
            crewAt[static_cast<std::size_t>(s.place - 1)] = s.crew;
    }
    // Two cars sharing a place also end here, since one overwrites the other and some place stays
    // a hole.
    if (std::find(crewAt.begin(), crewAt.end(), -1) != crewAt.end())
        return -1;
    const std::int32_t needed = std::max(carsPerCrew, 1);
    std::array<std::int32_t, kCrewCount> counted = {};
    std::int32_t placed = 0;
    for (std::int32_t c : crewAt) {
        if (c < 0 || c >= kCrewCount)
            continue;
        // Testing for equality counts a crew once, at the car that completes it. With 2 cars
        // needed and crews 0, 1, 1, 0 by place, crew 1 is placed first and crew 0 second.
        if (++counted[static_cast<std::size_t>(c)] != needed)
            continue;
        if (c == crew)
            return placed;
        ++placed;
    }
    return 0;
}

std::int32_t gap(const std::vector<RaceSession::Standing>& standings, std::int32_t place, std::int32_t lastPlace) {
    if (place != 0 && place != lastPlace)
        return 0;
    constexpr float kNone = 10000000.0f;
    float rivalMost = 0.0f;
    float rivalLeast = kNone;
    float ownLeast = kNone;
    bool rivalSeen = false;
    for (const RaceSession::Standing& s : standings) {
        if (s.crew == 0) {
            ownLeast = std::min(ownLeast, s.raceDistance);
        } else {
            // The first rival replaces the starting 0, so rivals with negative distances are still
            // compared correctly.
            rivalMost = rivalSeen ? std::max(rivalMost, s.raceDistance) : s.raceDistance;
            rivalLeast = std::min(rivalLeast, s.raceDistance);
            rivalSeen = true;
        }
    }
    // World units are centimetres.
    if (place == 0)
        return static_cast<std::int32_t>((rivalMost - ownLeast) * 0.01f);
    return static_cast<std::int32_t>(std::min(1000.0f, (rivalLeast - ownLeast) * 0.01f));
}

// Integer division drops part steps toward zero: a gap of -250 m gives +40, and anything within 99
// m either way gives 0.
std::int32_t circuitGapBonus(std::int32_t gap) {
    return -20 * (gap / 100);
}

// Same rule with 20 m steps, so a lead of 50 m, passed as -50, gives +40.
std::int32_t sprintGapBonus(std::int32_t gap) {
    return -20 * (gap / 20);
}

}  // namespace game::career::respect
