// The cursor on the paint-colour chart of 49 columns by 23 rows: six hue bands of seven columns
// and seven greys, lighter toward the top and darker toward the bottom, computed rather than
// stored.
#pragma once

#include <cstdint>

#include "ui/menu_input.h"

namespace frontend {

class ColourChart {
public:
    static constexpr int kColumns = 49;
    static constexpr int kRows = 23;

    // The chart colour as 0xFFRRGGBB.
    static std::uint32_t cell(int column, int row);
    // Puts the cursor on the first cell, row by row, within 7 per channel of a colour that
    // colour() gave; leaves it where it is when none matches.
    void find(std::uint32_t rgb);
    // A held direction moves at once and then every 0.03 s.
    void step(const UiKeys& keys, float dt);
    // The colour under the cursor darkened for paint, 0xFFRRGGBB.
    std::uint32_t colour() const;

    std::int32_t column = 0;
    std::int32_t row = 0;
    float repeatTimer = 0;
    float blink = 0;
};

}  // namespace frontend
