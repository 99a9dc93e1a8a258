// The lead-in of a career test drive: up to four garage cars standing, revving and driving away
// in the showroom scene under the test drive's timed camera, the first car's engine heard; the
// player confirms with select or cancels with back.
#pragma once

#include "career/career.h"
#include "career/test_drive_scene.h"
#include "career_screens/front_end_engine.h"
#include "platform/gfx_device.h"
#include "ui/menu_input.h"
#include "views/test_drive_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

struct CareerTestDriveScene {
    enum Result : int { kStay = 0, kConfirmed = 1, kCancelled = 2 };

    ~CareerTestDriveScene();

    // Builds the scene of the eligible garage cars (or `slot` alone), its view in "CAR3D" and
    // the first loaded car's engine sound.
    void open(play::FrontEndWindow& window, game::career::Career& career, int slot, float volume);
    Result step(frontend::UiCode code, frontend::UiSounds& sounds, float seconds);
    void close();

    gfx::Device& device;
    std::string gameFolder;
    bool widescreen = false;
    std::unique_ptr<game::career::TestDriveScene> scene;
    std::unique_ptr<play::TestDriveView> view;
    FrontEndEngine engine;
    float volume = 1;
    // The garage slots eligible for the pending meeting, in its order, as the meeting found them
    // (the career keeps no such list itself); the front end fills it before `open`.
    std::vector<std::int32_t> eligible;
    // The engine bank the last `open` chose; empty when no car loaded.
    std::string bank;
};

}  // namespace tarnvale
