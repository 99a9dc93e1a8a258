// The pause menu on fixture windows with the recording device, driven through the "UI" action
// set from keyboard records: opening, continue and back, the restart and quit questions with
// their windows, the replay question, the fade after a restart and the in-race options pages.
#include "session/pause_menu.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "tests/ui/ui_input_path.h"

namespace {

using platform::Key;
using testing_support::uiElement;

constexpr float kPauseStep = 1.0f / 60;

// Options pages that record what the pause menu asks of them and give scripted step results.
class RecordingPages : public play::OptionsPages {
public:
    void openMenu(play::FrontEndWindow& window, bool inRace) override {
        calls.push_back("menu " + window.name + (inRace ? " in race" : ""));
    }
    void openPage(const std::string& page, play::FrontEndWindow& window) override {
        calls.push_back("open " + page + " " + window.name);
    }
    int stepPage(const std::string& page, play::FrontEndWindow&, frontend::UiCode code, const frontend::UiKeys&,
                 float, frontend::UiSounds&) override {
        if (code != frontend::UiCode::None)
            calls.push_back("step " + page);
        return code == frontend::UiCode::Select ? nextResult : 0;
    }

    std::vector<std::string> calls;
    int nextResult = 0;
};

class PauseMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.beginFrame(gfx::FrameParams{});
        const std::vector<std::string> menuLines = {"additem 0 0 continue 0", "additem 1 0 restart 0",
                                                    "additem 2 0 quit 0",     "additem 3 0 options 0",
                                                    "additem 4 0 friends 0",  "additem 5 0 players 0"};
        window("hud_pause", {uiElement("Menu", "MENU", 0.1f, 0.2f, 0.8f, 0.6f, menuLines),
                             uiElement("Text", "PLAYER", 0, 0, 1, 0.1f), uiElement("Text", "COUNTDOWN", 0, 0.9f, 1, 0.1f),
                             uiElement("Box", "FRAME_BACK", 0, 0, 1, 1)});
        window("restart_race", {uiElement("Box", "WIPE", 0, 0, 1, 1, {"Transition fade 0.1"})});
        window("closedown", {uiElement("Box", "PICTURE", 0, 0, 1, 1), uiElement("Text", "TEXT", 0, 0.5f, 1, 0.1f)});
        window("msgbox", {uiElement("Text", "msg_data", 0, 0.2f, 1, 0.3f),
                          uiElement("Menu", "MSG_MENU", 0, 0.6f, 1, 0.2f, {"additem 1 0 yes 0", "additem 2 0 no 0"}),
                          uiElement("Box", "MSG_CONTINUE", 0, 0.9f, 1, 0.1f)});
        window("opts_ingame_bg", {uiElement("Box", "BG", 0, 0, 1, 1)});
        window("opts_ingame_menu",
               {uiElement("Menu", "MENU", 0, 0, 1, 1,
                          {"additem 0 0 audio 0", "additem 1 0 game 0", "additem 2 0 graph 0", "additem 3 0 wheel 0",
                           "additem 4 0 voice 0", "additem 5 0 done 0"})});
        for (const char* page : {"opts_ingame_audio", "opts_ingame_game", "opts_graphics", "opts_wheel_dx9", "opts_voice"})
            window(page, {uiElement("Box", "PAGE", 0, 0, 1, 1)});
        settings.gameFolder = game.write(dir).string();
        for (int i = 0; i < 1900; ++i)
            texts.push_back("t" + std::to_string(i));
    }

    void window(const std::string& name, const std::vector<assets::UiElement>& elements) {
        assets::UiWindow layout;
        layout.elements = elements;
        game.window(name, layout);
    }

    std::unique_ptr<play::PauseMenu> make(play::PauseMenu::OptionsHooks hooks = {}) {
        return std::make_unique<play::PauseMenu>(
            device, settings, texts, [this](const std::string& name) { played.push_back(name); }, "not yet",
            std::move(hooks));
    }
    // One frame of a menu step with exactly these keys down.
    int frame(play::PauseMenu& menu, std::initializer_list<Key> keys, float dt = kPauseStep) {
        path.hold(keys);
        return menu.update(path.actions, dt);
    }
    // A release frame, then a frame with the keys pressed.
    int tap(play::PauseMenu& menu, std::initializer_list<Key> keys) {
        frame(menu, {});
        return frame(menu, keys);
    }
    void openMenu(play::PauseMenu& menu) {
        path.hold({});
        menu.open(path.actions);
    }
    // Moves the pause menu to the item with that action and selects it.
    int choose(play::PauseMenu& menu, const std::string& action) {
        frontend::Menu* items = menu.pauseWindow->menus->find("MENU");
        items->select(items->find(action));
        return tap(menu, {Key::Return});
    }
    // Answers the open yes/no question with yes.
    int answerYes(play::PauseMenu& menu) {
        tap(menu, {Key::Up});
        return tap(menu, {Key::Return});
    }
    std::string questionText(const play::PauseMenu& menu) {
        return menu.question ? menu.question->window.screen->state("MSG_DATA").text : "<none>";
    }

    testing_support::TempDir dir;
    testing_support::UiGame game;
    testing_support::RecordingDevice device;
    play::ScreenSettings settings;
    std::vector<std::string> texts;
    std::vector<std::string> played;
    ui_testing::UiPath path;
};

