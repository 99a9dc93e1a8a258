// A career made new for the player's name, with its starting garage, the dealer's first stock
// and the introduction's first meeting; or a saved career taken over.
#include "career/career.h"

#include "career/car_rules.h"

#include <algorithm>
#include <cmath>

namespace game::career {

namespace {

constexpr std::int32_t kOwnCrewRespect = 5000;
constexpr std::int32_t kFirstRivalRespect = 400;
constexpr std::int32_t kIntroPrize = 5000;
constexpr std::int32_t kIntroNight = 4;
constexpr std::int32_t kIntroDry = 1;

// A colour of the collection file (components 0 to 1) as the record's opaque 0xAARRGGBB.
std::uint32_t packColour(const std::array<float, 3>& rgb) {
    // Clamping first keeps a component inside its own byte. 0.5 becomes 127.5 and rounds to 128,
    // so (1, 0.5, 0) packs to 0xFFFF8000.
    const auto byte = [](float c) { return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u + byte(rgb[0]) * 65536u + byte(rgb[1]) * 256u + byte(rgb[2]);
}

}  // namespace

// These fields lie outside state, so replacing state does not clear them. Both startNew and load
// call this to keep advice from the previous career out of the next.
void Career::resetAdvice() {
    adviceKind = 13;
    lastAdviceKind = 13;
    adviceEvent = -1;
    adviceShown = phoneYes = hostYes = raceYes = dealerYes = challengeDue = 0;
    challengeCrew = challengeNumber = challengePower = mateCrew = 0;
}

// The order matters: state is emptied before anything fills it, and the garage is filled before
// setUpIntro, which takes the event's class from the strongest car.
void Career::startNew(const std::string& name) {
    state = CareerState{};
    resetAdvice();
    messages.clear();
    // A draw of 0 gives 5 and a draw of 32767 gives 15.
    phoneWait = 5.0f + 10.0f * static_cast<float>(random.next()) / 32767.0f;
    buildPool();
    fillStartingGarage();
    resetCrews();
    resetMates();
    resetPlayer();
    restock();
    if (state.player.memberCount <= 3)
        addMate(0, name);
    CrewState& own = state.crews[0];
    own.respect = kOwnCrewRespect;
    own.rights = {1, 1, 0, 1};
    state.crews[1].respect = kFirstRivalRespect;
    // Crew 0 is left out because its rights were set by hand above.
    for (std::int32_t crew = 1; crew < kCrewCount; ++crew)
        applyRights(crew);
    setUpIntro();
    topUp();
    sampleHistory();
}

// Takes the saved state by value and moves it in. Pending respect starts equal to each crew's
// saved respect, so no change is outstanding after loading.
void Career::load(CareerState saved) {
    state = std::move(saved);
    resetAdvice();
    messages.clear();
    for (std::size_t crew = 0; crew < state.crews.size(); ++crew)
        pendingRespect[crew] = state.crews[crew].respect;
    buildPool();
    garageChanged();
}

void Career::fillStartingGarage() {
    for (const auto& [carName, paint] : data->playerCollection) {
        const std::int32_t model = data->carIndex(carName);
        // Index 0 is treated as an unknown car name and skipped, as are cars beyond the garage's
        // limit.
        if (model == 0 || state.garage.size() >= kGarageMost)
            continue;
        CarRecord record = newCarRecord(*data, model);
        record.baseColour = packColour(paint.base);
        record.metalColour = packColour(paint.metallic);
        record.pearlColour = packColour(paint.pearl);
        state.garage.push_back(record);
    }
    if (!state.garage.empty())
        randomiseRecord(state.garage.front(), *data, false, -1, random);
    // Power is computed after the first car has been randomised, so its figure fits the final
    // record.
    for (CarRecord& car : state.garage)
        computePower(car, *data);
    garageChanged();
}

// The intro flag also steers other code: Meeting::buildGrid gives the rivals a fixed model, and
// RaceRespect shows no estimate.
void Career::setUpIntro() {
    state.player.intro = 1;
    Event e;
    e.hostCrew = 1;
    e.district = 1;
    e.kind = 4;
    e.willing[0] = 1;
    e.willing[1] = 1;
    float best = 0.0f;
    for (const CarRecord& car : state.garage)
        best = std::max(best, car.power);
    e.carClass = data->classOf(best);
    e.prizeTotal = kIntroPrize;
    fillRace(e);
    // Laps, prizes, route, time and weather are set after fillRace, so these fixed values stand
    // whatever it filled in. The whole prize goes to first place.
    e.laps = 2;
    e.prizes = {kIntroPrize, 0, 0};
    const auto& circuits = data->crews[1].circuitRoutes;
    e.route = circuits.empty() ? 0 : circuits.front().route;
    e.routeIndex = 0;
    e.madeReserved = 0;
    e.timeOfDay = kIntroNight;
    e.weather = kIntroDry;
    addToList(e);
}

}  // namespace game::career
