// Race drawing that needs no HUD window: the pixel-font HUD (lap, time, place, speed, gear, the
// countdown and the finish), the pressure marks above computer cars and the name tags above cars.
#pragma once

#include <string>
#include <vector>

#include "core/math.h"
#include "platform/gfx_device.h"
#include "views/pixel_font.h"

namespace game {
class RaceSession;
}

namespace scene {
class UiScreen;
}

namespace play {

// The built-in font's HUD, laid out in a virtual screen 720 units high and 720 x the output's
// aspect ratio wide.
class Hud {
public:
    explicit Hud(gfx::Device& device) : font_(device) {}

    // `recording` and `replay`: the race driver's recording and replay-showing states.
    void draw(gfx::Device& device, const game::RaceSession& session, bool recording, bool replay) const;

private:
    PixelFont font_;
};

// The camera of the frame, for placing marks and tags over the cars.
struct PanicView {
    core::Mat4 view;  // world to camera: x right, y up, z forward
    float hfov = 0;   // full angles, radians
    float vfov = 0;
    float width = 0;  // output pixels
    float height = 0;
};

struct NameTag {
    std::string first;
    std::string second;
    std::string third;
    std::string fourth;
    bool plain = false;  // drawn in white
};

// A "!" above every computer car whose driver is under heavy pressure.
void drawPanicMarks(gfx::Device& device, scene::UiScreen& screen, const game::RaceSession& session,
                    const PanicView& view);
// Up to four lines above each car that has a tag (tags in the order of the session's cars).
void drawNameTags(gfx::Device& device, scene::UiScreen& screen, const game::RaceSession& session,
                  const PanicView& view, const std::vector<NameTag>& tags);

// The pixel HUD's time text: "m:ss.hh", rounded to hundredths; "-:--.--" for a negative time.
std::string pixelHudTime(float seconds);

}  // namespace play
