// One of the game's windows on screen with its behaviour: the screen that draws it, its menus,
// its element transitions and the movies its movie elements play. Every screen family works on
// these; the message box and the race's pause menu make their own.
#pragma once

#include <map>
#include <set>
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
    // As above, but a layout that cannot be loaded (the game lacks it, or it is damaged) leaves the
    // window empty: it draws nothing and has no menus, and `missing` says why.
    struct OrEmpty {};
    FrontEndWindow(gfx::Device& device, const ScreenSettings& settings, std::string name, const std::string& file,
                   OrEmpty);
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
    // Why the layout could not be loaded; empty when it was.
    std::string missing;
    std::unique_ptr<scene::UiScreen> screen;
    std::unique_ptr<frontend::WindowMenus> menus;
    std::unique_ptr<frontend::WindowTransitions> transitions;

private:
    void prepare(const ScreenSettings& settings);

    std::map<std::string, std::string> movies;
    std::map<std::string, bool> movieLoops;
};

// Windows that could not be shown, each logged as an error once: `owner` begins the line, which
// names the window and the reason.
class MissingWindows {
public:
    explicit MissingWindows(std::string owner) : owner_(std::move(owner)) {}
    // Logs the window's reason the first time that window is noted.
    void note(const std::string& window, const std::string& why);
    bool noted(const std::string& window) const;

private:
    std::string owner_;
    std::set<std::string> noted_;
};

// A window drawn on its own, or an empty one (noted in `missing`) when the game's files cannot
// give it.
std::unique_ptr<scene::UiScreen> loadScreen(gfx::Device& device, const std::string& gameFolder,
                                            const std::string& name, MissingWindows& missing);
// The window as FrontEndWindow's OrEmpty constructor loads it; an empty one is noted in `missing`.
std::unique_ptr<FrontEndWindow> loadWindow(gfx::Device& device, const ScreenSettings& settings, const std::string& name,
                                           MissingWindows& missing);

}  // namespace play
