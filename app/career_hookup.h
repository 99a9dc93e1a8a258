// Where the shell gives the front end its career: the career's screens take the current
// profile's hooks. Until the career's front-end screens exist in this build the front end runs
// without a career, and its career windows show their layouts.
#pragma once

#include "career_screens/career_screens.h"
#include "menus/front_end.h"

namespace play {

void installCareer(tarnvale::FrontEnd& frontEnd, tarnvale::CareerScreens::Profile profile);

}  // namespace play
