// The scene after a race with a side bet: a won cash bet paid at once, the rival leader's clips,
// the outcome's text line, the introduction's repair bill, and on closing the pink-slip car
// moved and the bet cleared.
#pragma once

#include "career/meeting.h"

#include <cstdint>
#include <string>

namespace game::career {

// The introduction's repair bill for a repair cost: truncated, 0 below 10, at most 5000.
std::int32_t introRepairBillFor(float cost);

class BetAftermath {
public:
    BetAftermath(Career& career, Meeting& meeting);

    bool won() const;
    std::string folder() const;
    // 425 cash won, 426 cash lost, 427 pink slip won, 428 pink slip lost.
    std::int32_t outcomeLine() const;
    std::string advance();
    // The introduction race's repair bill, paid once per career; 0 otherwise.
    std::int32_t introRepairBill();
    void close();

    Career& career;
    Meeting& meeting;
    bool greeted = false;
    bool outroDone = false;
    std::int32_t pot = 0;
    std::int32_t cashBefore = 0;
};

}  // namespace game::career
