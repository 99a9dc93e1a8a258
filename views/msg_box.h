// The modal message box of the menus and the race's pause menu: the game's "msgbox" window with
// one wrapped text and either a prompt to continue or a yes/no menu that starts on "no".
#pragma once

#include <cstdint>
#include <string>

#include "ui/menu_input.h"
#include "ui/navigator.h"
#include "views/front_end_window.h"

namespace play {

class MsgBox {
public:
    enum class Choices : std::int32_t { Continue = 0, YesNo = 1 };
    enum class Answer : std::int32_t { Waiting = 0, Yes = 1, No = 2, Continue = 3 };

    // Builds and opens the box; throws when the game has no "msgbox" window.
    MsgBox(gfx::Device& device, const ScreenSettings& settings, const std::string& text, Choices choices,
           const frontend::Navigator& navigator);

    // Only Select answers: Continue for a continue box, else Yes when the selected item's action
    // is "yes" and No otherwise.
    Answer step(frontend::UiCode code, float dt, frontend::UiSounds& sounds);

    Choices choices;
    FrontEndWindow window;
};

}  // namespace play
