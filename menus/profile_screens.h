// The screens on which a new profile is made: an on-screen keyboard for the player's name and
// then the crew name, the check that refuses offensive names by the game's own word lists, and
// the choosers of the crew logo and the mobile phone. What the player chose stays here until
// the front end creates the profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/button_focus.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

class ProfileScreens {
public:
    enum Entry : std::int32_t { kPlayerName = 0, kCrewName = 1 };
    // What stepKeyboard returns; the choosers return the first three.
    enum Result : int { kStay = 0, kBack = 1, kAccepted = 2, kBadName = 3 };

    static constexpr std::size_t kMaxLength = 15;

    ProfileScreens(const std::vector<std::string>& lines, std::string gameFolder);

    // Game text line n; empty past the end.
    std::string line(std::size_t n) const;
    // Clears the choices and asks for the player's name.
    void start();
    // Asks for a name with its starting text: the crew name's line, or the player's name typed
    // before when `keepName` is set and there is one.
    void ask(Entry asked, bool keepName);
    void openKeyboard(play::FrontEndWindow& window);
    void show(play::FrontEndWindow& window) const;
    bool allowed(char32_t c) const;
    void add(char32_t c, frontend::UiSounds& sounds);
    std::size_t erase();
    // A character typed on the real keyboard (8 is backspace), and the real shift key.
    void type(play::FrontEndWindow& window, char32_t c, frontend::UiSounds& sounds);
    void setShiftHeld(play::FrontEndWindow& window, bool held, frontend::UiSounds& sounds);
    int stepKeyboard(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    // Whether the game's word lists refuse the name; read from "scripts.dat" on the first call.
    bool badName(const std::string& candidate);
    void openLogo(play::FrontEndWindow& window);
    int stepLogo(play::FrontEndWindow& window, frontend::UiCode code);
    void openPhone(play::FrontEndWindow& window);
    int stepPhone(play::FrontEndWindow& window, frontend::UiCode code);

    const std::vector<std::string>& lines;
    std::string gameFolder;
    Entry entry = kPlayerName;
    std::string text;
    bool replaceText = true;
    bool capsLock = false;
    bool shiftOnce = false;
    bool shiftHeld = false;
    std::unique_ptr<frontend::ButtonFocus> focus;
    std::string name;
    std::string crewName;
    std::int32_t logo = 0;
    std::int32_t phone = 0;
    bool wordsLoaded = false;
    std::vector<std::string> badWords;
    std::vector<std::string> goodWords;

private:
    // A letter in the case a key press gives now (with `shifted` for the shift state).
    char32_t keyCase(char32_t letter, bool shifted) const;
    void loadWords();
};

}  // namespace tarnvale
