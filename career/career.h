// The career's owner: the savable state with what the running career needs beside it (the
// shared tables, the generator, the rival car pool, the garage rows, the message and respect
// queues, the meeting's money and the screens' advice, dealer and phone state).
#pragma once

#include "career/car_record.h"
#include "career/career_data.h"
#include "career/career_state.h"
#include "core/crt_random.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game::career {

// One car summary row of the pool and the garage.
struct CrewCar {
    std::int32_t model = 0;
    std::int32_t carClass = 0;
    std::int32_t protoParts = 0;
    float power = 0.0f;
    std::int32_t value = 0;
};

// A message for the phone: 0 the dealer has new cars, 1 a crew mate offers to join, 2 a crew's
// leader would race the player.
struct CareerMessage {
    std::int32_t kind = 0;
    std::int32_t text = 0;  // a line of the game's text
    std::int32_t value = 0;
};

struct RespectNote {
    std::int32_t kind = 0;   // 0 respect gained, 1 lost, 2 right gained, 3 right lost
    std::int32_t which = 0;  // the category (kinds 0, 1) or the right (2, 3)
    std::int32_t crew = 0;
    float amount = 0.0f;
    std::int32_t respect = 0;  // before the change
};

// The player's crew as the profile names it: its name and logo choice.
struct PlayerCrew {
    std::string name;
    std::int32_t logo = -1;
};

struct Award {
    std::int32_t kind = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
};

// The days of month m of the year (m counts on past 11; no leap years).
std::int32_t daysInMonth(std::int32_t month);
// The date that many days later; months count on past 11.
Date addDays(Date date, std::int32_t days);

// The verdict of Career::entry: the low 32 bits are 1 when the player may at least go to the
// meeting, the high 32 bits the reason (5 finished, 2 show-off without a car, 3 no right to go,
// 7 too few members, 4 too little money, 0 may only watch, 1 too few cars, 6 may enter).
using EntryVerdict = std::uint64_t;
inline constexpr EntryVerdict entryVerdict(std::int32_t reason, bool mayGo) {
    return (static_cast<EntryVerdict>(static_cast<std::uint32_t>(reason)) << 32) | (mayGo ? 1u : 0u);
}
inline constexpr bool mayGo(EntryVerdict verdict) {
    return (verdict & 0xFFFFFFFFu) != 0;
}
inline constexpr std::int32_t entryReason(EntryVerdict verdict) {
    return static_cast<std::int32_t>(verdict >> 32);
}

class Career {
public:
    // The meetings made on request.
    enum class Special : std::int32_t { leaderRace = 0, pinkSlip = 1, challenge = 2 };

    // The generator must outlive the career.
    Career(std::shared_ptr<const CareerData> data, core::CrtRandom& random);

    // The rival pool: 52 models in each of five tiers; only tiers 1 to 4 draw.
    void buildPool();
    void resetCrews();
    void resetMates();
    void resetPlayer();
    // A crew mate joins in the next crew slot; false with four members or a mate outside 0..3.
    bool addMate(std::int32_t mate, const std::string& name);

    // Money never below 0; payments count in meetingSpent, earnings in meetingEarned.
    void addMoney(std::int32_t amount);
    // At once, never below 0; no note, no right looked at.
    void changeRespect(std::int32_t crew, std::int32_t change);
    // A rival crew's pending respect into pendingRespect, with notes, its floor and rights.
    void applyRespect(std::int32_t crew);
    // Crews 1 to 8 take their pending respect; the notes and awards go; one history sample.
    void commitRespect();
    void applyRights(std::int32_t crew);
    void sampleHistory();
    // 0..1: the crews' respect and the challenges won.
    float progress() const;
    void dailyMateCheck();

    // The garage rows, rebuilt after every change of the garage.
    void garageChanged();
    // The dealer's stock anew: the models whose tier the finished races reach, 1 to 3 each.
    void restock();
    StockCar makeStockCar(std::int32_t model);
    void viewStock(std::int32_t index);
    // 0 bought, 1 a bad index or too little money, 2 the garage is full.
    std::int32_t buyCar(std::int32_t index);
    void sellCar(std::int32_t index);
    // 0 repaired, 1 a bad index or too little money.
    std::int32_t repairCar(std::int32_t index);
    void openGarage();
    // A caption of the game's text for the hub to show, or 0.
    std::int32_t hubOpened();
    std::string crewLogo(std::int32_t crew) const;

