#include "app/career_hookup.h"

#include <memory>

#include "career_screens/front_end_career_screens.h"

namespace play {

// The career's screens are made on the front end's device and game folder and read its text
// table in place, so a language change reaches them; they keep the profile's hooks.
void installCareer(tarnvale::FrontEnd& frontEnd, tarnvale::CareerScreens::Profile profile) {
    auto career = std::make_unique<tarnvale::FrontEndCareerScreens>(frontEnd.device(), frontEnd.settings().gameFolder,
                                                                     frontEnd.lines(), frontEnd.settings().widescreen);
    career->hub.profile = std::move(profile);
    career->hub.names = frontEnd.settings().names;
    frontEnd.setCareer(std::move(career));
}

tarnvale::FrontEndCareerScreens* careerScreens(const tarnvale::FrontEnd& frontEnd) {
    return dynamic_cast<tarnvale::FrontEndCareerScreens*>(frontEnd.career());
}

}  // namespace play
