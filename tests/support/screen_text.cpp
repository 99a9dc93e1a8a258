#include "tests/support/screen_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "views/pixel_font.h"

namespace testing_support {

namespace {

constexpr int kLetterColumns = 5;
// A letter's advance in cells: five columns and an empty one.
constexpr int kAdvanceCells = 6;
// A letter drawn in white: every channel well above the darkest papers and the menus' green
// highlight.
constexpr int kLitLevel = 180;
// Where the font is drawn below its own size, a pixel that is half letter, half paper reads up to
// 200 over the lightest papers: there a cell is lit only at nearly the letter's full colour, and
// the half pixels count as blended.
constexpr int kWholeLitLevel = 215;

struct Letter {
    int offset = 0;  // cells from the text's left edge
    std::string cells;
    // Three of its dark cells, those farthest from its lit ones: where what lies behind the letter
    // shows whole.
    std::array<std::size_t, 3> behind{};
};

Letter makeLetter(int offset, std::string cells) {
    Letter letter{offset, std::move(cells), {}};
    std::vector<std::pair<int, std::size_t>> dark;  // squared distance to the nearest lit cell, cell
    for (std::size_t k = 0; k < letter.cells.size(); ++k) {
        if (letter.cells[k] == '#')
            continue;
        int nearest = 1 << 20;
        for (std::size_t l = 0; l < letter.cells.size(); ++l)
            if (letter.cells[l] == '#') {
                const int dx = static_cast<int>(k % kLetterColumns) - static_cast<int>(l % kLetterColumns);
                const int dy = static_cast<int>(k / kLetterColumns) - static_cast<int>(l / kLetterColumns);
                nearest = std::min(nearest, dx * dx + dy * dy);
            }
        dark.push_back({-nearest, k});
    }
    std::stable_sort(dark.begin(), dark.end());
    for (std::size_t i = 0; i < letter.behind.size() && !dark.empty(); ++i)
        letter.behind[i] = dark[std::min(i, dark.size() - 1)].second;
    return letter;
}

// A letter's cells that may show between lit and dark where the font is drawn below its own size
// and its edges blend into the paper.
constexpr int kBlendedCells = 10;

// Of the share a highlighted letter shows at its lit cells, the part a cell shows to count as lit,
// and (where the font is drawn below its own size) as blended into the paper.
constexpr float kLitPart = 0.8f;
constexpr float kBlendedPart = 0.35f;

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
        const auto cellPixel = [&](std::size_t k) {
            const int column = static_cast<int>(k) % kLetterColumns;
            const int row = static_cast<int>(k) / kLetterColumns;
            return pixel(x0 + static_cast<int>(std::floor((static_cast<float>(letter.offset + column) + 0.5f) * cell_)),
                         y0 + static_cast<int>(std::floor((static_cast<float>(row) + 0.5f) * cell_)));
        };
        // The highlight's green is read against what lies behind the letter, whatever share of
        // the green its pulse shows: the letter's shade is the share at its fullest lit cell.
        std::array<int, 3> behind{};
        float shade = 0;
        if (colour_ == LetterColour::green) {
            std::array<std::array<int, 3>, 3> seen{};
            for (std::size_t i = 0; i < seen.size(); ++i)
                seen[i] = cellPixel(letter.behind[i]);
            for (std::size_t c = 0; c < 3; ++c)
                behind[c] = std::max(std::min(seen[0][c], seen[1][c]),
                                     std::min(std::max(seen[0][c], seen[1][c]), seen[2][c]));
            for (std::size_t k = 0; k < letter.cells.size(); ++k)
                if (letter.cells[k] == '#') {
                    const std::optional<float> share = highlightShare(cellPixel(k), kHighlightGreen, behind);
                    // A lit cell that shows nothing of the green is dark: no letter here.
                    if (!share || *share < kLeastHighlightShare * kBlendedPart)
                        return false;
                    shade = std::max(shade, *share);
                }
            if (shade < kLeastHighlightShare)
                return false;
        }
        for (std::size_t k = 0; k < letter.cells.size(); ++k) {
            const std::array<int, 3> c = cellPixel(k);
            const Cell seen = colour_ == LetterColour::green ? greenCell(c, behind, shade) : whiteCell(c);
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
    std::array<int, 3> pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return {0, 0, 0};
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3;
        return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
    }
    Cell whiteCell(const std::array<int, 3>& c) const {
        const int least = std::min({c[0], c[1], c[2]});
        return least > litLevel_ ? Cell::lit : least > kBlendLevel ? Cell::blended : Cell::dark;
    }
    // Lit at nearly the letter's shade, blended at a part of it (a pixel part letter, part
    // paper), dark below that or in another colour.
    static Cell greenCell(const std::array<int, 3>& c, const std::array<int, 3>& behind, float shade) {
        const std::optional<float> share = highlightShare(c, kHighlightGreen, behind);
        if (!share)
            return Cell::dark;
        return *share >= shade * kLitPart ? Cell::lit : *share >= shade * kBlendedPart ? Cell::blended : Cell::dark;
    }

    // A pixel part letter, part paper: every channel above this.
    static constexpr int kBlendLevel = 100;

    const std::vector<unsigned char>& rgb_;
    int width_;
    int height_;
    float cell_;
    LetterColour colour_;
    int litLevel_;
};

}  // namespace

std::optional<float> highlightShare(const std::array<int, 3>& pixel, const std::array<int, 3>& highlight,
                                    const std::array<int, 3>& background, int tolerance) {
    // The least distance of the highlight from the background for a share to say anything.
    constexpr int kLeastContrast = 60;
    float along = 0;
    float length = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        const float step = static_cast<float>(highlight[c] - background[c]);
        along += static_cast<float>(pixel[c] - background[c]) * step;
        length += step * step;
    }
    if (length < static_cast<float>(kLeastContrast * kLeastContrast))
        return std::nullopt;
    const float share = along / length;
    for (std::size_t c = 0; c < 3; ++c) {
        const float expected = static_cast<float>(background[c]) + share * static_cast<float>(highlight[c] - background[c]);
        if (std::fabs(static_cast<float>(pixel[c]) - expected) > static_cast<float>(tolerance))
            return std::nullopt;
    }
    return share;
}

std::optional<TextPlace> findScreenText(const std::vector<unsigned char>& rgb, int width, int height,
                                        const std::string& text, int cell, float left, float top, float right,
                                        float bottom, LetterColour colour, int advance) {
    std::vector<Letter> letters;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ')
            letters.push_back(makeLetter(static_cast<int>(i) * advance, play::PixelFont::pattern(text[i])));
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
    const Letter first = makeLetter(0, play::PixelFont::pattern(letter));
    std::vector<Letter> digits;
    for (char digit = '0'; digit <= '9'; ++digit)
        digits.push_back(makeLetter(kAdvanceCells, play::PixelFont::pattern(digit)));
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
