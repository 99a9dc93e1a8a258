#include "app/career_hookup.h"

namespace play {

// The career's implementation of the front end's career interface is made here once it exists;
// the profile hooks are its to keep.
void installCareer(tarnvale::FrontEnd& frontEnd, tarnvale::CareerScreens::Profile profile) {
    (void)profile;
    frontEnd.setCareer(nullptr);
}

}  // namespace play
