/*
 * Passes the HUD's calls on to one UiScreen. Apart from has, addBox and setMenuItems, each method
 * forwards to the screen's function of the same name and keeps nothing here. addBox adds an
 * element to the window's own list, and setMenuItems writes the state kept for the id. screen_ is
 * neither owned nor checked for null, so it has to be valid before the first call.
 */
#include "session/hud_window.h"

#include <utility>

#include "ui/ui_screen.h"

namespace play {

bool HudWindow::has(const std::string& id) const { return screen_->window.find(id) != nullptr; }
void HudWindow::setText(const std::string& id, const std::string& text) { screen_->setText(id, text); }
void HudWindow::setVisible(const std::string& id, bool visible) { screen_->setVisible(id, visible); }
void HudWindow::setValue(const std::string& id, float value) { screen_->setValue(id, value); }
void HudWindow::setTexture(const std::string& id, const std::string& texture) { screen_->setTexture(id, texture); }
void HudWindow::setColour(const std::string& id, const float* rgba) { screen_->setColour(id, rgba); }
void HudWindow::setTextColour(const std::string& id, const float* rgba) { screen_->setTextColour(id, rgba); }
void HudWindow::setNeedleColour(const std::string& id, const float* rgba) { screen_->setNeedleColour(id, rgba); }
void HudWindow::setAlpha(const std::string& id, float alpha) { screen_->setAlpha(id, alpha); }
void HudWindow::setRect(const std::string& id, float x, float y, float width, float height) {
    screen_->setRect(id, x, y, width, height);
}
void HudWindow::setUVs(const std::string& id, float left, float right, float top, float bottom) {
    screen_->setUVs(id, left, right, top, bottom);
}
void HudWindow::setFixedWidth(const std::string& id, float width) { screen_->setFixedWidth(id, width); }

void HudWindow::addBox(const std::string& id, float x, float y, float width, float height,
                       const std::string& texture) {
    // The screen draws its elements in list order, so a box appended here draws above the
    // layout; a second box of the same id shares the one state kept for that id.
    assets::UiElement box;
    box.kind = "Box";
    box.id = id;
    box.x = x;
    box.y = y;
    box.w = width;
    box.h = height;
    // Layout properties are text, with colours from 0 to 255, unlike the 0 to 1 floats that
    // setColour takes.
    box.properties.push_back({"Colour", {"255", "255", "255", "255"}});
    box.properties.push_back({"Texture", {texture}});
    screen_->window.elements.push_back(std::move(box));
}

// Replaces the whole list and leaves the selection alone. itemsSet is raised for an empty list
// too, which keeps an emptied menu distinct from one never filled.
void HudWindow::setMenuItems(const std::string& id, std::vector<std::string> items) {
    scene::UiScreen::State& state = screen_->state(id);
    state.itemsSet = true;
    state.items = std::move(items);
}

void HudWindow::setSelected(const std::string& id, int index) { screen_->setSelected(id, index); }

}  // namespace play
