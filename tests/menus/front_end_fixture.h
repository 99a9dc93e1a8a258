// The front-end controller's test fixture: a small game built in code (windows in "ui.dat", the
// text lines as "L<n>" in "scripts.dat"), a recording device, the message box's layout, and the
// helpers that step the controller in 1/60 s menu steps and read what it shows.
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/layers.h"
#include "gamedata/languages.h"
#include "menus/front_end.h"
#include "tests/support/dat_writer.h"
#include "tests/support/game_text.h"
#include "tests/support/menu_screen_fixture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"

namespace front_end_testing {

using frontend::UiCode;
using menu_testing::menuElement;
using menu_testing::numberedLines;
using menu_testing::textElement;
using testing_support::uiElement;

inline constexpr float kMenuStep = 1.0f / 60;

// Five circuits and a show-off race (the second) in one arcade series.
inline const char* const kArcadeSeries =
    "[Race] 1\n Type Circuit\n Location A\n Car PLAYER Racer 0\n[EndRace]\n"
    "[Race] 2\n Type ShowOff\n Location B\n Car PLAYER Racer 0\n Challenge 100\n[EndRace]\n"
    "[Race] 3\n Type Circuit\n Location C\n Car PLAYER Racer 0\n[EndRace]\n"
    "[Race] 4\n Type Circuit\n Location D\n Car PLAYER Racer 0\n[EndRace]\n"
    "[Race] 5\n Type Circuit\n Location E\n Car PLAYER Racer 0\n[EndRace]\n";

// The message box's window: its text, the yes/no menu and the continue box.
inline assets::UiWindow messageBoxLayout() {
    assets::UiWindow box;
    box.elements = {textElement("msg_data", 0.2f),
                    uiElement("Menu", "MSG_MENU", 0, 0.6f, 1, 0.2f, {"additem 1 0 yes 0", "additem 2 0 no 0"}),
                    uiElement("Box", "MSG_CONTINUE", 0, 0.9f, 1, 0.1f)};
    return box;
}

// The front end with its state open to the menus' own tests, which check and set it directly.
class OpenFrontEnd : public tarnvale::FrontEnd {
public:
    using FrontEnd::FrontEnd;
    using FrontEnd::device_;
    using FrontEnd::options_;
    using FrontEnd::settings_;
    using FrontEnd::flow_;
    using FrontEnd::lines_;
    using FrontEnd::navigator_;
    using FrontEnd::windows_;
    using FrontEnd::screens_;
    using FrontEnd::stale_;
    using FrontEnd::messageBox_;
    using FrontEnd::messageName_;
    using FrontEnd::audio_;
    using FrontEnd::movies_;
    using FrontEnd::arcade_;
    using FrontEnd::custom_;
    using FrontEnd::loadingTips_;
    using FrontEnd::extras_;
    using FrontEnd::profile_;
    using FrontEnd::fade_;
    using FrontEnd::profileScreens_;
    using FrontEnd::arcadeRace_;
    using FrontEnd::customRacePending_;
    using FrontEnd::showoffOffered_;
    using FrontEnd::tutorialReturn_;
    using FrontEnd::profileNames_;
    using FrontEnd::profileName_;
    using FrontEnd::profileActions_;
    using FrontEnd::chosenProfile_;
    using FrontEnd::writeArcade_;
    using FrontEnd::promptPad_;
    using FrontEnd::arcadeSavePending_;
    using FrontEnd::displayHook_;
    using FrontEnd::displayBackup_;
    using FrontEnd::displayKeepClock_;
    using FrontEnd::recordsPath_;
    using FrontEnd::vexLines_;
    using FrontEnd::optionsScreens_;
    using FrontEnd::controls_;
    using FrontEnd::soundtrack_;
    using FrontEnd::windowMoved_;
    using FrontEnd::onOptionsChanged_;
    using FrontEnd::optionsNotSaved_;
    using FrontEnd::keys_;
    using FrontEnd::sounds_;
    using FrontEnd::quit_;
    using FrontEnd::raceRequested_;
    using FrontEnd::returned_;
    using FrontEnd::raceFailed_;
    using FrontEnd::news_;
    using FrontEnd::clock_;
    using FrontEnd::musicPlayer_;
    using FrontEnd::soundtrackLevel_;
    using FrontEnd::soundtrackTarget_;
    using FrontEnd::soundtrackTime_;
};

class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        assets::setLanguage(assets::englishLanguage());
        device.beginFrame(gfx::FrameParams{});
        game.window("msgbox", messageBoxLayout());
    }
    void TearDown() override {
        frontEnd.reset();
        assets::setLanguage(assets::englishLanguage());
        core::setLayers({});
    }

    // A window with a box, the texts "TITLE" and "TEXT" and a "MENU" of the given actions.
    void page(const std::string& name, const std::vector<std::string>& actions = {"back"},
              std::vector<assets::UiElement> more = {}) {
        assets::UiWindow layout;
        layout.elements = {uiElement("Box", "BOX", 0, 0, 1, 1), textElement("TITLE", 0.05f), textElement("TEXT", 0.9f),
                           menuElement("MENU", actions)};
        layout.elements.insert(layout.elements.end(), more.begin(), more.end());
        game.window(name, layout);
    }

    OpenFrontEnd& start(const std::string& flowText, const std::string& first = "main",
                              std::size_t lineCount = 100) {
        flow.add(flowText, "frontend.toml");
        scripts.stored("english.txt", testing_support::gameTextFile(numberedLines(lineCount)));
        settings.gameFolder = game.write(dir).string();
        scripts.write(dir, "scripts.dat");
        frontEnd = std::make_unique<OpenFrontEnd>(device, settings, flow, numberedLines(lineCount), first,
                                                        options, [this] { ++optionsSaved; });
        frontEnd->sounds_.sink = [this](const std::string& name) { played.push_back(name); };
        return *frontEnd;
    }
    // Starts and lets the first window open (a goto leaves for one step first).
    OpenFrontEnd& opened(const std::string& flowText, const std::string& first = "main") {
        start(flowText, first);
        steps(2);
        return *frontEnd;
    }

    void step(UiCode code = UiCode::None, bool pressed = false, bool held = false) {
        frontEnd->sounds_.clock += 1;  // no sound counts as a quick repeat
        frontEnd->step(code, frontend::UiKeys{}, pressed, held, kMenuStep);
    }
    void steps(int count, UiCode code = UiCode::None) {
        for (int i = 0; i < count; ++i)
            step(code);
    }
    std::string top() const { return frontEnd->navigator_.top(); }
    std::string shownMessage() const {
        return frontEnd->navigator_.message() ? frontEnd->navigator_.message()->name : std::string();
    }
    std::string text(const std::string& id) { return frontEnd->window(top()).screen->state(id).text; }
    // Answers the shown yes/no message; the box starts on "no".
    void answer(bool yes) {
        if (yes)
            step(UiCode::Up);
        step(UiCode::Select);
    }

    testing_support::TempDir dir;
    testing_support::UiGame game;
    testing_support::DatWriter scripts;
    testing_support::RecordingDevice device;
    play::ScreenSettings settings;
    game::Options options;
    frontend::Flow flow;
    std::unique_ptr<OpenFrontEnd> frontEnd;
    std::vector<std::string> played;
    int optionsSaved = 0;
};

}  // namespace front_end_testing
