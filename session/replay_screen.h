// The control panel over a replay: the game's "hud_replay" window with its menu of replay
// commands, the state line, the tooltip of the selected command, the progress meter and the
// button hints. It reads the menu keys itself and tells the race how much race time to advance.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx_device.h"
#include "platform/input_actions.h"
#include "ui/transition.h"
#include "ui/ui_screen.h"
#include "views/screen_settings.h"

namespace play {

class ReplayScreen {
public:
    // What `update` asks of the race.
    enum Result : int { kNothing = 0, kRewind = 1, kNextCarCommand = 2, kNextCarKey = 3, kEject = 4 };

    // The elements that hiding and showing the panel switch.
    static constexpr std::array<const char*, 12> kPanel = {
        "RP_INFO",     "RP_METER",    "RP_MENU",     "RP_TOOLTIP",   "RP_BOTTOMPANEL2", "RP_ANILINE3",
        "RP_NEXT_BUT", "RP_SEL_BUT",  "RP_BACK_BUT", "RP_NEXT_TEXT", "RP_SEL_TEXT",     "RP_BACK_TEXT"};

    // Loads "hud_replay"; throws std::runtime_error when the game has no such window.
    ReplayScreen(gfx::Device& device, const ScreenSettings& settings, std::vector<std::string> texts, int carCount);

    // Restarts the window's entry transitions.
    void opened();
    // Takes the keys down now as held, so that they act only after a release.
    void holdKeys(const input::Actions& menu);
    void play();
    // The race time to advance this frame.
    float raceSeconds(float dt) const;
    void showPanel(bool visible);
    // One frame of the "UI" action set; a Result.
    int update(const input::Actions& menu);
    // progress: how far the replay has played, 0 to 1.
    void draw(gfx::Device& device, float width, float height, float clock, float dt, float progress);

    std::unique_ptr<scene::UiScreen> screen;
    std::unique_ptr<frontend::WindowTransitions> transitions;
    std::vector<std::string> texts;
    int carCount = 0;
    float speed = 1.0f;
    bool stopped = false;
    bool fastForward = false;
    bool hidden = false;
    // LEFT, RIGHT, SELECT, SELECT2, BACK as they were on the previous update.
    std::array<bool, 5> held = {true, true, true, true, true};

private:
    std::string line(std::size_t index) const;
    int selectedIndex() const;
};

}  // namespace play
