// The three screens of the extras menu: the lap records of the game's routes, district by
// district; the credits, four pages of the game's own text; and the cheat entry, where the
// player dials four characters that "cheats.toml" may map to an effect the front end applies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/button_focus.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

class ExtrasScreens {
public:
    // What stepCheats returns; stepHiScores and stepCredits return the first two.
    enum Result : int { kStay = 0, kBack = 1, kMatched = 2, kNoMatch = 3 };

    ExtrasScreens(const std::vector<std::string>& lines, std::function<std::string()> lapRecordsPath);

    // Game text line n; empty past the end.
    std::string line(std::size_t n) const;

    // The district menu "M_TRACK" and the four columns of the shown district's records.
    void openHiScores(play::FrontEndWindow& window);
    // Shows the district selected in "M_TRACK" unless it is shown already.
    void showDistrict(play::FrontEndWindow& window);
    int stepHiScores(play::FrontEndWindow& window, frontend::UiCode code);

    void openCredits(play::FrontEndWindow& window);
    void showCredits(play::FrontEndWindow& window) const;
    int stepCredits(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    void openCheats(play::FrontEndWindow& window);
    void showLetters(play::FrontEndWindow& window) const;
    int stepCheats(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    // The matched cheat's text in that language, else in English, else empty.
    std::string cheatText(const std::string& language) const;

    const std::vector<std::string>& lines;
    std::function<std::string()> lapRecordsPath;
    std::int32_t shownDistrict = -1;
    std::int32_t creditsPage = 0;
    std::unique_ptr<frontend::ButtonFocus> focus;
    std::string letters = "AAAA";
    std::string effect;
    std::int32_t message = 0;
    std::map<std::string, std::string> texts;

private:
    // The slot 0 to 3 of the focused letter; -1 when no letter has the focus.
    int focusedSlot() const;
    int checkCode(frontend::UiSounds& sounds);
};

}  // namespace tarnvale
