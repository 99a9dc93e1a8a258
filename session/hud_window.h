// The race HUD's window interface: the HUD presenter drives a window only through element ids,
// texts, numbers and colours, and play::HudWindow carries each call to one of the game's windows.
#pragma once

#include <string>
#include <vector>

namespace scene {
class UiScreen;
}

namespace game {

// Element ids compare ignoring ASCII case; rectangles are fractions of the window; colours are
// four floats (red, green, blue, alpha, 0 to 1) copied by the callee. No call fails for an
// unknown id: the state waits for an element of that id.
class HudWindow {
public:
    virtual ~HudWindow() {}
    virtual bool has(const std::string& id) const = 0;
    virtual void setText(const std::string& id, const std::string& text) = 0;
    virtual void setVisible(const std::string& id, bool visible) = 0;
    virtual void setValue(const std::string& id, float value) = 0;
    virtual void setTexture(const std::string& id, const std::string& texture) = 0;
    virtual void setColour(const std::string& id, const float* rgba) = 0;
    virtual void setTextColour(const std::string& id, const float* rgba) = 0;
    virtual void setNeedleColour(const std::string& id, const float* rgba) = 0;
    virtual void setAlpha(const std::string& id, float alpha) = 0;
    virtual void setRect(const std::string& id, float x, float y, float width, float height) = 0;
    // Left u, right u, top v, bottom v, as the layout's "UVs" property orders them.
    virtual void setUVs(const std::string& id, float left, float right, float top, float bottom) = 0;
    virtual void setFixedWidth(const std::string& id, float width) = 0;
    // Appends a white textured box with this id above every element of the layout.
    virtual void addBox(const std::string& id, float x, float y, float width, float height,
                        const std::string& texture) = 0;
    virtual void setMenuItems(const std::string& id, std::vector<std::string> items) = 0;
    virtual void setSelected(const std::string& id, int index) = 0;
};

}  // namespace game

namespace play {

// The HUD window interface over one loaded game window, which must outlive it.
class HudWindow : public game::HudWindow {
public:
    explicit HudWindow(scene::UiScreen* screen) : screen_(screen) {}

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

private:
    scene::UiScreen* screen_;
};

}  // namespace play
