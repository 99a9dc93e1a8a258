// The menu over a paused race: continue, restart and quit with their questions, the in-race
// options pages, the question whether to leave a replay, the restart and leave windows and the
// picture fading in after a restart. It runs its own fixed 60 Hz menu steps on the game's
// "hud_pause", "restart_race", "closedown" and options windows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx_device.h"
#include "platform/input_actions.h"
#include "session/options_pages.h"
#include "ui/menu_input.h"
#include "ui/navigator.h"
#include "ui/ui_screen.h"
#include "views/front_end_window.h"
#include "views/movie_player.h"
#include "views/msg_box.h"
#include "views/screen_settings.h"

namespace game {
struct Options;
}

namespace play {

class PauseMenu {
public:
    struct OptionsHooks {
        // The player's options; null: no options pages in the race.
        game::Options* options = nullptr;
        // Called every time an options page changes a value.
        std::function<void()> changed;
        // Called every time an options page is left.
        std::function<void()> pageClosed;
        // Makes the options pages on the options, the game text lines and a hook to call on every
        // change. The pages belong to the front end, which lies above the race; without this
        // maker a race shows no options pages either.
        std::function<std::unique_ptr<OptionsPages>(game::Options&, const std::vector<std::string>&,
                                                    std::function<void()>)>
            makePages;
    };

    // What the open question is about.
    enum class Asking : int { None = 0, Restart = 1, Quit = 2, NotYet = 3, LeaveReplay = 4 };

    // Pause states.
    enum State : int {
        kClosed = 0,
        kMenu = 1,
        kQuestion = 2,
        kRestarting = 3,
        kLeaving = 4,
        kFadingIn = 5,
        kOptionsMenu = 6,
        kOptionsPage = 7,
    };
    // What `update` asks of the race.
    enum Result : int { kNothing = 0, kResume = 1, kRestart = 2, kLeave = 3 };

    // Loads the pause, restart and leave windows. A window the game's files cannot give is logged
    // once and left empty: the pause menu goes on with what it can show.
    PauseMenu(gfx::Device& device, const ScreenSettings& settings, std::vector<std::string> texts,
              std::function<void(const std::string&)> uiSound, std::string notYetText, OptionsHooks hooks);

    // A test drive has no restart and a shorter quit question.
    void setTestDrive();
    void open(const input::Actions& uiActions);
    void askQuitReplay(const input::Actions& uiActions);
    // One frame: runs the menu steps that are due; a Result.
    int update(const input::Actions& uiActions, float dt);
    void draw(gfx::Device& device, float width, float height, float clock, float dt);
    // The race is paused in every state but closed and fading in.
    bool paused() const { return state != kClosed && state != kFadingIn; }
    // Applies an answer to the open question as a menu step does; a Result.
    int answered(MsgBox::Answer answer);
    // The game text lines of those indexes joined with "\n"; missing lines are left out.
    std::string lines(const std::vector<int>& indexes) const;

    gfx::Device& device;
    ScreenSettings settings;
    std::vector<std::string> texts;
    std::string notYetText;
    frontend::UiSounds sounds;
    frontend::Navigator navigator;
    MoviePlayer movie;
    UiKeyReader keyReader;
    frontend::UiInput input;
    // The keys kept for the next menu step.
    frontend::UiKeys keys;
    float stepClock = 0;
    std::unique_ptr<FrontEndWindow> pauseWindow;
    std::unique_ptr<FrontEndWindow> restartWindow;
    std::unique_ptr<FrontEndWindow> leaveWindow;
    std::unique_ptr<MsgBox> question;
    std::unique_ptr<scene::UiScreen> fadeScreen;
    OptionsHooks hooks;
    std::unique_ptr<OptionsPages> optionsScreens;
    std::unique_ptr<FrontEndWindow> optionsBackground;
    std::unique_ptr<FrontEndWindow> optionsMenu;
    std::map<std::string, std::unique_ptr<FrontEndWindow>> pages;
    FrontEndWindow* page = nullptr;
    std::string pageName;
    int state = kClosed;
    Asking asking = Asking::None;
    bool replayQuestion = false;
    bool testDrive = false;
    int stateSteps = 0;
    float restartFade = 0;
    // Windows the game's files cannot give, each logged once.
    MissingWindows missing{"pause menu"};

private:
    void showPause();
    void openOptions();
    int stepOptions(frontend::UiCode code);
    // Opens the page, or leaves the item of `action` out of the options menu when the game lacks
    // the page's window.
    void openPage(const std::string& window, const std::string& name, const std::string& action);
    int stepPage(frontend::UiCode code);
    int step(frontend::UiCode code);
    int stepMenu(frontend::UiCode code);
    void ask(const std::string& text, MsgBox::Choices choices);
    void holdKeys(const input::Actions& uiActions);
    // Steps a window's menus, playing the selection and slide sounds.
    void stepWindow(FrontEndWindow& window, frontend::UiCode code);
};

}  // namespace play
