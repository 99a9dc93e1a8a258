// The options pages as the race's pause menu uses them. The front end's options screens lie
// above the race session and implement this, so that a race can show them without depending on
// the front end.
#pragma once

#include <string>

#include "ui/menu_input.h"
#include "views/front_end_window.h"

namespace play {

class OptionsPages {
public:
    virtual ~OptionsPages() = default;
    // Prepares an options menu window; `inRace` for the pause menu's variant.
    virtual void openMenu(FrontEndWindow& window, bool inRace) = 0;
    // Fills a page's window when it opens; `page` names the page ("OptionsAudio" and the like).
    virtual void openPage(const std::string& page, FrontEndWindow& window) = 0;
    // One menu step of the open page: 0 stay, 1 accepted, 3 the soundtrack page (refused in a
    // race), other values: left.
    virtual int stepPage(const std::string& page, FrontEndWindow& window, frontend::UiCode code,
                         const frontend::UiKeys& keys, float dt, frontend::UiSounds& sounds) = 0;
};

}  // namespace play
