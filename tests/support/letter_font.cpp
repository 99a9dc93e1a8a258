#include "tests/support/letter_font.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/d8f_font.h"
#include "views/pixel_font.h"

namespace testing_support {

namespace {

constexpr int kLetterColumns = 5;
constexpr int kLetterRows = 7;
// Every letter sits in a cell of 8 x 8 letter cells on the page, 16 letters a row.
constexpr int kPageCell = 8;
constexpr int kPageColumns = 16;
constexpr int kPageRows = 6;

}  // namespace

assets::D8fFont letterFont(int tier, int cellAt800) {
    const int unit = std::max(2, static_cast<int>(std::lround(static_cast<double>(cellAt800) * tier / 800)));
    assets::D8fFont font;
    // White letters on white made transparent, as a game's text fonts are: a page sampled
    // between its pixels (a tier drawn at half size) blends the letters' edges into what lies
    // behind them, not into black.
    font.palette[0] = {255, 255, 255, 0};
    font.palette[1] = {255, 255, 255, 255};
    font.spaceWidth = 6 * unit;
    font.defaultGlyph = 0xFFFFFFFF;
    const int width = kPageColumns * kPageCell * unit;
    const int height = kPageRows * kPageCell * unit;
    assets::D8fPage page{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                         std::vector<unsigned char>(static_cast<std::size_t>(width) * height, 0)};
    for (char c = '!'; c <= '~'; ++c) {
        const std::string cells = play::PixelFont::pattern(c);
        if (cells.empty())
            continue;
        const int slot = c - ' ';
        const int left = slot % kPageColumns * kPageCell * unit;
        const int top = slot / kPageColumns * kPageCell * unit;
        const int rows = static_cast<int>(cells.size()) / kLetterColumns;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < kLetterColumns; ++k)
                if (cells[static_cast<std::size_t>(r * kLetterColumns + k)] == '#')
                    for (int y = 0; y < unit; ++y)
                        std::fill_n(page.pixels.begin() + (top + r * unit + y) * width + left + k * unit, unit, 1);
        assets::D8fGlyph glyph = makeD8fGlyph(static_cast<unsigned char>(c), kLetterColumns * unit, rows * unit,
                                              -kLetterRows * unit, 6 * unit);
        glyph.texture = {static_cast<float>(left) / width, static_cast<float>(top) / height,
                         static_cast<float>(left + kLetterColumns * unit) / width,
                         static_cast<float>(top + rows * unit) / height};
        font.glyphs.push_back(glyph);
    }
    font.pages.push_back(page);
    return font;
}

}  // namespace testing_support
