#include "tests/support/screen_text.h"

#include <algorithm>
#include <cmath>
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
// Where the font is drawn below its own size, a pixel that is half letter, half paper reads up to
// 200 over the lightest papers (the highlight's green over a green paper, say): there a cell is
// lit only at nearly the letter's full colour, and the half pixels count as blended.
constexpr int kWholeLitLevel = 215;

struct Letter {
    int offset = 0;  // cells from the text's left edge
    std::string cells;
};

// A letter's cells that may show between lit and dark where the font is drawn below its own size
// and its edges blend into the paper.
constexpr int kBlendedCells = 10;

enum class Cell { dark, blended, lit };

// Reads letters of one colour off a frame whose cells are `cell` pixels wide (a fraction where the
// font is drawn below its own size).
class Reader {
public:
    Reader(const std::vector<unsigned char>& rgb, int width, int height, float cell, LetterColour colour)
        : rgb_(rgb), width_(width), height_(height), cell_(cell), colour_(colour),
          litLevel_(cell == std::floor(cell) ? kLitLevel : kWholeLitLevel) {}

    bool usable() const {
        return cell_ > 0 && rgb_.size() >= static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3;
    }
    // Whether every cell of the letter is lit or dark as its pattern says, the text's top left at
    // (x0, y0), but for at most `blendedAllowed` cells that show between the two. A cell's middle
    // pixel shows the cell alone wherever the letter lies between two pixels.
    bool matches(const Letter& letter, int x0, int y0, int blendedAllowed = 0) const {
        for (std::size_t k = 0; k < letter.cells.size(); ++k) {
            const int column = static_cast<int>(k) % kLetterColumns;
            const int row = static_cast<int>(k) / kLetterColumns;
            const int x = x0 + static_cast<int>(std::floor((static_cast<float>(letter.offset + column) + 0.5f) * cell_));
            const int y = y0 + static_cast<int>(std::floor((static_cast<float>(row) + 0.5f) * cell_));
            const Cell seen = at(x, y);
            if (seen == Cell::blended && blendedAllowed > 0) {
                --blendedAllowed;
                continue;
            }
            if ((letter.cells[k] == '#') != (seen == Cell::lit))
                return false;
        }
        return true;
    }

private:
    Cell at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return Cell::dark;
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3;
        const int r = rgb_[i], g = rgb_[i + 1], b = rgb_[i + 2];
        if (colour_ == LetterColour::green) {
            if (r < 150 && g > litLevel_ && b < 150)
                return Cell::lit;
            return g > kBlendLevel && g - r > kGreenMargin && g - b > kGreenMargin ? Cell::blended : Cell::dark;
        }
        const int least = std::min({r, g, b});
        return least > litLevel_ ? Cell::lit : least > kBlendLevel ? Cell::blended : Cell::dark;
    }

    // A pixel part letter, part paper: every channel (green alone for the highlight, well above
    // red and blue) above this.
    static constexpr int kBlendLevel = 100;
    static constexpr int kGreenMargin = 50;

    const std::vector<unsigned char>& rgb_;
    int width_;
    int height_;
    float cell_;
    LetterColour colour_;
    int litLevel_;
};

}  // namespace

std::optional<TextPlace> findScreenText(const std::vector<unsigned char>& rgb, int width, int height,
                                        const std::string& text, int cell, float left, float top, float right,
                                        float bottom, LetterColour colour) {
    std::vector<Letter> letters;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ')
            letters.push_back({static_cast<int>(i) * kAdvanceCells, play::PixelFont::pattern(text[i])});
    const Reader reader(rgb, width, height, static_cast<float>(cell), colour);
    if (letters.empty() || !reader.usable())
        return std::nullopt;
    const int x1 = static_cast<int>(right * static_cast<float>(width));
    const int y1 = static_cast<int>(bottom * static_cast<float>(height));
    for (int y = static_cast<int>(top * static_cast<float>(height)); y < y1; ++y)
        for (int x = static_cast<int>(left * static_cast<float>(width)); x < x1; ++x) {
            bool all = true;
            for (const Letter& letter : letters)
                if (!reader.matches(letter, x, y)) {
                    all = false;
                    break;
                }
            if (all)
                return TextPlace{x, y};
        }
    return std::nullopt;
}

std::optional<TextPlace> findLetterBeforeDigit(const std::vector<unsigned char>& rgb, int width, int height,
                                               char letter, float cell, LetterColour colour) {
    const Reader reader(rgb, width, height, cell, colour);
    const Letter first{0, play::PixelFont::pattern(letter)};
    std::vector<Letter> digits;
    for (char digit = '0'; digit <= '9'; ++digit)
        digits.push_back({kAdvanceCells, play::PixelFont::pattern(digit)});
    if (first.cells.empty() || !reader.usable())
        return std::nullopt;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!reader.matches(first, x, y, kBlendedCells))
                continue;
            for (const Letter& digit : digits)
                if (reader.matches(digit, x, y, kBlendedCells))
                    return TextPlace{x, y};
        }
    return std::nullopt;
}

}  // namespace testing_support
