// The crew leader's advice: one of thirteen kinds of hint, drawn among those that apply and
// weighted by a priority per kind, with the hooks by which meetings, the phone and the host
// set-up settle it, and the game's text lines each kind shows.
#pragma once

#include "career/career.h"

#include <cstdint>

namespace game::career {

// 0..6 an event of crew kind + 1, 7 a phone call to a crew, 8 a crew-1 event while money is
// short, 9 a crew challenge, 10 prototype parts, 11 buying a car, 12 hosting, 13 none.
using AdviceKind = std::int32_t;
inline constexpr AdviceKind kNoAdvice = 13;

namespace advice {

AdviceKind choose(Career& career);
bool opensByItself(Career& career);
// The kind's priority (0 = does not apply) and the event slot it points to (-1 none).
std::int32_t priority(Career& career, AdviceKind kind, std::int32_t& slot);
void answer(Career& career, bool yes);
AdviceKind meetingOpened(Career& career, std::int32_t slot);
void phoneClosed(Career& career);
void challengeOffered(Career& career);
void hostSetupOpened(Career& career);
std::int32_t titleLine(AdviceKind kind);
std::int32_t bodyLine(AdviceKind kind);
std::int32_t tipLine(AdviceKind kind);
std::int32_t shownCrew(const Career& career, AdviceKind kind);

}  // namespace advice

}  // namespace game::career
