// A window of one greenMenu (tests/support/ui_game.h) and reading it back drawn at 1280 x 720:
// its rows of 39 pixels start at y 72, and each row's first glyph stands at x 128 + 10 + 8.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/gfx_device.h"
#include "tests/support/gpu_test.h"
#include "tests/support/ui_game.h"

namespace testing_support {

// The window `name` of one greenMenu of `actions`, its English captions all "aaaa", and the
// menu's font "body" of block glyphs for "a".
inline void addGreenMenuWindow(UiGame& game, const std::string& name, const std::vector<std::string>& actions) {
    assets::UiWindow window;
    window.elements = {greenMenu(actions)};
    game.window(name, window);
    game.captions("english", name, "eng", {"aaaa"});
    game.font("body", 800, blockFont("a", 16, 20, 20, 24));
}

// The red, green and blue of the first glyph of row `row`.
inline std::array<int, 3> greenMenuGlyph(const gfx::Capture& capture, int row) {
    const float centre = 72 + 39.0f * static_cast<float>(row) + 19.5f;
    return pixelRgb(capture, 146, static_cast<int>(std::trunc(centre + 6)) - 10);
}

// Row `high` shows the menu's green (its captions pulse, so only the hue is fixed), the other
// rows white.
inline void expectGreenMenuRows(const gfx::Capture& capture, int high, int rows = 3) {
    for (int row = 0; row < rows; ++row) {
        const std::array<int, 3> colour = greenMenuGlyph(capture, row);
        if (row == high) {
            EXPECT_GT(colour[1], 120) << "row " << row;
            EXPECT_LT(colour[0], 40) << "row " << row;
            EXPECT_LT(colour[2], 40) << "row " << row;
        } else {
            for (int c = 0; c < 3; ++c)
                EXPECT_GT(colour[c], 200) << "row " << row << " channel " << c;
        }
    }
}

}  // namespace testing_support