TEST_F(PauseMenuTest, OpensWithoutFriendsAndPlayersAndResumesOnContinueOrBack) {
    auto menu = make();
    EXPECT_EQ(menu->update(path.actions, 1), 0);  // closed
    EXPECT_EQ(menu->pauseWindow->screen->menuActions("MENU"),
              (std::vector<std::string>{"continue", "restart", "quit", "options"}));
    EXPECT_FALSE(menu->pauseWindow->screen->visible("PLAYER"));

    for (Key resume : {Key::Escape, Key::Return}) {
        testing_support::LogCapture log;
        // The key that paused the race is still down: it acts only after a release.
        path.hold({resume});
        menu->open(path.actions);
        EXPECT_EQ(menu->state, play::PauseMenu::kMenu);
        EXPECT_TRUE(menu->paused());
        EXPECT_TRUE(log.has("race: paused", 1));
        EXPECT_EQ(frame(*menu, {resume}), 0);
        EXPECT_EQ(frame(*menu, {resume}), 0);
        EXPECT_EQ(menu->pauseWindow->menus->find("MENU")->selected, 0);
        EXPECT_EQ(tap(*menu, {resume}), play::PauseMenu::kResume);
        EXPECT_EQ(menu->state, play::PauseMenu::kClosed);
        EXPECT_TRUE(log.has("race: resumed", 1));
    }
    EXPECT_EQ(played.front(), "CLICK");
}

// Passes come faster than the menu's steps: an arrow down in one pass and up in the next, both
// before a step runs, still moves the menu one item.
TEST_F(PauseMenuTest, AnArrowTappedBetweenTwoStepsMovesOneItem) {
    struct Tap {
        Key arrow;
        int from;
        int to;
    };
    const Tap taps[] = {{Key::Down, 0, 1}, {Key::Up, 2, 1}};
    auto menu = make();
    for (const Tap& tap : taps) {
        openMenu(*menu);  // the step clock starts at nought
        frontend::Menu* items = menu->pauseWindow->menus->find("MENU");
        ASSERT_NE(items, nullptr);
        items->select(tap.from);
        frame(*menu, {tap.arrow}, kPauseStep / 3);
        frame(*menu, {}, kPauseStep / 3);
        EXPECT_EQ(items->selected, tap.from) << "no step has run yet";
        frame(*menu, {}, kPauseStep / 2);
        EXPECT_EQ(items->selected, tap.to);
        frame(*menu, {});
        EXPECT_EQ(items->selected, tap.to) << "the tap was taken once";
    }
}

