// Keyboard focus among the "button" elements of a window, moved by direction codes along the
// neighbour names each button's layout gives.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gamedata/ui_window.h"
#include "ui/menu_input.h"

namespace frontend {

class ButtonFocus {
public:
    struct Button {
        std::string id;  // as written
        std::map<UiCode, std::string> neighbours;  // lower-cased ids
        bool hidden = false;
    };

    // The first button with "Highlight" has the focus, else the first button.
    explicit ButtonFocus(const assets::UiWindow& window);

    Button* find(const std::string& id);
    bool focused(const std::string& id) const;
    void focus(const std::string& id);
    void setHidden(const std::string& id, bool hidden);
    void setNeighbour(const std::string& id, UiCode code, const std::string& neighbour);
    // One button at most per step; a missing or hidden neighbour blocks the move.
    bool step(UiCode code);

    std::map<std::string, Button> buttons;
    std::vector<std::string> order;
    std::string current;
};

}  // namespace frontend
