// Where the shell gives the front end its career: the career's screens, which take the current
// profile's hooks.
#pragma once

#include "career_screens/career_screens.h"
#include "menus/front_end.h"

namespace play {

void installCareer(tarnvale::FrontEnd& frontEnd, tarnvale::CareerScreens::Profile profile);

}  // namespace play