TEST_F(PauseMenuTest, RestartAsksThenWaitsForItsWindowAndFadesIn) {
    auto menu = make();
    openMenu(*menu);
    EXPECT_EQ(choose(*menu, "restart"), 0);
    EXPECT_EQ(menu->asking, play::PauseMenu::Asking::Restart);
    EXPECT_EQ(questionText(*menu), "t85\nt1823\nt86");

    // While the question is open the pause window shows only its frames under it.
    menu->draw(device, 1280, 720, 0, kPauseStep);
    EXPECT_TRUE(menu->pauseWindow->screen->framesOnly);

    EXPECT_EQ(answerYes(*menu), 0);
    EXPECT_EQ(menu->state, play::PauseMenu::kRestarting);
    EXPECT_EQ(menu->question, nullptr);
    // The restart window's 0.1 s transition runs only while it is drawn: four steps are not
    // enough while it runs.
    int result = 0;
    for (int step = 0; step < 4; ++step)
        EXPECT_EQ(frame(*menu, {}), 0);
    testing_support::LogCapture log;
    for (int i = 0; i < 10 && result == 0; ++i) {
        menu->draw(device, 1280, 720, 0, kPauseStep);
        result = frame(*menu, {});
    }
    EXPECT_EQ(result, play::PauseMenu::kRestart);
    EXPECT_TRUE(log.has("race: restarted", 1));
    EXPECT_EQ(menu->state, play::PauseMenu::kFadingIn);
    EXPECT_FALSE(menu->paused());

    menu->draw(device, 1280, 720, 0, kPauseStep);
    EXPECT_FLOAT_EQ(menu->fadeScreen->looks.at(0).alpha, 1);
    EXPECT_FALSE(menu->fadeScreen->visible("TEXT"));
    for (int i = 0; i < 30; ++i)
        frame(*menu, {});
    menu->draw(device, 1280, 720, 0, kPauseStep);
    EXPECT_NEAR(menu->fadeScreen->looks.at(0).alpha, 0.5f, 1e-4);
    for (int i = 0; i < 29; ++i)
        frame(*menu, {});
    EXPECT_EQ(menu->state, play::PauseMenu::kFadingIn);
    frame(*menu, {});
    frame(*menu, {});
    EXPECT_EQ(menu->state, play::PauseMenu::kClosed);
}

TEST_F(PauseMenuTest, ARestartWithoutTransitionsComesOnTheFourthStep) {
    auto menu = make();
    openMenu(*menu);
    choose(*menu, "restart");
    answerYes(*menu);
    menu->restartWindow->transitions->finish();
    for (int step = 1; step < 4; ++step)
        EXPECT_EQ(frame(*menu, {}), 0) << step;
    EXPECT_EQ(frame(*menu, {}), play::PauseMenu::kRestart);
}

TEST_F(PauseMenuTest, QuitAsksAndLeavesOnTheThirdStep) {
    for (bool testDrive : {false, true}) {
        SCOPED_TRACE(testDrive);
        auto menu = make();
        if (testDrive)
            menu->setTestDrive();
        EXPECT_EQ(menu->pauseWindow->menus->find("MENU")->find("restart") >= 0, !testDrive);
        openMenu(*menu);
        choose(*menu, "quit");
        EXPECT_EQ(questionText(*menu), testDrive ? "t84\nt86" : "t84\nt1823\nt86");

        // "no" goes back to the menu, which asks again.
        tap(*menu, {Key::Return});
        EXPECT_EQ(menu->state, play::PauseMenu::kMenu);
        choose(*menu, "quit");
        testing_support::LogCapture log;
        answerYes(*menu);
        EXPECT_EQ(menu->state, play::PauseMenu::kLeaving);
        EXPECT_EQ(frame(*menu, {}), 0);
        EXPECT_EQ(frame(*menu, {}), 0);
        EXPECT_EQ(frame(*menu, {}), play::PauseMenu::kLeave);
        EXPECT_EQ(menu->state, play::PauseMenu::kClosed);
        EXPECT_TRUE(log.has("race: left", 1));
    }
}

TEST_F(PauseMenuTest, ReplayQuestionResumesOnNoAndALongFrameStopsAtTheResult) {
    auto menu = make();
    path.hold({});
    menu->askQuitReplay(path.actions);
    EXPECT_EQ(menu->state, play::PauseMenu::kQuestion);
    EXPECT_EQ(menu->asking, play::PauseMenu::Asking::LeaveReplay);
    EXPECT_EQ(questionText(*menu), "t433");
    EXPECT_EQ(tap(*menu, {Key::Return}), play::PauseMenu::kResume);
    EXPECT_EQ(menu->state, play::PauseMenu::kClosed);

    menu->askQuitReplay(path.actions);
    menu->draw(device, 1280, 720, 0, kPauseStep);
    EXPECT_TRUE(menu->pauseWindow->screen->looks.empty());  // the pause window is not drawn
    answerYes(*menu);
    // Half a second of steps in one frame: leaving ends on the third and the rest are dropped.
    EXPECT_EQ(frame(*menu, {}, 0.5f), play::PauseMenu::kLeave);
    EXPECT_EQ(menu->stepClock, 0);
    EXPECT_EQ(frame(*menu, {}, 0.5f), 0);
}

