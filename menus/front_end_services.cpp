// The profile list and the making of a profile, the tutorial window, the cheat effects and the
// fade between the menu music and the game's music player in menus.
#include "menus/front_end.h"

namespace tarnvale {

void FrontEnd::openProfiles(play::FrontEndWindow&) {}

void FrontEnd::stepProfiles(play::FrontEndWindow&, frontend::UiCode) {}

void FrontEnd::stepCreate(const std::string&, const std::string&, frontend::UiCode) {}

void FrontEnd::saveNewProfile() {}

void FrontEnd::openTutorial(play::FrontEndWindow&) {}

void FrontEnd::stepTutorial(play::FrontEndWindow&, frontend::UiCode) {}

void FrontEnd::applyCheat(const std::string&) {}

void FrontEnd::switchToSoundtrack() {}

void FrontEnd::restoreMenuMusic() {
    soundtrackTarget_ = 0;
    audio_.setMusicShare(1);
}

void FrontEnd::stepSoundtrack(float) {}

}  // namespace tarnvale
