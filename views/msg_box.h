// The modal message box of the menus and the race's pause menu: the game's "msgbox" window with
// one wrapped text and either a prompt to continue or a yes/no menu that starts on "no". When the
// game's files cannot give that window, the box draws its text and answers in the built-in font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/menu_input.h"
#include "ui/navigator.h"
#include "views/front_end_window.h"
#include "views/pixel_font.h"

namespace play {

class MoviePlayer;

class MsgBox {
public:
    enum class Choices : std::int32_t { Continue = 0, YesNo = 1 };
    enum class Answer : std::int32_t { Waiting = 0, Yes = 1, No = 2, Continue = 3 };

    // Builds and opens the box. Without the game's "msgbox" window, `window.missing` says why and
    // the box is drawn in the built-in font.
    MsgBox(gfx::Device& device, const ScreenSettings& settings, const std::string& text, Choices choices,
           const frontend::Navigator& navigator);

    // Only Select answers: Continue for a continue box, else Yes when the selected item's action
    // is "yes" and No otherwise.
    Answer step(frontend::UiCode code, float dt, frontend::UiSounds& sounds);
    // Draws the box over whatever lies below it.
    void draw(gfx::Device& device, MoviePlayer& player, float width, float height, float clock, float dt);
    // Whether the box is drawn in the built-in font, the game's window missing.
    bool plain() const { return !window.missing.empty(); }
    // The built-in box's answer under the cursor: true on yes.
    bool plainYes() const { return plainYes_; }

    Choices choices;
    FrontEndWindow window;

private:
    void drawPlain(gfx::Device& device);

    std::string text_;
    bool plainYes_ = false;
    std::unique_ptr<PixelFont> font_;
};

}  // namespace play
