// The flyer of a career race event: the organising crew's poster, race type, class and power
// band, drivers per crew, laps and length, entry fee, the event's special marks and, when the
// player cannot or should not enter, the reason. The calendar and the meeting page show it.
#pragma once

#include <string>
#include <vector>

namespace play {
class FrontEndWindow;
}

namespace game::career {
class Career;
struct Event;
}  // namespace game::career

namespace tarnvale {

void fillCareerFlyer(play::FrontEndWindow& window, game::career::Career& career, const std::vector<std::string>& lines,
                     const game::career::Event& event);

}  // namespace tarnvale