TEST_F(PauseMenuTest, OptionsWithoutPagesSayNotYet) {
    auto menu = make();
    openMenu(*menu);
    choose(*menu, "options");
    EXPECT_EQ(menu->asking, play::PauseMenu::Asking::NotYet);
    EXPECT_EQ(questionText(*menu), "not yet");
    EXPECT_EQ(menu->question->choices, play::MsgBox::Choices::Continue);
    EXPECT_EQ(tap(*menu, {Key::Return}), 0);
    EXPECT_EQ(menu->state, play::PauseMenu::kMenu);
}

TEST_F(PauseMenuTest, OptionsPagesOpenByActionAndReturnToTheMenu) {
    game::Options* const anyOptions = reinterpret_cast<game::Options*>(&texts);
    RecordingPages* pages = nullptr;
    int closedPages = 0;
    int changes = 0;
    play::PauseMenu::OptionsHooks hooks;
    hooks.options = anyOptions;
    hooks.pageClosed = [&] { ++closedPages; };
    hooks.changed = [&] { ++changes; };
    std::function<void()> onChange;
    hooks.makePages = [&](game::Options& options, const std::vector<std::string>& lines,
                          std::function<void()> changed) {
        EXPECT_EQ(&options, anyOptions);
        EXPECT_EQ(lines.size(), 1900u);
        onChange = std::move(changed);
        auto made = std::make_unique<RecordingPages>();
        pages = made.get();
        return made;
    };
    auto menu = make(std::move(hooks));
    ASSERT_NE(pages, nullptr);
    onChange();
    EXPECT_EQ(changes, 1);

    openMenu(*menu);
    choose(*menu, "options");
    EXPECT_EQ(menu->state, play::PauseMenu::kOptionsMenu);
    frontend::Menu* items = menu->optionsMenu->menus->find("MENU");
    items->select(items->find("wheel"));
    tap(*menu, {Key::Return});
    EXPECT_EQ(menu->state, play::PauseMenu::kOptionsPage);
    EXPECT_EQ(menu->page->name, "opts_wheel_dx9");
    EXPECT_EQ(menu->pageName, "OptionsWheel");
    EXPECT_EQ(pages->calls, (std::vector<std::string>{"menu opts_ingame_menu in race",
                                                      "open OptionsWheel opts_wheel_dx9"}));

    played.clear();
    pages->nextResult = 3;  // the soundtrack page is refused inside a race
    tap(*menu, {Key::Return});
    EXPECT_EQ(menu->state, play::PauseMenu::kOptionsPage);
    EXPECT_EQ(played, (std::vector<std::string>{"NO"}));
    pages->nextResult = 2;
    tap(*menu, {Key::Return});
    EXPECT_EQ(menu->state, play::PauseMenu::kOptionsMenu);
    EXPECT_EQ(closedPages, 1);

    // The page window is kept; the menu is prepared once.
    tap(*menu, {Key::Return});
    EXPECT_EQ(menu->pages.size(), 1u);
    EXPECT_EQ(pages->calls.back(), "open OptionsWheel opts_wheel_dx9");
    pages->nextResult = 1;
    tap(*menu, {Key::Return});
    EXPECT_EQ(closedPages, 2);
    menu->draw(device, 1280, 720, 0, kPauseStep);
    EXPECT_FALSE(menu->optionsBackground->screen->looks.empty());

    items->select(items->find("done"));
    tap(*menu, {Key::Return});
    EXPECT_EQ(menu->state, play::PauseMenu::kMenu);
    EXPECT_EQ(menu->pauseWindow->menus->find("MENU")->selected, 0);
    choose(*menu, "options");
    EXPECT_EQ(tap(*menu, {Key::Escape}), 0);  // back leaves the options menu, not the pause
    EXPECT_EQ(menu->state, play::PauseMenu::kMenu);
    EXPECT_EQ(std::count(pages->calls.begin(), pages->calls.end(), "menu opts_ingame_menu in race"), 1);
}


