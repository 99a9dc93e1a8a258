// Reads texts off a screenshot of the program drawing with the generated letter font: each letter
// is the built-in 5 x 7 pattern in square cells, so a text is found where every cell of its
// letters is lit or dark as its pattern says.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The letters' colour: the playable game's plain white, or the green of a highlighted item.
enum class LetterColour { white, green };

// The playable game's highlight: the green of its layouts' high font. A highlighted button's or
// menu item's letters pulse between the whole green and a quarter of it over what lies behind
// them, so the green is read at every share from kLeastHighlightShare up.
inline constexpr std::array<int, 3> kHighlightGreen = {80, 255, 80};
inline constexpr float kLeastHighlightShare = 0.2f;

// How much of `highlight` a pixel shows over `background`: the share s of a pixel drawn as
// background + s x (highlight - background), give or take `tolerance` in each channel; nothing
// for a pixel off that line (another colour) or a highlight too close to the background to tell.
std::optional<float> highlightShare(const std::array<int, 3>& pixel, const std::array<int, 3>& highlight,
                                    const std::array<int, 3>& background, int tolerance = 24);

struct TextPlace {
    int x = 0;
    int y = 0;
};

// Where `text` shows in white letters (or the highlight's green at any share of its pulse) of
// `cell` pixels (the letter font drawn at its own size: a 720 to 959 pixels high output shows the
// 800 tier, 3 pixels a cell), its top left within the box (fractions of the frame: left, top,
// right, bottom); nothing when it does not show there. `rgb` is the frame's red, green and blue
// bytes row by row. `advance` is the letters' advance in cells: the font's own, 6, or more where
// the window gives the text's font a fixed width (the race HUD's times).
std::optional<TextPlace> findScreenText(const std::vector<unsigned char>& rgb, int width, int height,
                                        const std::string& text, int cell, float left = 0, float top = 0,
                                        float right = 1, float bottom = 1, LetterColour colour = LetterColour::white,
                                        int advance = 6);

// Where the letter shows followed at once by a digit, anywhere in the frame ("L" and a number: a
// text line the game's text lacks); `cell` may be a fraction of a pixel, where the window is
// small enough that the letter font is drawn below its own size and a few of a letter's cells
// blend into the paper. Nothing when no such pair shows.
std::optional<TextPlace> findLetterBeforeDigit(const std::vector<unsigned char>& rgb, int width, int height,
                                               char letter, float cell, LetterColour colour = LetterColour::white);

}  // namespace testing_support
