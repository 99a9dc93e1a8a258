/*
 * Runs the pause menu as a state machine: `update` gathers keys and cuts frame time into fixed
 * steps, `step` passes each one to the handler of the current state, and `draw` shows the windows
 * of that same state. Handlers change `state` and return a Result, which `update` hands to the
 * race at once. What an open question is about is kept in `asking`, from which `answered` picks
 * the next state. The windows and questions share one navigator. `open` or `askQuitReplay` has to
 * come first, since `update` and `draw` do nothing while the state is closed.
 */
#include "session/pause_menu.h"

#include <algorithm>

#include "core/log.h"
#include "core/text.h"

namespace play {
namespace {

constexpr float kStep = 1.0f / 60;
constexpr const char* kMenuId = "MENU";

// Game text lines of the questions.
constexpr int kQuitLine = 84;
constexpr int kRestartLine = 85;
constexpr int kSureLine = 86;
constexpr int kProgressLostLine = 1823;
constexpr int kLeaveReplayLine = 433;

// Steps spent in the restart and leave windows before the race acts on them.
constexpr int kRestartSteps = 4;
constexpr int kLeaveSteps = 3;
// `draw` takes the alpha as 1 minus `restartFade` without dividing by this value, so the two
// belong together and change together.
constexpr float kFadeSeconds = 1.0f;

// Links an options menu item to its page. `action` must be lower case, because `stepOptions`
// lowers the item's action before comparing; `window` is the window to load and the key in
// `pages`; `page` is the name passed to OptionsPages.
struct OptionsPageWindow {
    const char* action;
    const char* window;
    const char* page;
};
constexpr OptionsPageWindow kOptionsPages[] = {
    {"audio", "opts_ingame_audio", "OptionsAudio"},  {"game", "opts_ingame_game", "OptionsGame"},
    {"graph", "opts_graphics", "OptionsGraphics"},    {"wheel", "opts_wheel_dx9", "OptionsWheel"},
    {"voice", "opts_voice", "OptionsVoice"},
};

// Does nothing when the window has no such menu, which lets `showPause` run on a window that could
// not be loaded.
void selectFirstItem(FrontEndWindow& window) {
    if (frontend::Menu* menu = window.menus->find(kMenuId))
        menu->select(0);
}

// The selected item of the window's "MENU", or null.
const frontend::MenuItem* selectedItem(FrontEndWindow& window) {
    const frontend::Menu* menu = window.menus->find(kMenuId);
    return menu ? menu->selectedItem() : nullptr;
}

}  // namespace

PauseMenu::PauseMenu(gfx::Device& gfxDevice, const ScreenSettings& screenSettings, std::vector<std::string> lines,
                     std::function<void(const std::string&)> uiSound, std::string notYet, OptionsHooks optionsHooks)
    : device(gfxDevice),
      settings(screenSettings),
      texts(std::move(lines)),
      notYetText(std::move(notYet)),
      movie(gfxDevice, screenSettings.gameFolder),
      hooks(std::move(optionsHooks)) {
    sounds.sink = std::move(uiSound);
    // Both the options and the maker are needed; otherwise `optionsScreens` stays null and the
    // options item only shows `notYetText`. The callback captures `this`, so the menu must stay at
    // its address while the pages live.
    if (hooks.options && hooks.makePages)
        optionsScreens = hooks.makePages(*hooks.options, texts, [this] {
            if (hooks.changed)
                hooks.changed();
        });

    pauseWindow = loadWindow(device, settings, "hud_pause", missing);
    // `stepMenu` has no branch for these two actions, so choosing them would click and do nothing.
    pauseWindow->eraseMenuItem(kMenuId, "friends");
    pauseWindow->eraseMenuItem(kMenuId, "players");
    pauseWindow->screen->setVisible("PLAYER", false);
    pauseWindow->screen->setText("COUNTDOWN", "");

    restartWindow = loadWindow(device, settings, "restart_race", missing);
    leaveWindow = loadWindow(device, settings, "closedown", missing);
    // The fade has its own screen on the same window, so that the looks set in `draw` stay apart
    // from `leaveWindow`. If that window lacks anything an empty screen is used, which keeps
    // `fadeScreen` non-null for the uses below and in `draw`.
    fadeScreen = leaveWindow->missing.empty()
                     ? std::make_unique<scene::UiScreen>(device, settings.gameFolder, "closedown")
                     : std::make_unique<scene::UiScreen>(device, settings.gameFolder, scene::UiScreen::Empty{});
    if (settings.layout43)
        fadeScreen->fourByThree = 1;
    if (settings.fontLayout)
        fadeScreen->spanFonts = 1;
    fadeScreen->setVisible("TEXT", false);
}

void PauseMenu::setTestDrive() {
    testDrive = true;
    pauseWindow->eraseMenuItem(kMenuId, "restart");
}

// Clears the step input, the kept keys and any part of a step left in the clock, so that nothing
// gathered before opening acts on the first menu step.
void PauseMenu::holdKeys(const input::Actions& uiActions) {
    keyReader.holdAll(uiActions);
    input = {};
    keys = {};
    stepClock = 0;
}

// Also the way back from the options menu, so the selection returns to the first item then too.
void PauseMenu::showPause() {
    pauseWindow->opened(navigator);
    selectFirstItem(*pauseWindow);
    state = kMenu;
}

void PauseMenu::open(const input::Actions& uiActions) {
    sounds.play("CLICK");
    holdKeys(uiActions);
    // An earlier `askQuitReplay` leaves this set, and `draw` would then hide the pause window.
    replayQuestion = false;
    showPause();
    core::log(1, "race: paused");
}

// Asks over the replay without a pause menu beneath: `replayQuestion` keeps `draw` from showing
// that window, and a refusal closes everything instead of going to the menu.
void PauseMenu::askQuitReplay(const input::Actions& uiActions) {
    holdKeys(uiActions);
    replayQuestion = true;
    ask(lines({kLeaveReplayLine}), MsgBox::Choices::YesNo);
    state = kQuestion;
    asking = Asking::LeaveReplay;
}

// Returns at most one Result per call. Keys read in a frame too short for a step stay in `keys`
// until a step takes them.
int PauseMenu::update(const input::Actions& uiActions, float dt) {
    if (state == kClosed)
        return kNothing;
    const frontend::UiKeys read = keyReader.read(uiActions);
    // What went down in this pass, a direction as well as a press, waits for the next step: a
    // tap between two steps is seen once however fast passes come.
    frontend::addKeys(keys, read);

    stepClock += dt;
    int result = kNothing;
    // Starting from an empty clock, a dt of 0.04 s runs two steps and leaves about 0.007 s for the
    // next frame.
    while (stepClock >= kStep) {
        // The previous step may have closed the menu without a result, as the end of the fade
        // does; the rest of the time is then dropped.
        if (state == kClosed) {
            stepClock = 0;
            return kNothing;
        }
        stepClock -= kStep;
        sounds.clock += kStep;
        const frontend::UiCode code = input.step(keys, kStep);
        // The step runs before the keys are reduced, because `stepPage` hands this same `keys` to
        // the open options page.
        result = step(code);
        // The steps after the first see only the directions still held.
        keys = frontend::directionsOf(read);
        // The race gets a result before any further step runs. After a restart the unused time
        // stays in the clock and counts towards the fade; a closed menu drops it.
        if (result != kNothing)
            break;
    }
    if (state == kClosed)
        stepClock = 0;
    return result;
}

int PauseMenu::step(frontend::UiCode code) {
    switch (state) {
    case kMenu:
        return stepMenu(code);
    case kQuestion: {
        // A missing question counts as No, so this state cannot wait for an answer that never
        // comes.
        const MsgBox::Answer answer = question ? question->step(code, kStep, sounds) : MsgBox::Answer::No;
        return answer == MsgBox::Answer::Waiting ? kNothing : answered(answer);
    }
    case kRestarting:
        ++stateSteps;
        // Waits at least four steps, about 0.07 s, and longer while the window's transitions run.
        // The state changes before the result is returned, so `paused` is already false when the
        // race receives kRestart.
        if (stateSteps >= kRestartSteps && !restartWindow->transitions->running()) {
            state = kFadingIn;
            restartFade = 0;
            core::log(1, "race: restarted");
            return kRestart;
        }
        return kNothing;
    case kLeaving:
        ++stateSteps;
        // Unlike the restart, leaving counts steps only and does not wait for transitions.
        if (stateSteps >= kLeaveSteps) {
            state = kClosed;
            core::log(1, "race: left");
            return kLeave;
        }
        return kNothing;
    case kFadingIn:
        // The fade runs on menu steps, about 60 of them, while `paused` already reports false.
        restartFade += kStep;
        if (restartFade >= kFadeSeconds)
            state = kClosed;
        return kNothing;
    case kOptionsMenu:
        return stepOptions(code);
    case kOptionsPage:
        return stepPage(code);
    default:
        return kNothing;
    }
}

// The caller must filter out Waiting, since anything but Yes is taken as a refusal. A refusal, or
// the answer to the NotYet notice, goes back to the menu; only a refused LeaveReplay closes with
// kResume.
int PauseMenu::answered(MsgBox::Answer answer) {
    // Copied before the reset below, as the branches still need to know what was asked.
    const Asking about = asking;
    question.reset();
    asking = Asking::None;
    // The restart and leave states both count from here, so a value left by an earlier one would
    // shorten the wait.
    stateSteps = 0;
    const bool yes = answer == MsgBox::Answer::Yes;
    if (yes && about == Asking::Restart) {
        state = kRestarting;
        restartWindow->opened(navigator);
    } else if (yes && (about == Asking::Quit || about == Asking::LeaveReplay)) {
        state = kLeaving;
        leaveWindow->opened(navigator);
    } else if (about == Asking::LeaveReplay) {
        state = kClosed;
        return kResume;
    } else {
        state = kMenu;
    }
    return kNothing;
}

void PauseMenu::stepWindow(FrontEndWindow& window, frontend::UiCode code) {
    const auto [moved, slid] = window.step(code, kStep);
    if (moved)
        sounds.play("SELECT");
    // `slid` is a count, so two slides in one step play the sound twice.
    for (int i = 0; i < slid; ++i)
        sounds.play("SWOOSH");
}

int PauseMenu::stepMenu(frontend::UiCode code) {
    // The window takes the code first; the selected item is read only after any movement of this
    // step.
    stepWindow(*pauseWindow, code);
    if (code == frontend::UiCode::Back) {
        state = kClosed;
        core::log(1, "race: resumed");
        return kResume;
    }
    if (code != frontend::UiCode::Select)
        return kNothing;
    const frontend::MenuItem* item = selectedItem(*pauseWindow);
    if (!item)
        return kNothing;
    sounds.play("CLICK");
    const std::string action = core::toLower(item->action);
    if (action == "continue") {
        state = kClosed;
        core::log(1, "race: resumed");
        return kResume;
    }
    if (action == "restart") {
        ask(lines({kRestartLine, kProgressLostLine, kSureLine}), MsgBox::Choices::YesNo);
        state = kQuestion;
        asking = Asking::Restart;
    } else if (action == "quit") {
        ask(testDrive ? lines({kQuitLine, kSureLine}) : lines({kQuitLine, kProgressLostLine, kSureLine}),
            MsgBox::Choices::YesNo);
        state = kQuestion;
        asking = Asking::Quit;
    } else if (action == "options") {
        if (optionsScreens) {
            openOptions();
        } else {
            // The answer does not matter here: `answered` returns to the pause menu either way.
            ask(notYetText, MsgBox::Choices::Continue);
            state = kQuestion;
            asking = Asking::NotYet;
        }
    }
    return kNothing;
}

void PauseMenu::ask(const std::string& text, MsgBox::Choices choices) {
    // Assignment alone would build the new box while the old one still exists, both on the same
    // navigator. The reset ends the old one first.
    question.reset();
    question = std::make_unique<MsgBox>(device, settings, text, choices, navigator);
    if (question->plain())
        missing.note("msgbox", question->window.missing + "; questions are drawn in the built-in font");
}

// Loads the menu on first use. `optionsMenu` is set only after a complete load, so non-null means
// ready and `openMenu` runs once. On failure the state stays kMenu.
void PauseMenu::openOptions() {
    if (!optionsMenu) {
        std::unique_ptr<FrontEndWindow> menu = loadWindow(device, settings, "opts_ingame_menu", missing);
        if (!menu->missing.empty()) {
            // Without its menu the options cannot be used: the pause menu goes on without them.
            pauseWindow->eraseMenuItem(kMenuId, "options");
            return;
        }
        // Without its background the menu is drawn over the race.
        optionsBackground = loadWindow(device, settings, "opts_ingame_bg", missing);
        optionsMenu = std::move(menu);
        optionsScreens->openMenu(*optionsMenu, true);
    }
    optionsBackground->opened(navigator);
    optionsMenu->opened(navigator);
    state = kOptionsMenu;
}

int PauseMenu::stepOptions(frontend::UiCode code) {
    stepWindow(*optionsMenu, code);
    bool done = code == frontend::UiCode::Back;
    if (code == frontend::UiCode::Select) {
        if (const frontend::MenuItem* item = selectedItem(*optionsMenu)) {
            sounds.play("CLICK");
            const std::string action = core::toLower(item->action);
            // A match returns at once, so `done` below concerns only actions that are not in the
            // table. An unknown action leaves the options menu open.
            for (const OptionsPageWindow& entry : kOptionsPages)
                if (action == entry.action) {
                    openPage(entry.window, entry.page, entry.action);
                    return kNothing;
                }
            done = action == "done";
        }
    }
    if (done) {
        optionsMenu->closing(navigator);
        showPause();
    }
    return kNothing;
}

void PauseMenu::openPage(const std::string& window, const std::string& name, const std::string& action) {
    // The slot is a reference into the map, so the loaded window is kept there and later visits
    // reuse it. `page` only borrows it; the map stays the owner.
    std::unique_ptr<FrontEndWindow>& slot = pages[window];
    if (!slot)
        slot = loadWindow(device, settings, window, missing);
    if (!slot->missing.empty()) {
        // A page the game lacks is left out of the options menu.
        optionsMenu->eraseMenuItem(kMenuId, action);
        return;
    }
    optionsMenu->closing(navigator);
    page = slot.get();
    pageName = name;
    // The window is opened before the options screens fill it, and the state changes last, so
    // `stepPage` and `draw` find `page` set.
    page->opened(navigator);
    optionsScreens->openPage(pageName, *page);
    state = kOptionsPage;
}

int PauseMenu::stepPage(frontend::UiCode code) {
    // The returned movement is ignored here; the options page gets `sounds` and can play its own.
    page->step(code, kStep);
    const int result = optionsScreens->stepPage(pageName, *page, code, keys, kStep, sounds);
    if (result == 0)
        return kNothing;
    // The soundtrack page is not available in a race, so the request is answered with a sound and
    // the current page stays open.
    if (result == 3) {
        sounds.play("NO");
        return kNothing;
    }
    page->closing(navigator);
    if (hooks.pageClosed)
        hooks.pageClosed();
    optionsMenu->opened(navigator);
    state = kOptionsMenu;
    return kNothing;
}

std::string PauseMenu::lines(const std::vector<int>& indexes) const {
    std::string text;
    bool first = true;
    for (int index : indexes) {
        if (index < 0 || static_cast<std::size_t>(index) >= texts.size())
            continue;
        if (!first)
            text += "\n";
        text += texts[static_cast<std::size_t>(index)];
        first = false;
    }
    return text;
}

void PauseMenu::draw(gfx::Device& target, float width, float height, float clock, float dt) {
    if (state == kClosed)
        return;
    movie.advance(dt);
    switch (state) {
    case kMenu:
    case kQuestion:
        if (!replayQuestion) {
            // Set anew on each draw, so the window's full look returns once the question is gone.
            pauseWindow->screen->framesOnly = question != nullptr;
            pauseWindow->draw(target, movie, width, height, clock, dt);
        }
        if (question)
            question->draw(target, movie, width, height, clock, dt);
        break;
    case kRestarting:
        restartWindow->draw(target, movie, width, height, clock, dt);
        break;
    case kLeaving:
        leaveWindow->draw(target, movie, width, height, clock, dt);
        break;
    case kFadingIn: {
        scene::UiScreen::ElementLook look;
        look.alpha = std::max(0.0f, 1 - restartFade);
        // One look per element makes the whole window fade evenly: at a `restartFade` of 0.25 each
        // element has alpha 0.75.
        fadeScreen->looks.assign(fadeScreen->window.elements.size(), look);
        fadeScreen->draw(target, width, height, clock);
        break;
    }
    case kOptionsMenu:
        optionsBackground->draw(target, movie, width, height, clock, dt);
        optionsMenu->draw(target, movie, width, height, clock, dt);
        break;
    case kOptionsPage:
        optionsBackground->draw(target, movie, width, height, clock, dt);
        page->draw(target, movie, width, height, clock, dt);
        break;
    default:
        break;
    }
}

}  // namespace play
