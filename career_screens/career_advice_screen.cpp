/*
 * Shows the advice the career currently holds in a popup and records the player's yes or no.
 * Opening binds the career, fills the texts and crew pictures for the advice kind, and builds the
 * button focus. Stepping needs that career and focus, so it does nothing until the popup has been
 * opened. Each step then either moves the highlight or answers.
 */
#include "career_screens/career_advice_screen.h"

#include "career/advice.h"
#include "career/career.h"
#include "career_screens/career_text.h"
#include "views/front_end_window.h"

namespace tarnvale {

CareerAdviceScreen::CareerAdviceScreen(const std::vector<std::string>& lines) : lines(lines) {}

std::string CareerAdviceScreen::line(int index) const {
    return index <= 0 ? std::string() : careerLine(lines, index);
}

void CareerAdviceScreen::highlight(play::FrontEndWindow& window) {
    for (const std::string& id : focus->order)
        window.screen->setHighlighted(id, focus->focused(id));
}

void CareerAdviceScreen::open(play::FrontEndWindow& window, game::career::Career& bound) {
    namespace advice = game::career::advice;
    career = &bound;
    const game::career::AdviceKind kind = bound.adviceKind;
    scene::UiScreen& screen = *window.screen;
    screen.state("ADVICE").wrap = true;
    screen.state("TIP").wrap = true;
    screen.setText("ADVICE", line(advice::bodyLine(kind)));
    screen.setText("TOPIC", line(advice::titleLine(kind)));
    screen.setText("TIP", line(advice::tipLine(kind)));

    const int crew = advice::shownCrew(bound, kind);
    for (const char* id : {"LOGO", "LEADER", "LEADER_BORDER"})
        screen.setVisible(id, crew >= 0);
    if (crew >= 0) {
        screen.setTexture("LOGO", bound.crewLogo(crew));
        screen.setTexture("LEADER", careerLeaderTexture(&bound, crew));
    }

    // Built anew for each opening, so the popup starts on NO whatever was chosen last time.
    focus = std::make_unique<frontend::ButtonFocus>(screen.window);
    focus->focus("NO");
    highlight(window);
}

bool CareerAdviceScreen::step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!focus || !career)
        return false;
    // A code that moves the focus is used up here, so one step cannot both move and answer.
    if (focus->step(code)) {
        sounds.play("SELECT");
        highlight(window);
        return false;
    }
    if (code != frontend::UiCode::Select)
        return false;
    sounds.play("CLICK");
    // Focus on anything but NO counts as yes.
    game::career::advice::answer(*career, !focus->focused("NO"));
    return true;
}

}  // namespace tarnvale
