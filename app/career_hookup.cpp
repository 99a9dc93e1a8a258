#include "app/career_hookup.h"

#include <memory>

#include "career_screens/front_end_career_screens.h"

namespace play {

// The run of the career mode is made on the front end's device and game folder, reads its text
// table in place, so a language change reaches it, and keeps the names found at start-up and the
// profile's hooks, which follow the current profile; every profile's career mode takes it on.
void installCareer(tarnvale::FrontEnd& frontEnd, tarnvale::CareerProfileHooks profile) {
    auto run = std::make_unique<tarnvale::CareerRun>(frontEnd.device(), frontEnd.settings().gameFolder,
                                                      frontEnd.lines(), frontEnd.settings().names);
    run->profile = std::move(profile);
    frontEnd.setCareer(
        std::make_unique<tarnvale::FrontEndCareerScreens>(std::move(run), frontEnd.settings().widescreen));
}

tarnvale::FrontEndCareerScreens* careerScreens(const tarnvale::FrontEnd& frontEnd) {
    return dynamic_cast<tarnvale::FrontEndCareerScreens*>(frontEnd.career());
}

}  // namespace play
