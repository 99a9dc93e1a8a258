// Hosting a race meeting in a crew's territory: the meeting's kind, entry rules, route, laps,
// cars per crew and prize tier, the checks of the host pages, which crews would come, and
// booking the meeting into the calendar.
#pragma once

#include "career/career.h"

#include <array>
#include <cstdint>
#include <string>

namespace game::career {

class Hosting {
public:
    // The settings `change` moves.
    enum class Setting : std::int32_t {
        meetKind = 0,
        district = 1,
        restriction = 2,
        countryOrMake = 3,
        carClass = 4,
        raceKind = 5,
        routeIndex = 6,
        lapsChoice = 7,
        carsPerCrew = 8,
        prizeTier = 9,
    };

    Hosting(Career& career, Date date);

    std::int32_t startRace();
    std::int32_t trackCost() const;
    // Three zeros for a tier beyond the configured tiers.
    std::array<std::int32_t, 3> prizes() const;
    std::int32_t routeCount() const;
    float routeKm() const;
    // Whether the district crew lists a route of the race kind at the chosen index.
    bool hasRoute() const;
    // That route: its number and length; route 0 of no length when there is none.
    RouteRef route() const;
    // The crew file's line of that route (the route's name as the file writes it), or empty.
    std::string routeLine() const;
    std::int32_t laps() const;
    void change(Setting setting, std::int32_t step);
    // 0 fine, 1 no hosting right in the district, 2 too little money, 5 no pool car fits.
    std::int32_t meetError() const;
    std::int32_t raceError() const;
    std::int32_t finalError() const;
    std::int32_t attendance(std::array<bool, kCrewCount>* answers = nullptr) const;
    Event meetRecord() const;
    bool comes(std::int32_t crew, const Event& event) const;
    // The event slot booked, or -1 with every slot listed (then nothing is paid or changed).
    std::int32_t create();

    std::int32_t meetKind = 3;
    std::int32_t district = 0;
    std::int32_t restriction = 0;
    std::int32_t country = 1;
    std::int32_t make = 1;
    std::int32_t carClass = 7;
    std::int32_t raceKind = 3;
    std::int32_t routeIndex = 0;
    std::int32_t lapsChoice = 0;
    std::int32_t carsPerCrew = 1;
    std::int32_t prizeTier = 0;
    Career& career;
    Date date;

private:
    const std::vector<RouteRef>& routes() const;
};

}  // namespace game::career
