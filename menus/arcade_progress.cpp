/*
 * Keeps which arcade races are locked and completed, decides what a win opens, and derives the
 * cars and routes this makes available. The constructor cuts the race list into series, load() may
 * lay a save's flags over them, won() marks a race and opens what follows, and store() writes the
 * flags back. passed() judges a result but changes nothing, so the win has to be reported through
 * won(). ArcadeUnlocks copies names when it is built, so one built before a win does not show what
 * that win opened.
 */
#include "menus/arcade_progress.h"

#include "core/text.h"
#include "gamedata/numbered_list.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr std::size_t kSeriesRaces = 5;
constexpr std::size_t kOpenAtStart = 4;  // the fifth race of a series opens by winning the others
constexpr std::size_t kWinsToOpenNext = 3;
constexpr std::size_t kCarFlags = 53;
constexpr std::size_t kRouteFlags = 109;

// Blocks number the series from 1 while the code counts from 0, so index 2 looks for block 3; null
// when no block has that number.
const assets::ArcadeUnlock* unlockBlock(const assets::ArcadeRaces& races, std::size_t seriesIndex) {
    for (const assets::ArcadeUnlock& block : races.unlocks)
        if (block.series == static_cast<std::int32_t>(seriesIndex + 1))
            return &block;
    return nullptr;
}

}  // namespace

ArcadeProgress::ArcadeProgress(const assets::ArcadeRaces& races) {
    for (const assets::ArcadeRace& race : races.races) {
        // Twelve races give series of 5, 5 and 2. The kind comes from a series' first race alone,
        // and extremeNitro takes precedence over isDevChallenge there.
        if (series.empty() || series.back().races.size() == kSeriesRaces)
            series.push_back({race.extremeNitro ? 2 : race.isDevChallenge ? 1 : 0, {}});
        series.back().races.push_back({&race, true, false});
    }
    if (!series.empty())
        unlockFirstFour(series.front());
}

void ArcadeProgress::unlockFirstFour(Series& s) {
    for (std::size_t i = 0; i < kOpenAtStart && i < s.races.size(); ++i)
        s.races[i].locked = false;
}

// The bounds check behind locked(), race(), completed() and won(); index 3 in a series of two
// races gives null.
const ArcadeProgress::Race* ArcadeProgress::slot(std::int32_t s, std::int32_t r) const {
    if (s < 0 || static_cast<std::size_t>(s) >= series.size() || r < 0 ||
        static_cast<std::size_t>(r) >= series[static_cast<std::size_t>(s)].races.size())
        return nullptr;
    return &series[static_cast<std::size_t>(s)].races[static_cast<std::size_t>(r)];
}

bool ArcadeProgress::load(const assets::ArcadeSave& save) {
    if (save.series.size() != series.size())
        return false;
    // The flags of the races the constructor opened are overwritten too, so the save alone decides
    // what is locked afterwards.
    for (std::size_t s = 0; s < series.size(); ++s)
        for (std::size_t r = 0; r < series[s].races.size() && r < kSeriesRaces; ++r) {
            series[s].races[r].locked = save.series[s][r].locked;
            series[s].races[r].completed = save.series[s][r].completed;
        }
    challengeOpen = save.challengeSeriesShown;
    extremeOpen = save.extremeSeriesShown;
    return true;
}

void ArcadeProgress::store(assets::ArcadeSave& save) const {
    std::array<assets::ArcadeSave::Race, kSeriesRaces> fresh;
    fresh.fill({true, false});
    save.series.resize(series.size(), fresh);
    // The save has five places for each series, so a series of two writes its races and then three
    // places as locked and not completed.
    for (std::size_t s = 0; s < series.size(); ++s)
        for (std::size_t r = 0; r < kSeriesRaces; ++r)
            save.series[s][r] = r < series[s].races.size()
                                    ? assets::ArcadeSave::Race{series[s].races[r].locked, series[s].races[r].completed}
                                    : assets::ArcadeSave::Race{true, false};
    save.challengeSeriesShown = challengeOpen;
    save.extremeSeriesShown = extremeOpen;
}

std::int32_t ArcadeProgress::kind(std::int32_t s) const {
    return s >= 0 && static_cast<std::size_t>(s) < series.size() ? series[static_cast<std::size_t>(s)].kind : 0;
}

bool ArcadeProgress::shown(std::int32_t s) const {
    if (s < 0 || static_cast<std::size_t>(s) >= series.size())
        return false;
    switch (series[static_cast<std::size_t>(s)].kind) {
    case 0: return true;
    case 1: return challengeOpen;
    case 2: return extremeOpen;
    default: return false;
    }
}

