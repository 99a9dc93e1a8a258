/*
 * Keeps track of which button of a window has the focus and moves it by direction codes. The
 * constructor turns the layout's button elements into a map keyed by lower-cased id, and step()
 * then follows the neighbour ids stored there. Ids are compared without regard to case, while the
 * current id keeps the spelling of the layout. An empty current id means that nothing has the
 * focus.
 */
#include "ui/button_focus.h"

#include "core/text.h"

namespace frontend {

ButtonFocus::ButtonFocus(const assets::UiWindow& window) {
    const std::pair<const char*, UiCode> directions[] = {
        {"upbutton", UiCode::Up}, {"downbutton", UiCode::Down}, {"leftbutton", UiCode::Left},
        {"rightbutton", UiCode::Right}};
    bool chosen = false;
    for (const assets::UiElement& element : window.elements) {
        if (core::toLower(element.kind) != "button")
            continue;
        Button button;
        button.id = element.id;
        // A direction whose property is missing or has no argument gets no entry, and step() then
        // refuses that direction.
        for (const auto& [name, code] : directions)
            if (const assets::UiProperty* property = element.find(name); property && !property->args.empty())
                button.neighbours[code] = core::toLower(property->args[0]);
        if (!chosen && element.find("Highlight")) {
            current = element.id;
            chosen = true;
        }
        order.push_back(element.id);
        buttons[core::toLower(element.id)] = button;
    }
    if (!chosen && !order.empty())
        current = order.front();
}

// Returns null for an unknown id. The pointer leads into the map and stays good when other buttons
// are inserted.
ButtonFocus::Button* ButtonFocus::find(const std::string& id) {
    const auto found = buttons.find(core::toLower(id));
    return found == buttons.end() ? nullptr : &found->second;
}

bool ButtonFocus::focused(const std::string& id) const {
    return !current.empty() && core::toLower(current) == core::toLower(id);
}

// An unknown id leaves the focus where it was.
void ButtonFocus::focus(const std::string& id) {
    if (const Button* button = find(id))
        current = button->id;
}

void ButtonFocus::setHidden(const std::string& id, bool hidden) {
    if (Button* button = find(id))
        button->hidden = hidden;
}

void ButtonFocus::setNeighbour(const std::string& id, UiCode code, const std::string& neighbour) {
    if (Button* button = find(id))
        button->neighbours[code] = core::toLower(neighbour);
}

bool ButtonFocus::step(UiCode code) {
    if (code != UiCode::Up && code != UiCode::Down && code != UiCode::Left && code != UiCode::Right)
        return false;
    // With no buttons the current id is empty, so nothing is found and the step fails.
    const Button* from = find(current);
    if (!from)
        return false;
    const auto next = from->neighbours.find(code);
    if (next == from->neighbours.end())
        return false;
    // The neighbour is stored by name and looked up only now, so a layout may name a button that
    // comes later or does not exist. The search does not go on past a hidden button.
    const Button* to = find(next->second);
    if (!to || to->hidden)
        return false;
    current = to->id;
    return true;
}

}  // namespace frontend