    // The calendar. Days pass only through advanceDay and travelTo.
    void advanceDay();
    // Days pass up to the slot's date (at most 10000); the day of the month reached.
    std::int32_t travelTo(std::int32_t slot);
    // New meetings until more than 19 are open; logs at level 2 when 100000 tries do not do it.
    void topUp();
    // Meetings the player could enter while the calendar screen opens; true when it unlocked
    // every part level.
    bool openCalendar();
    std::int32_t openEventCount() const;
    // The first listed slot of that day, -1 none.
    std::int32_t eventOn(Date date) const;
    Date nextFreeDay() const;
    bool tryAddEvent(Date date, bool fromCalendar);
    bool addToList(const Event& event);
    // The slot used, or -1 (a listed day, a crew outside 1 to 8, every slot listed).
    std::int32_t addSpecialEvent(Special special, std::int32_t crew, Date date, std::int32_t challengeIndex);
    void fillRace(Event& event);
    void setConditions(Event& event);
    std::int32_t pickClass(std::int32_t crew);
    EntryVerdict entry(const Event& event) const;
    bool comesTo(std::int32_t crew, const Event& event);
    // Rows of the pool (or the garage rows) of the event's class that match; 100 when no
    // country, make or model is asked.
    std::int32_t countCars(bool fromPool, const Event& event, std::int32_t country, std::int32_t make,
                           std::int32_t model) const;
    std::int32_t countProto(bool fromPool, std::int32_t carClass) const;
    std::int32_t countOfClass(bool fromPool, std::int32_t carClass) const;

    // A new career for the player's name, or a saved one taken over.
    void startNew(const std::string& name);
    void load(CareerState saved);
    void fillStartingGarage();
    void setUpIntro();

    // The crew's tables and saved state; an empty crew for a number outside 0 to 8 (a damaged
    // save's host crew), so such a crew has no rights, routes or attendance.
    const CrewData& crewData(std::int32_t crew) const;
    const CrewState& crewState(std::int32_t crew) const;

    std::uint8_t introRepairBilled = 0;
    std::uint8_t pinkSlipLost = 0;
    std::vector<std::int32_t> testDriveCars;
    std::int32_t adviceKind = 13;
    std::int32_t lastAdviceKind = 13;
    std::int32_t adviceEvent = -1;
    std::uint8_t adviceShown = 0;
    std::uint8_t phoneYes = 0;
    std::uint8_t hostYes = 0;
    std::uint8_t raceYes = 0;
    std::uint8_t dealerYes = 0;
    std::uint8_t challengeDue = 0;
    std::int32_t challengeCrew = 0;
    std::int32_t challengeNumber = 0;
    std::int32_t challengePower = 0;
    std::int32_t mateCrew = 0;
    std::int32_t viewedStock = -1;
    RaceDamage viewedDamage = {};
    std::int32_t moneyAtSave = -1;
    std::shared_ptr<const CareerData> data;
    core::CrtRandom& random;
    CareerState state = {};
    std::string playerName;
    std::int32_t playerLogo = -1;
    std::string crewName;  // the profile's crew name, may be empty
    // The phone has told of the right to host races; once per career. The program's own state,
    // kept with the profile: the game's career section has no word for it.
    std::int32_t hostRightsTold = 0;
    std::vector<CrewCar> pool;
    std::vector<CrewCar> garageRows;
    std::vector<CarRecord> poolRecords;
    std::vector<CareerMessage> messages;
    float phoneWait = 0.0f;
    std::array<std::int32_t, kCrewCount> pendingRespect = {};
    std::vector<Award> awards;
    std::vector<RespectNote> notes;
    std::int32_t meetingSpent = 0;
    std::int32_t meetingEarned = 0;
    std::int32_t meetingStakeLost = 0;
    std::int32_t meetingStakeWon = 0;
    std::int32_t meetingPlaced = 0;
    std::int32_t meetingWins = 0;
    std::array<std::array<float, 6>, 4> mateChanges = {};

private:
    void resetAdvice();
    std::int32_t listEvent(const Event& event);
};

}  // namespace game::career
