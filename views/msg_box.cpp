#include "views/msg_box.h"

#include "core/text.h"

namespace play {

MsgBox::MsgBox(gfx::Device& device, const ScreenSettings& settings, const std::string& text, Choices boxChoices,
               const frontend::Navigator& navigator)
    : choices(boxChoices), window(device, settings, "msgbox", "") {
    scene::UiScreen& screen = *window.screen;
    screen.setVisible("MSG_CANCEL", false);
    const bool yesNo = choices == Choices::YesNo;
    const char* const hiddenForYesNo[] = {"MSG_CONTINUE", "MSG_CONTINUE_ICON", "PROGRESS_BAR"};
    const char* const hiddenForContinue[] = {"MSG_MENU", "MSG_MENU_BACK", "PROGRESS_BAR", "SEL_BUT",
                                             "SEL_TEXT", "MSG_BOTTOMPANEL", "MSG_ANILINE3"};
    if (yesNo)
        for (const char* id : hiddenForYesNo)
            screen.setVisible(id, false);
    else
        for (const char* id : hiddenForContinue)
            screen.setVisible(id, false);
    screen.setVisible("ANIM", false);
    screen.setText("MSG_DATA", text);
    screen.state("MSG_DATA").wrap = true;
    screen.setText("TITLE", "");
    window.menus->follow("MSG_MENU_BACK", "MSG_MENU");
    window.opened(navigator);
    if (frontend::Menu* menu = window.menus->find("MSG_MENU")) {
        const int no = menu->find("no");
        menu->select(no);
        if (frontend::Menu* back = window.menus->find("MSG_MENU_BACK"))
            back->select(no);
    }
}

MsgBox::Answer MsgBox::step(frontend::UiCode code, float dt, frontend::UiSounds& sounds) {
    if (window.step(code, dt).first)
        sounds.play("SELECT");
    if (code != frontend::UiCode::Select)
        return Answer::Waiting;
    sounds.play("CLICK");
    if (choices == Choices::Continue)
        return Answer::Continue;
    const frontend::Menu* menu = window.menus->find("MSG_MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    return item && core::toLower(item->action) == "yes" ? Answer::Yes : Answer::No;
}

}  // namespace play
