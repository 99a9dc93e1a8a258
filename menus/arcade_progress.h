// The arcade series: which of the game's arcade races are locked and completed, grouped in
// series of five, what a won race opens, and the cars and routes that progress (and the
// profile's arcade save) open to the custom race.
#pragma once

#include "gamedata/arcade_races.h"
#include "gamedata/arcade_save.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace game {

class ArcadeProgress {
public:
    struct Race {
        const assets::ArcadeRace* race = nullptr;  // inside the ArcadeRaces given to the constructor
        bool locked = true;
        bool completed = false;
    };
    struct Series {
        std::int32_t kind = 0;  // 0 normal, 1 challenge, 2 extreme
        std::vector<Race> races;  // one to five
    };
    // One arcade result of the player.
    struct Result {
        bool finished = false;
        std::int32_t place = 0;        // 1 first
        std::int32_t seriesPlace = 0;  // a sprint series' overall place; 0 in other races
        float score = 0.0f;            // show-off points
        bool challengeFailed = false;
    };
    // What a win opened.
    struct News {
        bool finalWon = false;
        bool finalOpened = false;
        bool nextOpened = false;
        bool challengesOpened = false;
    };

    // The races must outlive the progress.
    explicit ArcadeProgress(const assets::ArcadeRaces& races);

    // Takes the save's flags; false, nothing changed, when its series count differs.
    bool load(const assets::ArcadeSave& save);
    // Writes the race flags and the two series flags; cars and routes are left alone.
    void store(assets::ArcadeSave& save) const;

    std::int32_t kind(std::int32_t series) const;
    bool shown(std::int32_t series) const;
    bool locked(std::int32_t series, std::int32_t race) const;
    const assets::ArcadeRace* race(std::int32_t series, std::int32_t race) const;
    bool completed(std::int32_t series, std::int32_t race) const;
    std::int32_t completedCount(std::int32_t series) const;
    std::int32_t firstToPlay(std::int32_t series) const;
    bool allNormalDone() const;
    News won(std::int32_t series, std::int32_t race);
    void openExtreme();
    void unlockAll();

    static bool passed(const assets::ArcadeRace& race, const Result& result);

    std::vector<Series> series;
    bool challengeOpen = false;
    bool extremeOpen = false;
    std::int32_t lastSeries = 0;  // preselected on the series screen; never stored

private:
    const Race* slot(std::int32_t series, std::int32_t race) const;
    void unlockFirstFour(Series& series);
};

// The cars and routes the custom race offers, by lower-case name.
class ArcadeUnlocks {
public:
    // Opened by progress alone.
    ArcadeUnlocks(const ArcadeProgress& progress, const assets::ArcadeRaces& races);
    // Also every car and route the save already marks open; the car table and route list are
    // the numbered lists of "car-table.toml" and "record-routes.toml".
    ArcadeUnlocks(const ArcadeProgress& progress, const assets::ArcadeRaces& races, const assets::ArcadeSave& save,
                  const std::vector<std::string>& carTable, const std::vector<std::string>& routeList);

    // Opens the save's flags of every open car and route (53 car flags, 109 route flags);
    // never locks one again.
    void store(assets::ArcadeSave& save, const std::vector<std::string>& carTable,
               const std::vector<std::string>& routeList) const;

    bool carUnlocked(const std::string& name) const;
    bool routeUnlocked(const std::string& name) const;

    std::set<std::string> cars;
    std::set<std::string> routes;
};

}  // namespace game
