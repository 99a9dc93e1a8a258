// The workshop's rolling road: one garage car loaded as a race car, run by the career's
// dynamometer with its engine heard and its live readouts shown, then its results beside the
// car's previous ones, its torque and power curves growing one point per step, and the new
// results stored on the garage car.
#pragma once

#include "career/career.h"
#include "career/dynamometer.h"
#include "career_screens/front_end_engine.h"
#include "platform/gfx_device.h"
#include "ui/menu_input.h"
#include "views/showroom_view.h"

#include <memory>
#include <string>
#include <vector>

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

class CareerDynoScreen {
public:
    CareerDynoScreen(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                     bool widescreen);
    ~CareerDynoScreen();
    CareerDynoScreen(const CareerDynoScreen&) = delete;
    CareerDynoScreen& operator=(const CareerDynoScreen&) = delete;

    std::string line(int index) const;
    // "MSG" shows UI text line i.
    void say(play::FrontEndWindow& window, int i);
    // Puts garage car `slot` on the rolling road; an invalid slot leaves the window as it was.
    void open(play::FrontEndWindow& window, game::career::Career& career, int slot, bool imperial, float volume);
    void animate(float seconds);
    // True when the player leaves the screen.
    bool step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds, float seconds);
    void results(play::FrontEndWindow& window);
    void drawCurves(play::FrontEndWindow& window);
    void releaseViews();

    gfx::Device& device;
    std::string gameFolder;
    const std::vector<std::string>* lines;
    bool widescreen = false;
    game::career::Career* career = nullptr;
    int slot = -1;
    bool imperial = true;
    std::unique_ptr<game::career::Dynamometer> dynamometer;
    std::unique_ptr<play::ShowroomView> view;
    int shownPhase = 0;
    int curvePoints = 0;
    FrontEndEngine engine;
    float volume = 1;
    // The bank the last `open` started, for the record; empty when no car loaded.
    std::string bank;
};

}  // namespace tarnvale
