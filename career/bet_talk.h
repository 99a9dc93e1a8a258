// The talk in which a side bet or pink slip is struck with a rival crew's leader: the talk clips
// to play, the menus and confirmations, the rival's replies, respect pop-ups, the new phone
// contact, the money and the car put at stake, and the save it asks for.
#pragma once

#include "career/meeting.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game::career {

// The clip folder of a crew's leader: its folder name, as the game's movies have it, and a backslash.
std::string leaderFolder(const CareerData& data, std::int32_t crew);
// The impatient clips run one cycle for the whole program; tests start it afresh.
void resetImpatienceCycle();
// An idle clip of a leader waiting: one draw of 0 to 99.
std::string waitingClip(Career& career);

class BetTalk {
public:
    struct Item {
        std::int32_t type = 0;   // 0 accept, 1 decline the challenge, 2 half, 3 double, 4 see the car,
                                 // 5 decline, 6 an offer, 7 accept the pink slip
        std::int32_t line = 0;   // the label's text line; 0 for an offer
        std::int32_t value = 0;  // money
        std::int32_t index = -1;  // the offer's position, else -1
    };

    struct Popup {
        std::int32_t crew = 0;
        std::int32_t amount = 0;
        std::int32_t line = 0;
    };

    BetTalk(Career& career, Meeting& meeting);

    SideBet& bet();
    std::string folder() const;
    std::string pick3(const std::string& name);
    std::int32_t shownStake() const;
    // The next clip (without the folder), empty when there is none to play.
    std::string advance();
    // The confirmation to ask for: 1 agree, 2 decline, 3 accept the pink slip, 4 leave; 0 none.
    std::int32_t choose(const Item& item);
    // The player pressed back: the confirmation to ask for (4 leave during the introduction, else
    // 2 decline), 0 once the talk is over or its bet struck.
    std::int32_t back();
    void answer(bool yes);
    bool takeCarStats();
    bool takeNewContact(std::string& name);
    bool takeSave();
    void saved();

    Career& career;
    Meeting& meeting;
    std::int32_t state = 0;
    bool carsShown = false;
    bool menuReady = false;
    std::vector<Item> items;
    Item chosen;
    std::int32_t confirm = 0;
    bool halved = false;
    bool doubled = false;
    bool doubleRefused = false;
    bool halfRefused = false;
    bool bonnetSeen = false;
    bool firstRefusal = true;
    std::int32_t idleCount = 0;
    std::vector<Popup> popups;
    bool carStatsWanted = false;
    bool saveWanted = false;
    bool saveTaken = false;
    bool newContact = false;
    std::string newContactName;
    CarRecord stakeCar;
    bool carTaken = false;
    std::int32_t outcome = 0;  // 1 agreed, 2 cash declined, 3 pink slip declined, 4 left

private:
    void respect(std::int32_t amount, std::int32_t line);
    void agree(std::int32_t stake);
    void buildRivalMenu();
    void buildPlayerMenu();
    std::string idleClip();
    std::int32_t bonnetPrice() const;
};

}  // namespace game::career
