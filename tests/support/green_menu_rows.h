// A window of one greenMenu (tests/support/ui_game.h) and reading it back drawn at 1280 x 720:
// its rows of 39 pixels start at y 72, and each row's first glyph stands at x 128 + 10 + 8.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx_device.h"
#include "tests/support/gpu_test.h"
#include "tests/support/screen_text.h"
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

// The line of pixels through the first glyph of row `row`.
inline int greenMenuGlyphY(int row) {
    const float centre = 72 + 39.0f * static_cast<float>(row) + 19.5f;
    return static_cast<int>(std::trunc(centre + 6)) - 10;
}

// The red, green and blue of the first glyph of row `row`.
inline std::array<int, 3> greenMenuGlyph(const gfx::Capture& capture, int row) {
    return pixelRgb(capture, 146, greenMenuGlyphY(row));
}

// The menu's high font's green.
inline constexpr std::array<int, 3> kGreenMenuHigh = {0, 255, 0};

// Row `high` shows the menu's green, the other rows white. The high row's captions pulse from the
// whole green down to a quarter of it over what lies behind the menu, so its glyph is read as a
// share of the green over the colour left of the menu on its row, at any share of the pulse.
inline void expectGreenMenuRows(const gfx::Capture& capture, int high, int rows = 3) {
    for (int row = 0; row < rows; ++row) {
        const std::array<int, 3> colour = greenMenuGlyph(capture, row);
        if (row == high) {
            const std::array<int, 3> behind = pixelRgb(capture, 100, greenMenuGlyphY(row));
            const std::optional<float> share = highlightShare(colour, kGreenMenuHigh, behind);
            EXPECT_TRUE(share && *share >= kLeastHighlightShare)
                << "row " << row << ": " << colour[0] << " " << colour[1] << " " << colour[2] << " over " << behind[0]
                << " " << behind[1] << " " << behind[2];
        } else {
            for (int c = 0; c < 3; ++c)
                EXPECT_GT(colour[c], 200) << "row " << row << " channel " << c;
        }
    }
}

}  // namespace testing_support
