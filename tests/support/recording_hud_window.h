// A HUD window that draws nothing and keeps every call, by lower-cased element id, for the tests
// of the HUD presenter.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "session/hud_window.h"

namespace testing_support {

class RecordingHudWindow : public game::HudWindow {
public:
    struct Element {
        std::string text;
        std::vector<std::string> texts;  // every text set, in order
        bool visible = true;
        bool visibleSet = false;
        float value = 0;
        bool valueSet = false;
        std::string texture;
        std::array<float, 4> colour{};
        bool colourSet = false;
        std::array<float, 4> textColour{};
        bool textColourSet = false;
        std::array<float, 4> needleColour{};
        bool needleColourSet = false;
        float alpha = 1;
        std::array<float, 4> rect{};
        bool rectSet = false;
        std::array<float, 4> uvs{0, 1, 0, 1};
        float fixedWidth = 0;
        std::vector<std::string> items;
        bool itemsSet = false;
        int selected = 0;
    };
    struct Box {
        std::string id;
        std::array<float, 4> rect{};
        std::string texture;
    };

    // `layoutIds`: the ids `has` answers true for besides the added boxes.
    explicit RecordingHudWindow(std::set<std::string> layoutIds = {});

    bool has(const std::string& id) const override;
    void setText(const std::string& id, const std::string& text) override;
    void setVisible(const std::string& id, bool visible) override;
    void setValue(const std::string& id, float value) override;
    void setTexture(const std::string& id, const std::string& texture) override;
    void setColour(const std::string& id, const float* rgba) override;
    void setTextColour(const std::string& id, const float* rgba) override;
    void setNeedleColour(const std::string& id, const float* rgba) override;
    void setAlpha(const std::string& id, float alpha) override;
    void setRect(const std::string& id, float x, float y, float width, float height) override;
    void setUVs(const std::string& id, float left, float right, float top, float bottom) override;
    void setFixedWidth(const std::string& id, float width) override;
    void addBox(const std::string& id, float x, float y, float width, float height,
                const std::string& texture) override;
    void setMenuItems(const std::string& id, std::vector<std::string> items) override;
    void setSelected(const std::string& id, int index) override;

    // The element's record (made empty when the id was never touched).
    Element& operator[](const std::string& id);
    // How often a text was set on the element.
    int timesShown(const std::string& id, const std::string& text);

    std::map<std::string, Element> elements;
    std::vector<Box> boxes;
    std::set<std::string> layout;
};

}  // namespace testing_support
