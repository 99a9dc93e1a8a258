// What the UI screen tests share: a game folder with "ui.dat" built in code, a recording device,
// the log, and reading a recorded quad back as output pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/layers.h"
#include "gamedata/languages.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "ui/ui_screen.h"

namespace ui_testing {

// A recorded quad as output pixels: its top-left corner and its size.
struct PixelQuad {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

inline PixelQuad pixelQuad(const gfx::DrawCall& call, float outputWidth, float outputHeight) {
    const core::Mat4& m = call.model;
    return {(m.at(0, 3) + 1) * outputWidth / 2, (1 - m.at(1, 3)) * outputHeight / 2, m.at(0, 0) * outputWidth / 2,
            -m.at(1, 1) * outputHeight / 2};
}

class UiScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets::setLanguage(assets::englishLanguage());
        device.beginFrame(gfx::FrameParams{});
    }
    void TearDown() override {
        assets::setLanguage(assets::englishLanguage());
        core::setLayers({});
        scene::UiScreen::setPromptPictures({});
    }

    // A window "test" holding the elements, with the game's English captions.
    std::unique_ptr<scene::UiScreen> screenWith(const std::vector<assets::UiElement>& elements,
                                                const std::vector<std::string>& captionLines = {}) {
        assets::UiWindow layout;
        layout.elements = elements;
        game.window("test", layout);
        if (!captionLines.empty())
            game.captions("english", "test", "eng", captionLines);
        return open("test");
    }

    // Each call writes the game into a folder of its own: archives stay cached by path.
    std::unique_ptr<scene::UiScreen> open(const std::string& window, const std::string& language = "") {
        folders_.push_back(std::make_unique<testing_support::TempDir>());
        return std::make_unique<scene::UiScreen>(device, game.write(*folders_.back()).string(), window, language);
    }

    // The draws recorded since the last call.
    std::vector<gfx::DrawCall> takeDraws() {
        std::vector<gfx::DrawCall> taken(device.draws.begin() + static_cast<std::ptrdiff_t>(seen_), device.draws.end());
        seen_ = device.draws.size();
        return taken;
    }

    testing_support::TempDir dir;
    testing_support::UiGame game;
    testing_support::RecordingDevice device;
    testing_support::LogCapture log;

private:
    std::size_t seen_ = 0;
    std::vector<std::unique_ptr<testing_support::TempDir>> folders_;
};

}  // namespace ui_testing