// A game that lacks one of the pause menu's windows: the pause menu is made, walked through its
// options, restart and quit, and goes on with what it can show; the window is logged once.
TEST_F(PauseMenuTest, AWindowTheGameLacksIsLoggedOnceAndThePauseMenuGoesOn) {
    struct Case {
        const char* window;
        bool menu;     // the pause menu has its items
        bool options;  // the options menu opens
        bool wheel;    // the wheel page opens
    };
    const Case cases[] = {
        {"hud_pause", false, false, false},       {"restart_race", true, true, true},
        {"closedown", true, true, true},          {"msgbox", true, true, true},
        {"opts_ingame_bg", true, true, true},     {"opts_ingame_menu", true, false, false},
        {"opts_wheel_dx9", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const testing_support::TempDir lacking;
        testing_support::UiGame without = game;
        settings.gameFolder = without.without(c.window).write(lacking).string();
        testing_support::LogCapture log;
        play::PauseMenu::OptionsHooks hooks;
        hooks.options = reinterpret_cast<game::Options*>(&texts);
        hooks.makePages = [](game::Options&, const std::vector<std::string>&, std::function<void()>) {
            auto pages = std::make_unique<RecordingPages>();
            pages->nextResult = 1;  // a page is left by a confirmation
            return pages;
        };
        std::unique_ptr<play::PauseMenu> menu;
        ASSERT_NO_THROW(menu = make(std::move(hooks)));
        openMenu(*menu);
        menu->draw(device, 1280, 720, 0, kPauseStep);
        if (!c.menu) {
            // Nothing to choose from: back resumes the race.
            EXPECT_EQ(menu->pauseWindow->menus->find("MENU"), nullptr);
            EXPECT_EQ(tap(*menu, {Key::Escape}), play::PauseMenu::kResume);
            EXPECT_EQ(log.count("pause menu: cannot show window hud_pause: no window hud_pause in ui.dat", 3), 1);
            continue;
        }
        // Twice into the options, and through the wheel page's item.
        for (int visit = 0; visit < 2; ++visit) {
            if (!c.options && visit == 1) {
                // The pause menu goes on without the options.
                EXPECT_EQ(menu->pauseWindow->menus->find("MENU")->find("options"), -1);
                break;
            }
            choose(*menu, "options");
            EXPECT_EQ(menu->state, c.options ? play::PauseMenu::kOptionsMenu : play::PauseMenu::kMenu);
            menu->draw(device, 1280, 720, 0, kPauseStep);
            if (!c.options)
                continue;
            frontend::Menu* items = menu->optionsMenu->menus->find("MENU");
            const int wheel = items->find("wheel");
            if (!c.wheel && visit == 1) {
                EXPECT_EQ(wheel, -1) << "the options menu goes on without the page";
            } else {
                items->select(wheel);
                tap(*menu, {Key::Return});
                EXPECT_EQ(menu->state, c.wheel ? play::PauseMenu::kOptionsPage : play::PauseMenu::kOptionsMenu);
                menu->draw(device, 1280, 720, 0, kPauseStep);
                if (c.wheel)
                    tap(*menu, {Key::Return});
            }
            menu->optionsMenu->menus->find("MENU")->select(items->find("done"));
            tap(*menu, {Key::Return});
            EXPECT_EQ(menu->state, play::PauseMenu::kMenu);
        }
        // The restart question answered yes restarts the race and fades in.
        choose(*menu, "restart");
        menu->draw(device, 1280, 720, 0, kPauseStep);
        EXPECT_EQ(menu->question->plain(), std::string(c.window) == "msgbox");
        answerYes(*menu);
        int result = 0;
        for (int i = 0; i < 60 && result == 0; ++i) {
            menu->draw(device, 1280, 720, 0, kPauseStep);
            result = frame(*menu, {});
        }
        EXPECT_EQ(result, play::PauseMenu::kRestart);
        for (int i = 0; i < 70 && menu->state != play::PauseMenu::kClosed; ++i) {
            menu->draw(device, 1280, 720, 0, kPauseStep);
            frame(*menu, {});
        }
        EXPECT_EQ(menu->state, play::PauseMenu::kClosed);
        // The quit question asked twice, then answered yes, leaves the race.
        openMenu(*menu);
        choose(*menu, "quit");
        tap(*menu, {Key::Return});
        EXPECT_EQ(menu->state, play::PauseMenu::kMenu);
        choose(*menu, "quit");
        answerYes(*menu);
        result = 0;
        for (int i = 0; i < 10 && result == 0; ++i) {
            menu->draw(device, 1280, 720, 0, kPauseStep);
            result = frame(*menu, {});
        }
        EXPECT_EQ(result, play::PauseMenu::kLeave);
        EXPECT_EQ(log.count(std::string("pause menu: cannot show window ") + c.window, 3), 1);
    }
}

}  // namespace
