// What the tests of the career's glue in the front end share: the front end over a career game
// built in code, with the career's screens installed and their profile hooks wired to a real
// profile store, stepped in 1/60 s menu steps with menu codes or with a player's key presses.
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "career/car_rules.h"
#include "career_screens/front_end_career_screens.h"
#include "menus/front_end.h"
#include "tests/menus/front_end_fixture.h"
#include "tests/support/career_windows.h"
#include "tests/ui/ui_input_path.h"

namespace career_testing {

// `Base` is one of the career screen fixtures; its career game is written when the front end
// starts.
template <class Base>
class FrontEndCareerFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        this->game.window("msgbox", front_end_testing::messageBoxLayout());
    }
    void TearDown() override {
        frontEnd.reset();
        Base::TearDown();
    }

    // The front end over the career game with the career's screens and Ann's profile hooks.
    void start(const std::string& flowText, const std::string& first,
               const testing_support::CareerFilesFixture& files = testing_support::careerFiles()) {
        this->careerGame(files);
        this->settings.gameFolder = this->game.write(this->dir).string();
        frontend::Flow flow;
        flow.add(flowText, "frontend.toml");
        frontEnd = std::make_unique<tarnvale::FrontEnd>(this->device, this->settings, flow, this->lines, first, options,
                                                        [] {});
        frontEnd->sounds().sink = [this](const std::string& name) { this->played.push_back(name); };
        auto made = std::make_unique<tarnvale::FrontEndCareerScreens>(
            std::make_unique<tarnvale::CareerRun>(this->device, this->settings.gameFolder, frontEnd->lines(),
                                                  crewNames()),
            false);
        glue = made.get();
        this->wireProfile(glue->hub);
        frontEnd->setCareer(std::move(made));
        steps(2);
    }
    void step(frontend::UiCode code = frontend::UiCode::None) {
        frontEnd->sounds().clock += 1;
        frontEnd->step(code, frontend::UiKeys{}, false, false, front_end_testing::kMenuStep);
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i)
            step();
    }
    // A player's press: the key held for one menu step and let go in the next, its code made
    // from the held keys through the "UI" map, the key reader and the auto-repeat; every step is
    // followed by a drawn frame.
    void press(platform::Key key) {
        keyStep({key});
        keyStep({});
    }
    void keyStep(std::initializer_list<platform::Key> keys) {
        const frontend::UiKeys held = path.hold(keys);
        const frontend::UiCode code = path.input.step(held, front_end_testing::kMenuStep);
        frontEnd->sounds().clock += 1;
        frontEnd->step(code, held, keys.size() > 0, keys.size() > 0, front_end_testing::kMenuStep);
        // One recorded frame at a time, so that a long run keeps only its last frame's draws.
        this->device.endFrame();
        this->device.frames.clear();
        this->device.beginFrame(gfx::FrameParams{});
        frontEnd->draw(this->device, 640, 480, static_cast<float>(frontEnd->clock()), front_end_testing::kMenuStep);
    }
    // Menu steps with no key held, each with its frame.
    void idle(int count) {
        for (int i = 0; i < count; ++i)
            keyStep({});
    }
    // A page the flow reaches by "goto", settled for two steps.
    void go(const std::string& window) {
        frontEnd->requestMove(frontend::Navigator::Move::Goto, window);
        steps(2);
    }
    std::string top() const { return frontEnd->navigator().top(); }
    std::string shownMessage() const {
        return frontEnd->navigator().message() ? frontEnd->navigator().message()->name : std::string();
    }
    // The text the shown message box shows.
    std::string messageText() {
        return frontEnd->messageBox() ? frontEnd->messageBox()->window.screen->state("msg_data").text : std::string();
    }
    // Answers the shown yes/no message; the box starts on "no".
    void answer(bool yes) {
        if (yes)
            step(frontend::UiCode::Up);
        step(frontend::UiCode::Select);
    }
    void select(const std::string& window, const std::string& menu, int item) {
        frontEnd->window(window).menus->find(menu)->select(item);
        step(frontend::UiCode::Select);
    }
    game::career::Career& open() { return *glue->hub.career; }
    // A garage car of the career's first model.
    static void giveCar(game::career::Career& career) {
        career.state.garage.push_back(game::career::newCarRecord(*career.data, 1));
        career.state.garage.back().power = 350.0f;
        career.garageChanged();
    }

    game::Options options;
    ui_testing::UiPath path;
    std::unique_ptr<tarnvale::FrontEnd> frontEnd;
    tarnvale::FrontEndCareerScreens* glue = nullptr;
};

}  // namespace career_testing
