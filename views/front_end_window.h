// One of the game's windows on screen with its behaviour: the screen that draws it, its menus,
// its element transitions and the movies its movie elements play. Every screen family works on
// these; the message box and the race's pause menu make their own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/gfx_device.h"
#include "ui/menu.h"
#include "ui/navigator.h"
#include "ui/transition.h"
#include "ui/ui_screen.h"
#include "views/screen_settings.h"

namespace play {

class MoviePlayer;

class FrontEndWindow {
public:
    // Loads the layout `file`, or the one named `name` when `file` is empty; throws
    // std::runtime_error when it does not exist.
    FrontEndWindow(gfx::Device& device, const ScreenSettings& settings, std::string name, const std::string& file);
    FrontEndWindow(const FrontEndWindow&) = delete;
    FrontEndWindow& operator=(const FrontEndWindow&) = delete;

    void setMovie(const std::string& element, const std::string& movie);
    void setMovie(const std::string& element, const std::string& movie, bool loop);
    // The movie of the first movie element that names one.
    std::string movie() const;
    // True when at least one item was removed.
    bool eraseMenuItem(const std::string& menu, const std::string& action);
    void eraseLastMenuItem(const std::string& menu);
    void eraseMenuItemAt(const std::string& menu, std::size_t index);
    void opened(const frontend::Navigator& navigator);
    void closing(frontend::Navigator& navigator) const;
    // A code finishes running transitions and still moves the menus; whether a selection moved
    // and how many items slid in.
    std::pair<bool, int> step(frontend::UiCode code, float dt);
    // Hands looks, menu views and movie textures to the screen, draws it, then advances the
    // transitions by dt.
    void draw(gfx::Device& device, MoviePlayer& player, float width, float height, float clock, float dt);

    std::string name;
    std::unique_ptr<scene::UiScreen> screen;
    std::unique_ptr<frontend::WindowMenus> menus;
    std::unique_ptr<frontend::WindowTransitions> transitions;

private:
    std::map<std::string, std::string> movies;
    std::map<std::string, bool> movieLoops;
};

}  // namespace play
