/*
 * Keeps the latest state of each HUD element, and the history of its texts, so that a test can ask
 * what the presenter did. The setters go through operator[], which lower-cases the id and makes
 * the record on first use, so ids differing only in case share one record. Where an element has a
 * "Set" flag, it tells a value that was given from an untouched default. The ids `has` knows are a
 * separate set, so setting something on an element doesn't make it exist in the layout.
 */
#include "tests/support/recording_hud_window.h"

#include <algorithm>

#include "core/text.h"

namespace testing_support {

namespace {

// The caller must pass four floats; they are copied, so the pointer isn't kept.
std::array<float, 4> copyOf(const float* rgba) { return {rgba[0], rgba[1], rgba[2], rgba[3]}; }

}  // namespace

RecordingHudWindow::RecordingHudWindow(std::set<std::string> layoutIds) {
    for (const std::string& id : layoutIds)
        layout.insert(core::toLower(id));
}

RecordingHudWindow::Element& RecordingHudWindow::operator[](const std::string& id) {
    return elements[core::toLower(id)];
}

bool RecordingHudWindow::has(const std::string& id) const { return layout.count(core::toLower(id)) != 0; }

void RecordingHudWindow::setText(const std::string& id, const std::string& text) {
    Element& e = (*this)[id];
    e.text = text;
    // Setting the same text again adds another entry, which is what timesShown counts.
    e.texts.push_back(text);
}

void RecordingHudWindow::setVisible(const std::string& id, bool visible) {
    Element& e = (*this)[id];
    e.visible = visible;
    e.visibleSet = true;
}

void RecordingHudWindow::setValue(const std::string& id, float value) {
    Element& e = (*this)[id];
    e.value = value;
    e.valueSet = true;
}

void RecordingHudWindow::setTexture(const std::string& id, const std::string& texture) { (*this)[id].texture = texture; }

void RecordingHudWindow::setColour(const std::string& id, const float* rgba) {
    Element& e = (*this)[id];
    e.colour = copyOf(rgba);
    e.colourSet = true;
}

void RecordingHudWindow::setTextColour(const std::string& id, const float* rgba) {
    Element& e = (*this)[id];
    e.textColour = copyOf(rgba);
    e.textColourSet = true;
}

void RecordingHudWindow::setNeedleColour(const std::string& id, const float* rgba) {
    Element& e = (*this)[id];
    e.needleColour = copyOf(rgba);
    e.needleColourSet = true;
}

void RecordingHudWindow::setAlpha(const std::string& id, float alpha) { (*this)[id].alpha = alpha; }

void RecordingHudWindow::setRect(const std::string& id, float x, float y, float width, float height) {
    Element& e = (*this)[id];
    e.rect = {x, y, width, height};
    e.rectSet = true;
}

void RecordingHudWindow::setUVs(const std::string& id, float left, float right, float top, float bottom) {
    (*this)[id].uvs = {left, right, top, bottom};
}

void RecordingHudWindow::setFixedWidth(const std::string& id, float width) { (*this)[id].fixedWidth = width; }

void RecordingHudWindow::addBox(const std::string& id, float x, float y, float width, float height,
                                const std::string& texture) {
    // The box keeps its id as written and only the layout gets it in lower case. Adding the same
    // id twice leaves two boxes but one layout entry.
    boxes.push_back({id, {x, y, width, height}, texture});
    layout.insert(core::toLower(id));
}

void RecordingHudWindow::setMenuItems(const std::string& id, std::vector<std::string> items) {
    Element& e = (*this)[id];
    e.items = std::move(items);
    e.itemsSet = true;
}

void RecordingHudWindow::setSelected(const std::string& id, int index) { (*this)[id].selected = index; }

int RecordingHudWindow::timesShown(const std::string& id, const std::string& text) {
    // Looking up an untouched id creates its empty record, which is why this method isn't const.
    // Texts are compared exactly, case included.
    const Element& e = (*this)[id];
    return static_cast<int>(std::count(e.texts.begin(), e.texts.end(), text));
}

}  // namespace testing_support
