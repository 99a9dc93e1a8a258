// Menus built from the game's window layouts: the items of each "menu" element, the selection
// moved by menu codes without wrap-around, scrolling of long menus, and the eased selection,
// slide-in and caption pulse that the drawing reads. Selections survive closing a window through
// the navigator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/ui_window.h"
#include "ui/menu_input.h"

namespace frontend {

class Navigator;

struct MenuItem {
    std::string caption;  // caption line number as written; "-1" or empty for no label
    float value = 0;
    std::string action;
    std::int32_t helpCaption = -1;
    bool enabled = true;
};

class Menu {
public:
    // Keeps the selection when it is still an item, else selects item 0.
    void setItems(std::vector<MenuItem> items);
    // An index outside the items selects item 0; no easing.
    void select(int index);
    void setEnabled(int index, bool enabled);
    const MenuItem* selectedItem() const;
    int find(const std::string& action) const;
    // Whether the selection moved, and how many labelled items slid in during the step.
    std::pair<bool, int> step(UiCode code, float dt);
    void restartSlideIn();
    float captionAlpha() const;

    bool vertical = true;
    std::vector<MenuItem> items;
    std::int32_t selected = 0;
    float position = 0;
    float shown = 0;
    std::int32_t nextSlide = 1;
    bool pulse = true;
    float pulsePhase = 1;
    std::int32_t rows = 0;
    std::int32_t firstRow = 0;
    float slideLimit = 1e30f;
    bool scrolled = false;

private:
    void bringIntoView(bool markScrolled);
};

class WindowMenus {
public:
    explicit WindowMenus(const assets::UiWindow& window);

    Menu* find(const std::string& id);
    // Restores each menu's remembered selection (else the layout's "selectitem") and restarts
    // the slide-in.
    void opened(const Navigator& navigator, const std::string& window);
    void closing(Navigator& navigator, const std::string& window) const;
    void follow(const std::string& follower, const std::string& leader);
    // A menu whose id `active` refuses gets no code but still animates.
    std::pair<bool, int> step(UiCode code, float dt, const std::function<bool(const std::string&)>& active);

    std::vector<std::string> ids;
    std::vector<Menu> menus;
    std::vector<int> initialSelections;
    std::vector<std::pair<std::string, std::string>> followers;
};

}  // namespace frontend
