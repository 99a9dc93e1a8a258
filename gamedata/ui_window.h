// The game's window layout texts (".ui" in "ui.dat"): elements with a kind, an id, a rectangle
// in fractions of the screen and property lines, as written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct UiProperty {
    std::string name;               // the line's first word
    std::vector<std::string> args;  // the other words
};

struct UiElement {
    std::string kind;  // the opening keyword without "Begin"
    std::string id;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    std::vector<UiProperty> properties;

    // The first property with this name, ignoring ASCII case; null when there is none.
    const UiProperty* find(const std::string& name) const;
};

struct UiWindow {
    std::int32_t nextStringId = 0;
    std::vector<UiElement> elements;

    // The first element with this id, ignoring ASCII case; null when there is none.
    const UiElement* find(const std::string& id) const;
};

// Errors read: the name, ":", the 1-based line number, ": " and the fault.
UiWindow parseUiWindow(const std::string& text, const std::string& name);

}  // namespace assets
