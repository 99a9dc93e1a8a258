// The meeting day of one calendar event: entering or watching, the drivers and their cars,
// repairs, the start grid from the rival crews' pool, the odds of a watched meeting, the side
// bet's record, the race settings and leaving the event.
#pragma once

#include "career/career.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game::career {

// A cash bet or pink slip agreed with one rival crew (struck in the bet talk).
struct SideBet {
    // How the talk came about: the rival challenged the player, a pink slip, the player asked.
    enum class By : std::int32_t { rivalChallenge = 0, pinkSlip = 1, playerAsks = 2 };

    struct Offer {
        std::int32_t stake = 0;
        float acceptance = 0.0f;  // 0..1: the chance that the rival accepts this stake
    };

    bool placed = false;
    std::int32_t rivalCrew = 0;
    float stake = 0.0f;
    By by = By::rivalChallenge;
    bool pinkSlip = false;
    float baseStake = 0.0f;
    std::vector<Offer> offers;
    // 0..8: a talk with that crew began at this meeting; 9: a rival challenged the player.
    std::array<bool, 10> asked = {};
    bool won = false;

    // The crew's usual stake (2000 during the introduction) and the seven offers around it.
    void buildOffers(const Career& career, std::int32_t crew);
    // A talk with the crew begins: the rival, how it came about, the offers; the stake is 0.
    void begin(const Career& career, std::int32_t crew, By how);
};

class Meeting {
public:
    struct GridEntry {
        std::int32_t crew = 0;
        std::int32_t slot = 0;   // crew 0: the driver's crew slot; a rival: its member 0..3
        std::int32_t car = 0;    // crew 0: a garage index; a rival: a pool index
        std::int32_t model = 0;
        std::string name;
    };

    struct RaceSettings {
        std::int32_t route = 0;
        std::int32_t laps = 0;
        std::int32_t kind = 0;
        std::int32_t timeOfDay = 0;
        std::int32_t weather = 0;
        std::int32_t challengeKind = -1;
        std::int32_t challengeTarget = 0;
    };

    // What the player has put into the meeting for its race.
    struct Paid {
        std::int32_t fee = 0;         // the entry fee
        std::int32_t stake = 0;       // the side bet's cash stake
        std::int32_t slipStakes = 0;  // the watching player's stakes on the crews, together
        bool pinkSlip = false;        // a pink slip is struck on the player's car
    };

    // A meeting of the event in the slot; clears the career's meeting figures.
    Meeting(Career& career, std::int32_t slot);

    void findEligible();
    bool canEnter() const;
    bool canWatch() const;
    // True when the player must choose drivers next.
    bool enter();
    void watch();
    void setDrivers(const std::vector<std::int32_t>& slots);
    bool needsRepair(std::int32_t index) const;
    float repairCostOf(std::int32_t index) const;
    bool repair(std::int32_t index);
    // False (nothing changed) unless the list holds exactly the event's cars per crew.
    bool chooseCars(const std::vector<std::int32_t>& garageIndices);
    std::int32_t pickRivalCar(std::int32_t crew);
    std::int32_t pickMember(std::int32_t crew, std::int32_t count);
    void buildGrid();
    void computeOdds();
    RaceSettings startRace();
    void playerCarMoved(std::int32_t garageIndex);
    void leave();
    // What the player has put into the meeting so far.
    Paid paid() const;
    // The meeting's race never ran: the fee, the cash stake and the slip stakes go back to the
    // player, and the side bet is dropped as never made. A pink slip's car is already back in
    // the garage (the talk returns it once its save is written). Returns what was given back.
    Paid giveBack();

    // The event record of the slot.
    Event& meetingEvent();
    const Event& meetingEvent() const;
    // The event has a host crew (1 to 8).
    bool hosted() const;

    Career& career;
    std::int32_t event = 0;  // the event slot
    bool playerDrives = false;
    bool entered = false;
    bool watching = false;
    std::int32_t feePaid = 0;  // what enter() took, which may be less than the fee
    std::vector<std::int32_t> drivers;
    std::vector<std::int32_t> cars;
    std::vector<std::int32_t> eligible;
    std::vector<GridEntry> grid;
    std::array<std::pair<std::int32_t, std::int32_t>, kCrewCount> odds = {};  // against, on; {0, 1} none
    std::array<std::int32_t, kCrewCount> stakes = {};
    SideBet bet;
    float stakePercent = 0.0f;
    std::array<std::array<std::int32_t, 3>, kCrewCount> pickedCars = {};
};

}  // namespace game::career
