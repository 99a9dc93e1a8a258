// What the tests of the menu screen families share: window layouts written into a game folder
// in code and opened as real front-end windows over the recording device, the game's text
// lines as "L<n>", and the UI sounds they play collected by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/layers.h"
#include "gamedata/languages.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "ui/menu_input.h"
#include "views/front_end_window.h"

namespace menu_testing {

// Text line n reads "L<n>", so a test sees which line an element shows.
inline std::vector<std::string> numberedLines(std::size_t count) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back("L" + std::to_string(i));
    return lines;
}

// A button with its neighbours by direction ("up", "down", "left", "right"; empty for none).
inline assets::UiElement button(const std::string& id, float y, const std::string& up = "",
                                const std::string& down = "", const std::string& left = "",
                                const std::string& right = "") {
    std::vector<std::string> properties;
    if (!up.empty())
        properties.push_back("UpButton " + up);
    if (!down.empty())
        properties.push_back("DownButton " + down);
    if (!left.empty())
        properties.push_back("LeftButton " + left);
    if (!right.empty())
        properties.push_back("RightButton " + right);
    return testing_support::uiElement("Button", id, 0.1f, y, 0.3f, 0.05f, properties);
}

// Buttons chained top to bottom by their up and down neighbours, from y 0.1 in steps of 0.05.
inline std::vector<assets::UiElement> buttonColumn(const std::vector<std::string>& ids) {
    std::vector<assets::UiElement> column;
    for (std::size_t i = 0; i < ids.size(); ++i)
        column.push_back(button(ids[i], 0.1f + 0.05f * static_cast<float>(i), i > 0 ? ids[i - 1] : "",
                                i + 1 < ids.size() ? ids[i + 1] : ""));
    return column;
}

inline assets::UiElement textElement(const std::string& id, float y = 0.5f,
                                     const std::vector<std::string>& properties = {}) {
    return testing_support::uiElement("Text", id, 0.5f, y, 0.3f, 0.05f, properties);
}

// A menu whose items are "additem <caption> <value> <action>" lines.
inline assets::UiElement menuElement(const std::string& id, const std::vector<std::string>& actions) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < actions.size(); ++i)
        items.push_back("additem " + std::to_string(i) + " " + std::to_string(i) + " " + actions[i]);
    return testing_support::uiElement("Menu", id, 0.1f, 0.1f, 0.5f, 0.8f, items);
}

class MenuScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets::setLanguage(assets::englishLanguage());
        device.beginFrame(gfx::FrameParams{});
        sounds.sink = [this](const std::string& name) { played.push_back(name); };
    }
    void TearDown() override {
        assets::setLanguage(assets::englishLanguage());
        core::setLayers({});
    }

    // Adds a window layout; every layout must be given before the first window opens.
    void layout(const std::string& name, const std::vector<assets::UiElement>& elements,
                const std::vector<std::string>& captions = {}) {
        assets::UiWindow window;
        window.elements = elements;
        game.window(name, window);
        if (!captions.empty())
            game.captions("english", name, "eng", captions);
    }
    std::unique_ptr<play::FrontEndWindow> open(const std::string& name) {
        if (settings.gameFolder.empty())
            settings.gameFolder = game.write(dir).string();
        return std::make_unique<play::FrontEndWindow>(device, settings, name, "");
    }
    // Lets a tenth of a second pass for the sound player, so that a repeated sound is heard again.
    void later() { sounds.clock += 0.1; }
    int timesPlayed(const std::string& name) const {
        return static_cast<int>(std::count(played.begin(), played.end(), name));
    }

    testing_support::TempDir dir;
    testing_support::UiGame game;
    testing_support::RecordingDevice device;
    play::ScreenSettings settings;
    frontend::UiSounds sounds;
    std::vector<std::string> played;
};

}  // namespace menu_testing
