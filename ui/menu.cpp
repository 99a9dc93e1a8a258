/*
 * Runs the menus of a window: selection, scrolling, and the timing of the highlight, the slide-in
 * and the pulse. WindowMenus builds one Menu per menu element of the layout, restores selections
 * in opened(), saves them in closing(), and passes each step on to its menus. Menu::step() handles
 * the direction code first and then advances the animation values, which are kept as plain numbers
 * for drawing.
 */
#include "ui/menu.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "ui/navigator.h"
#include "ui/ui_screen.h"

namespace frontend {
namespace {

constexpr float kEaseRate = 10;
constexpr float kSlidePerSecond = 8;
constexpr float kPulseRate = 3;

}  // namespace

// The selection is kept when its index still exists, otherwise the first item is taken. Going
// through select() also puts the highlight and the scroll position right for the new list.
void Menu::setItems(std::vector<MenuItem> newItems) {
    items = std::move(newItems);
    select(selected >= 0 && selected < static_cast<int>(items.size()) ? selected : 0);
}

// Jumps without easing. An index out of range becomes 0, even when there are no items, so
// selectedItem() checks the range again.
void Menu::select(int index) {
    if (index < 0 || index >= static_cast<int>(items.size()))
        index = 0;
    selected = index;
    position = static_cast<float>(index);
    scrolled = false;
    bringIntoView(false);
}

// Scrolls by the least that is needed. With rows = 5 and firstRow = 0, selecting 5 changes nothing
// and selecting 6 makes firstRow 1. Zero or fewer rows turn scrolling off.
void Menu::bringIntoView(bool markScrolled) {
    if (rows <= 0) {
        firstRow = 0;
    } else if (selected > firstRow + rows) {
        firstRow = selected - rows;
        scrolled = markScrolled;
    } else if (selected < firstRow) {
        firstRow = selected;
        scrolled = markScrolled;
    }
}

void Menu::setEnabled(int index, bool enabled) {
    if (index >= 0 && index < static_cast<int>(items.size()))
        items[index].enabled = enabled;
}

const MenuItem* Menu::selectedItem() const {
    return selected >= 0 && selected < static_cast<int>(items.size()) ? &items[selected] : nullptr;
}

// Ignores case and returns the first match, or -1.
int Menu::find(const std::string& action) const {
    const std::string wanted = core::toLower(action);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (core::toLower(items[i].action) == wanted)
            return static_cast<int>(i);
    return -1;
}

// Returns whether the selection moved and how many captions slid in during this step. The
// animations advance whatever the code is, so this has to be called every frame.
std::pair<bool, int> Menu::step(UiCode code, float dt) {
    const int count = static_cast<int>(items.size());
    int target = selected;
    if (vertical && (code == UiCode::Up || code == UiCode::Down)) {
        const int direction = code == UiCode::Up ? -1 : 1;
        // Passes over disabled items and stops at the ends without wrapping; if no enabled item
        // lies that way, the selection stays.
        for (int i = selected + direction; i >= 0 && i < count; i += direction)
            if (items[i].enabled) {
                target = i;
                break;
            }
    } else if (!vertical && (code == UiCode::Left || code == UiCode::Right) && count > 0) {
        // A horizontal menu moves by one and does not look at enabled.
        target = std::clamp(selected + (code == UiCode::Left ? -1 : 1), 0, count - 1);
    }
    const bool moved = target != selected;
    if (moved) {
        selected = target;
        // Cleared only on a move, so the flag keeps describing the latest move until the next one.
        scrolled = false;
        bringIntoView(true);
    }

    // The cap keeps dt * kEaseRate at 1 or below, so after a long frame the highlight lands on the
    // selected item and does not shoot past it.
    dt = std::clamp(dt, 0.0f, 0.1f);
    position += (static_cast<float>(selected) - position) * dt * kEaseRate;
    shown = std::min(shown + dt * kSlidePerSecond, static_cast<float>(count));
    int slid = 0;
    // nextSlide counts from 1 and is the next item to arrive, so each item is passed once per
    // slide-in. Items with an empty or "-1" caption, or at or beyond slideLimit, are passed
    // without being counted.
    while (nextSlide <= count && static_cast<float>(nextSlide) <= shown) {
        const std::string& caption = items[nextSlide - 1].caption;
        if (!caption.empty() && caption != "-1" && static_cast<float>(nextSlide) < slideLimit)
            ++slid;
        ++nextSlide;
    }
    // Falls from 1 to -1 and jumps back to 1. captionAlpha() uses the absolute value, so the jump
    // is not visible and the brightness dips once per round.
    pulsePhase -= dt * kPulseRate;
    if (pulsePhase < -1)
        pulsePhase = 1;
    return {moved, slid};
}

void Menu::restartSlideIn() {
    shown = 0;
    nextSlide = 1;
}

// Ranges from 0.25 at phase 0 to 1 once the phase is 0.75 or more away from 0.
float Menu::captionAlpha() const { return pulse ? std::clamp(std::fabs(pulsePhase) + 0.25f, 0.25f, 1.0f) : 1; }

WindowMenus::WindowMenus(const assets::UiWindow& window) {
    for (const assets::UiElement& element : window.elements) {
        if (core::toLower(element.kind) != "menu")
            continue;
        Menu menu;
        const assets::UiProperty* type = element.find("MenuType");
        // Vertical unless the layout says "horizontal"; a missing or different type counts as
        // vertical.
        menu.vertical = !(type && !type->args.empty() && core::toLower(type->args[0]) == "horizontal");
        std::vector<MenuItem> items;
        int initial = 0;
        for (const assets::UiProperty& property : element.properties) {
            const std::string name = core::toLower(property.name);
            // Word n of the layout's numbering counts from 1; the first words of a textured item
            // belong to its drawing.
            const std::size_t first = name == "additem" ? 0 : name == "addtextureditem" ? 2 : std::string::npos;
            if (first != std::string::npos) {
                // The words are caption, value, action and help caption in that order, so the
                // action is words[2] for "additem" and words[4] for "addtextureditem".
                MenuItem item;
                const auto& words = property.args;
                if (first < words.size())
                    item.caption = words[first];
                item.value = scene::layoutFloat(&property, first + 1, 0);
                if (first + 2 < words.size())
                    item.action = words[first + 2];
                item.helpCaption = scene::layoutInt(&property, first + 3, -1, -1);
                items.push_back(item);
            } else if (name == "selectitem") {
                initial = scene::layoutInt(&property, 0, initial, 0);
            }
        }
        // The items must be set first, because select() checks the index against them.
        menu.setItems(std::move(items));
        menu.select(initial);
        // ids, menus and initialSelections run in parallel, and one index serves all three.
        ids.push_back(element.id);
        menus.push_back(std::move(menu));
        initialSelections.push_back(initial);
    }
}

// Returns null for an unknown id. The pointer leads into the vector, so it holds only while no
// menu is added.
Menu* WindowMenus::find(const std::string& id) {
    const std::string wanted = core::toLower(id);
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (core::toLower(ids[i]) == wanted)
            return &menus[i];
    return nullptr;
}

void WindowMenus::opened(const Navigator& navigator, const std::string& window) {
    for (std::size_t i = 0; i < menus.size(); ++i) {
        // select() checks the recalled index, so one that no longer fits the menu falls back to
        // the first item.
        menus[i].select(navigator.recall(window, ids[i], initialSelections[i]));
        menus[i].restartSlideIn();
    }
}

void WindowMenus::closing(Navigator& navigator, const std::string& window) const {
    for (std::size_t i = 0; i < menus.size(); ++i)
        navigator.remember(window, ids[i], menus[i].selected);
}

// Only the ids are stored; they are looked up at every step, and a pair with an unknown id is
// passed over.
void WindowMenus::follow(const std::string& follower, const std::string& leader) {
    followers.emplace_back(follower, leader);
}

std::pair<bool, int> WindowMenus::step(UiCode code, float dt, const std::function<bool(const std::string&)>& active) {
    bool moved = false;
    int slid = 0;
    for (std::size_t i = 0; i < menus.size(); ++i) {
        // Menus that are not active still step, with no direction, so that their animations go on.
        // Without an active function all menus get the code.
        const auto [menuMoved, menuSlid] = menus[i].step(!active || active(ids[i]) ? code : UiCode::None, dt);
        moved = moved || menuMoved;
        slid += menuSlid;
    }
    // Done after all menus have moved, so followers see this step's selection. Pairs run in the
    // order they were added: if B follows A and C follows B, C keeps up in the same step only when
    // B's pair came first.
    for (const auto& [follower, leader] : followers) {
        Menu* following = find(follower);
        const Menu* leading = find(leader);
        if (following && leading)
            following->select(leading->selected);
    }
    return {moved, slid};
}

}  // namespace frontend