bool ArcadeProgress::locked(std::int32_t s, std::int32_t r) const {
    const Race* found = slot(s, r);
    return !found || found->locked;
}

const assets::ArcadeRace* ArcadeProgress::race(std::int32_t s, std::int32_t r) const {
    const Race* found = slot(s, r);
    return found ? found->race : nullptr;
}

bool ArcadeProgress::completed(std::int32_t s, std::int32_t r) const {
    const Race* found = slot(s, r);
    return found && found->completed;
}

std::int32_t ArcadeProgress::completedCount(std::int32_t s) const {
    if (s < 0 || static_cast<std::size_t>(s) >= series.size())
        return 0;
    const auto& races = series[static_cast<std::size_t>(s)].races;
    return static_cast<std::int32_t>(std::count_if(races.begin(), races.end(), [](const Race& r) { return r.completed; }));
}

// Returns 0 also when every race is locked or completed and when the series does not exist, so the
// result alone does not prove that race 0 is open.
std::int32_t ArcadeProgress::firstToPlay(std::int32_t s) const {
    if (s < 0 || static_cast<std::size_t>(s) >= series.size())
        return 0;
    const auto& races = series[static_cast<std::size_t>(s)].races;
    for (std::size_t r = 0; r < races.size(); ++r)
        if (!races[r].locked && !races[r].completed)
            return static_cast<std::int32_t>(r);
    return 0;
}

bool ArcadeProgress::allNormalDone() const {
    for (const Series& s : series)
        if (s.kind == 0)
            for (const Race& r : s.races)
                if (!r.completed)
                    return false;
    return true;
}

ArcadeProgress::News ArcadeProgress::won(std::int32_t s, std::int32_t r) {
    News news;
    if (!slot(s, r))
        return news;
    Series& current = series[static_cast<std::size_t>(s)];
    // Taken before the race is marked, so that the comparison at the end sees whether this very
    // win completed the normal series.
    const bool normalDoneBefore = allNormalDone();
    Race& race = current.races[static_cast<std::size_t>(r)];
    // Index 4 is the fifth race; completed is read before it is set, so winning the race again is
    // no news.
    news.finalWon = r == 4 && !race.completed;
    race.completed = true;

    // A shorter series has no final. In a full one the last win among races 0 to 3, in whatever
    // order, opens race 4, and the lock test keeps later wins from announcing it again.
    if (current.races.size() == kSeriesRaces && current.races[4].locked &&
        std::all_of(current.races.begin(), current.races.begin() + 4, [](const Race& x) { return x.completed; })) {
        current.races[4].locked = false;
        news.finalOpened = true;
    }

    const auto next = static_cast<std::size_t>(s) + 1;
    // Only a normal series opens its successor, and only if that is normal too. Wins in races 0, 1
    // and 3 suffice; once the next series' first race is unlocked, nothing is announced again.
    if (next < series.size() && current.kind == 0 && series[next].kind == 0 && !series[next].races.empty() &&
        series[next].races.front().locked && static_cast<std::size_t>(completedCount(s)) >= kWinsToOpenNext) {
        unlockFirstFour(series[next]);
        news.nextOpened = true;
    }

    // True only for the win that finishes the last normal race; each challenge series then gets
    // its first four races, and its fifth opens through the test above.
    if (!normalDoneBefore && allNormalDone()) {
        challengeOpen = true;
        for (Series& other : series)
            if (other.kind == 1)
                unlockFirstFour(other);
        news.challengesOpened = true;
    }
    return news;
}

void ArcadeProgress::openExtreme() {
    extremeOpen = true;
    for (Series& s : series)
        if (s.kind == 2)
            unlockFirstFour(s);
}

void ArcadeProgress::unlockAll() {
    for (Series& s : series)
        for (Race& r : s.races)
            r.locked = false;
    challengeOpen = true;
    extremeOpen = true;
}

bool ArcadeProgress::passed(const assets::ArcadeRace& race, const Result& result) {
    const std::string type = core::toLower(race.type);
    if (type == "p2p" || type == "circuit")
        return result.finished && result.place == 1;
    // A sprint goes by the series' overall place; place and finished are not looked at.
    if (type == "sprint")
        return result.seriesPlace == 1;
    // Fractions are dropped on both sides and a tie fails: against 5000, a score of 5000.9 does
    // not pass and 5001 does.
    if (type == "showoff")
        return std::trunc(static_cast<double>(result.score)) > std::trunc(static_cast<double>(race.challenge));
    if (type == "timedlap" || type == "perfectlap" || type == "speed")
        return result.finished && !result.challengeFailed;
    return false;
}

