// Where the shell gives the front end its career: the career's screens over the run's state,
// which takes the names found at start-up and the current profile's hooks.
#pragma once

#include "career_screens/career_screens.h"
#include "menus/front_end.h"

namespace tarnvale {
class FrontEndCareerScreens;
}

namespace play {

void installCareer(tarnvale::FrontEnd& frontEnd, tarnvale::CareerProfileHooks profile);

// The career screens installCareer gave the front end; null when it has none.
tarnvale::FrontEndCareerScreens* careerScreens(const tarnvale::FrontEnd& frontEnd);

}  // namespace play
