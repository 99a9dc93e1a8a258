// The OPTIONS menu and its six pages (game, audio, wheel, display, graphics, voice) on the game's
// own windows: each page shows one part of the player's options, edits it with the menu keys
// and returns a small result that the owner turns into a route of the screen flow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/languages.h"
#include "menus/options.h"
#include "session/options_pages.h"
#include "ui/button_focus.h"
#include "ui/menu_input.h"

namespace play {

// Also the pages a race's pause menu shows.
class OptionsScreens : public OptionsPages {
public:
    // What stepPage returns.
    enum Result : int { kStay = 0, kDone = 1, kBack = 2, kPlaylist = 3 };

    // Keeps the references; `onChange` is called after every change that takes effect at once.
    OptionsScreens(game::Options& options, const std::vector<std::string>& lines, std::function<void()> onChange);

    // Prepares the OPTIONS menu of an "optionsmenu" window once: the wheel and voice entries,
    // the display entry after "graph" (not in a race), and no controls entry in a race.
    void openMenu(FrontEndWindow& window, bool inRace) override;
    // Sets up the page of that window kind ("optionsgame", "optionsaudio", ...) as it opens.
    void openPage(const std::string& kind, FrontEndWindow& window) override;
    // One menu step of the open page; a kind that is not a page stays.
    int stepPage(const std::string& kind, FrontEndWindow& window, frontend::UiCode code, const frontend::UiKeys& keys,
                 float dt, frontend::UiSounds& sounds) override;
    void showFocus(FrontEndWindow& window) const;

    // Game text line i; empty past the end.
    std::string line(std::size_t i) const;
    std::string yesNo(bool b) const;
    // Moves a slider value at 0.5 a second while exactly one of LEFT and RIGHT is held.
    static float slide(float value, const frontend::UiKeys& keys, float dt);
    static std::string displayText(const std::string& name);
    std::size_t languageIndex() const;

    game::Options& options;
    const std::vector<std::string>& lines;
    std::function<void()> onChange;
    std::unique_ptr<frontend::ButtonFocus> focus;
    game::Options before;
    game::Options wheel;
    float steering = 0.5f;
    float detail = 0.75f;
    float lastSfx = 0;
    // Filled by the shell with the installed languages; empty: no language selector.
    std::vector<assets::Language> languages;
    std::string language;
    // The desktop's size as the platform reports it; 0 when it reports none.
    std::int32_t desktopWidth = 0;
    std::int32_t desktopHeight = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> modes;
    std::size_t modeIndex = 0;
    bool fullscreen = false;
    bool widescreen = true;
    // Set by the display page's DONE when the display changed; the owner clears it.
    bool displayChanged = false;

private:
    bool focused(const char* id) const { return focus && focus->focused(id); }
    void showGame(FrontEndWindow& window) const;
    void showAudio(FrontEndWindow& window) const;
    void showGraphics(FrontEndWindow& window) const;
    void showWheel(FrontEndWindow& window) const;
    void showDisplay(FrontEndWindow& window) const;
    void openGame(FrontEndWindow& window);
    void openDisplay(FrontEndWindow& window);
    void readModes();
    int stepGame(FrontEndWindow& window, frontend::UiCode code, const frontend::UiKeys& keys, float dt,
                 frontend::UiSounds& sounds);
    int stepAudio(FrontEndWindow& window, frontend::UiCode code, const frontend::UiKeys& keys, float dt,
                  frontend::UiSounds& sounds);
    int stepGraphics(FrontEndWindow& window, frontend::UiCode code, const frontend::UiKeys& keys, float dt,
                     frontend::UiSounds& sounds);
    int stepWheel(FrontEndWindow& window, frontend::UiCode code, const frontend::UiKeys& keys, float dt,
                  frontend::UiSounds& sounds);
    int stepDisplay(FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    int stepVoice(frontend::UiCode code, frontend::UiSounds& sounds) const;
};

}  // namespace play
