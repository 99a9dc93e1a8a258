#include "tests/support/screen_text.h"

#include <cstddef>

#include "views/pixel_font.h"

namespace testing_support {

namespace {

constexpr int kLetterColumns = 5;
// A letter's advance in cells: five columns and an empty one.
constexpr int kAdvanceCells = 6;
// A letter drawn in white: every channel well above the darkest papers and the menus' green
// highlight; a highlighted letter: green well above red and blue.
constexpr int kLitLevel = 180;

struct Letter {
    int offset = 0;  // cells from the text's left edge
    std::string cells;
};

}  // namespace

std::optional<TextPlace> findScreenText(const std::vector<unsigned char>& rgb, int width, int height,
                                        const std::string& text, int cell, float left, float top, float right,
                                        float bottom, LetterColour colour) {
    std::vector<Letter> letters;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ')
            letters.push_back({static_cast<int>(i) * kAdvanceCells, play::PixelFont::pattern(text[i])});
    if (letters.empty() || cell <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3)
        return std::nullopt;
    const auto lit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        if (colour == LetterColour::green)
            return rgb[i] < 150 && rgb[i + 1] > kLitLevel && rgb[i + 2] < 150;
        return rgb[i] > kLitLevel && rgb[i + 1] > kLitLevel && rgb[i + 2] > kLitLevel;
    };
    // A cell's middle pixel shows the cell alone wherever the letter lies between two pixels.
    const auto matches = [&](const Letter& letter, int x0, int y0) {
        for (std::size_t k = 0; k < letter.cells.size(); ++k) {
            const int column = static_cast<int>(k) % kLetterColumns;
            const int row = static_cast<int>(k) / kLetterColumns;
            const int x = x0 + (letter.offset + column) * cell + cell / 2;
            const int y = y0 + row * cell + cell / 2;
            if ((letter.cells[k] == '#') != lit(x, y))
                return false;
        }
        return true;
    };
    const int x1 = static_cast<int>(right * static_cast<float>(width));
    const int y1 = static_cast<int>(bottom * static_cast<float>(height));
    for (int y = static_cast<int>(top * static_cast<float>(height)); y < y1; ++y)
        for (int x = static_cast<int>(left * static_cast<float>(width)); x < x1; ++x) {
            bool all = true;
            for (const Letter& letter : letters)
                if (!matches(letter, x, y)) {
                    all = false;
                    break;
                }
            if (all)
                return TextPlace{x, y};
        }
    return std::nullopt;
}

}  // namespace testing_support