ArcadeUnlocks::ArcadeUnlocks(const ArcadeProgress& progress, const assets::ArcadeRaces& races) {
    for (std::size_t i = 0; i < progress.series.size(); ++i) {
        const ArcadeProgress::Series& s = progress.series[i];
        const bool normal = s.kind == 0;
        // The first race's lock stands for the series: once it is open, the routes and player cars
        // of the first four races count as open, whatever their own locks say.
        if (normal && !s.races.empty() && !s.races.front().locked) {
            for (std::size_t r = 0; r < 4 && r < s.races.size(); ++r) {
                routes.insert(core::toLower(s.races[r].race->location));
                if (const assets::ArcadeRaceCar* player = s.races[r].race->player())
                    cars.insert(core::toLower(player->car));
            }
            if (const assets::ArcadeUnlock* block = unlockBlock(races, i))
                for (const std::string& track : block->tracks)
                    routes.insert(core::toLower(track));
        }
        // The fifth race gives its route as soon as it is unlocked, but its car only once it is
        // completed, through the loop below.
        if (normal && s.races.size() > 4 && !s.races[4].locked)
            routes.insert(core::toLower(s.races[4].race->location));
        if (normal && s.races.size() > 4 && s.races[4].completed)
            if (const assets::ArcadeUnlock* block = unlockBlock(races, i))
                for (const std::string& track : block->bonusTracks)
                    routes.insert(core::toLower(track));
        // Runs for each kind of series, so a completed challenge or extreme race opens its car
        // although its route is not added here.
        for (std::size_t r = 0; r < kSeriesRaces && r < s.races.size(); ++r)
            if (s.races[r].completed)
                if (const assets::ArcadeRaceCar* player = s.races[r].race->player())
                    cars.insert(core::toLower(player->car));
    }
}

ArcadeUnlocks::ArcadeUnlocks(const ArcadeProgress& progress, const assets::ArcadeRaces& races,
                             const assets::ArcadeSave& save, const std::vector<std::string>& carTable,
                             const std::vector<std::string>& routeList)
    : ArcadeUnlocks(progress, races) {
    // Number 0 is skipped, and the shorter of the two lists sets the end, so a save and a table of
    // different lengths can be combined.
    for (std::size_t s = 1; s < save.lockedCars.size() && s < carTable.size(); ++s)
        if (!save.lockedCars[s] && !carTable[s].empty())
            cars.insert(core::toLower(carTable[s]));
    for (std::size_t s = 1; s < save.lockedRoutes.size() && s < routeList.size(); ++s)
        if (!save.lockedRoutes[s] && !routeList[s].empty())
            routes.insert(core::toLower(routeList[s]));
}

void ArcadeUnlocks::store(assets::ArcadeSave& save, const std::vector<std::string>& carTable,
                          const std::vector<std::string>& routeList) const {
    // Places added here start locked and places beyond the fixed counts are cut off; the loops
    // below only clear flags, so what was open stays open.
    save.lockedCars.resize(kCarFlags, true);
    save.lockedRoutes.resize(kRouteFlags, true);
    for (std::size_t s = 1; s < kCarFlags && s < carTable.size(); ++s)
        if (!carTable[s].empty() && carUnlocked(carTable[s]))
            save.lockedCars[s] = false;
    for (std::size_t s = 1; s < kRouteFlags && s < routeList.size(); ++s)
        if (!routeList[s].empty() && routeUnlocked(routeList[s]))
            save.lockedRoutes[s] = false;
    // The save keeps unlocks by number only: what the lists do not number is not kept.
    const auto numbered = [](const std::vector<std::string>& list, const std::string& name) {
        // Starts at number 1 like the loops above; the minimum keeps an empty list from being
        // stepped past its end.
        return std::any_of(list.begin() + std::min<std::ptrdiff_t>(1, std::ssize(list)), list.end(),
                           [&](const std::string& listed) { return core::toLower(listed) == name; });
    };
    for (const std::string& car : cars)
        if (!numbered(carTable, car))
            assets::logUnnumbered("car-table.toml", "the car \"" + car + "\"", "its arcade unlock is not saved");
    for (const std::string& route : routes)
        if (!numbered(routeList, route))
            assets::logUnnumbered("record-routes.toml", "the route \"" + route + "\"", "its arcade unlock is not saved");
}

bool ArcadeUnlocks::carUnlocked(const std::string& name) const {
    return cars.count(core::toLower(name)) != 0;
}

bool ArcadeUnlocks::routeUnlocked(const std::string& name) const {
    return routes.count(core::toLower(name)) != 0;
}

}  // namespace game
