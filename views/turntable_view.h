// One car spinning on a turntable inside a menu element. The menus switch cars on every cursor
// move, so `show` only records the wish: the car's archive is read on the job worker while the
// current car fades out, and the new car is built once it is hidden and its read has finished.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "core/game_files.h"
#include "core/jobs.h"
#include "core/math.h"
#include "gamedata/car_look.h"
#include "platform/gfx_device.h"
#include "scene/car_model.h"
#include "scene/prop_model.h"
#include "ui/ui_screen.h"
#include "views/menu_view.h"

namespace play {

class TurntableView {
public:
    struct Style {
        float startAngle = -2.64f;
        float spinRate = -0.4f;  // radians per second
        std::array<float, 3> eye{0, 180, -760};  // the camera looks at (0, 20, 0)
        float fieldOfView = 0.6f;
        bool reflection = true;
        bool props = true;  // load and draw the shadow and the neon
    };

    struct Wanted {
        std::string car;
        assets::CarLook look;
    };

    // One read-ahead of a car's archive. The job writes only `preread`; the main thread reads it
    // once the ticket is done.
    struct Reading {
        std::string car;
        scene::CarModel::PreRead preread;
        core::Jobs::Ticket ticket;
    };

    // Waits for the reading's job before it goes, so the job never writes into freed memory.
    struct WaitingDelete {
        void operator()(Reading* reading) const;
    };

    TurntableView(gfx::Device& device, const std::string& gameFolder, bool widescreen);
    TurntableView(gfx::Device& device, const std::string& gameFolder, bool widescreen, const Style& style);
    ~TurntableView();
    TurntableView(const TurntableView&) = delete;
    TurntableView& operator=(const TurntableView&) = delete;

    // Asks for a car, replacing an earlier wish.
    void show(const std::string& car, const assets::CarLook& look);
    // Starts the read-ahead of the wanted car unless it is read already or another read runs.
    void read();
    // Hides the car until the next one is installed.
    void restart();
    void step(float dt);
    // Builds the wanted car from its read on the main thread.
    void install();
    void draw(gfx::Device& target, const scene::UiScreen::ViewRect& rect) const;

    gfx::Device& device;
    bool widescreen = false;
    Style style;
    std::string gameFolder;
    core::GameFiles files;
    OwnedTexture environment;
    std::unique_ptr<scene::CarModel> car;
    std::unique_ptr<scene::PropModel> shadow;
    std::unique_ptr<scene::PropModel> neon;
    bool neonOn = false;
    std::array<float, 4> neonColour{1, 1, 1, 1};
    core::Mat4 neonMatrix;
    gfx::Atmosphere atmosphere;
    std::optional<Wanted> wanted;
    std::unique_ptr<Reading, WaitingDelete> reading;
    float fade = 0.6f;  // 0 hidden to 1 shown; the screens cover the insert by it
    float angle = 0;
    std::minstd_rand random;
};

}  // namespace play
