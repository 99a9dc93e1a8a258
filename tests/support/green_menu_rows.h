// Reading back a greenMenu (tests/support/ui_game.h) drawn at 1280 x 720: its rows of 39 pixels
// start at y 72, and each row's first glyph stands at x 128 + 10 + 8.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>

#include "platform/gfx_device.h"

namespace testing_support {

// The red, green and blue of the first glyph of row `row`.
inline std::array<int, 3> greenMenuGlyph(const gfx::Capture& capture, int row) {
    const float centre = 72 + 39.0f * static_cast<float>(row) + 19.5f;
    const std::size_t x = 146;
    const auto y = static_cast<std::size_t>(static_cast<int>(std::trunc(centre + 6)) - 10);
    const std::size_t i = (y * capture.width + x) * 4;
    return {capture.pixels.at(i), capture.pixels.at(i + 1), capture.pixels.at(i + 2)};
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
