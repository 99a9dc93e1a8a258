// The windows of the playable game's "ui.dat": one for every window of the program's screen flow,
// each with the elements its kind reads (menus with the flow's words, the buttons a page moves
// its focus along, texts, sliders and 3D views), captions in words, the readable letter font
// every text is drawn with, and a paper of its own colour under the whole window so that a test
// can tell from one presented pixel which window is up.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/ui_game.h"

namespace testing_support {

// The font every text of the playable windows names, written at every size tier.
inline constexpr char kPlayableFont[] = "body";

// The font the program's own layouts name (the controls page, the race's captions), written at
// every size tier in the same letters, smaller: cells of kProgramLayoutCell pixels at the 800
// tier (a 1280 x 720 window shows them at that size).
inline constexpr char kProgramLayoutFont[] = "concielian12";
inline constexpr int kProgramLayoutCell = 2;

// The wheel page's tick boxes: the ticked box's colour and the empty box's.
inline constexpr std::array<int, 3> kTickedColour = {40, 200, 40};
inline constexpr std::array<int, 3> kUntickedColour = {225, 225, 225};

// The styling menu's items are pictures of one colour each, lighter where highlighted: the
// texture an item's line names for its action, and that texture's red, green and blue.
std::string playableItemTexture(const std::string& action, bool highlighted);
std::array<int, 3> playableItemColour(const std::string& action, bool highlighted);

// The logo page's crew logos, 1 to 20 ("ui_chooselogo_01" ...), each a picture of one colour.
inline constexpr int kPlayableLogos = 20;
std::string playableLogoTexture(int logo);
std::array<int, 3> playableLogoColour(int logo);

// The paint chart's picture, under the chart's cursor on the paint shop's chart page.
inline constexpr char kPlayableColourChart[] = "ui_colourchart";

// The makers' logos the race summary shows for an award on a car: "ui_" and the maker's name in
// lower case, one picture of its own colour for every maker the car definitions name.
void addPlayableMakerLogos(UiGame& ui, const std::vector<unsigned char>& carDefs);
// The second language the playable game holds beside English (its id, caption folder and game
// text "pseudo.txt"): its game text lines read "P<n>" where English reads "L<n>", and its
// captions are the English ones in capitals.
inline constexpr char kPlayableLanguage[] = "pseudo";

// Where the papers' colours are read: no element of a playable window covers it.
inline constexpr float kPaperProbeX = 0.95f;
inline constexpr float kPaperProbeY = 0.85f;

// The names of every window the playable game holds, lower case.
std::vector<std::string> playableWindowNames();

// The red, green and blue of a window's paper; distinct for every window of the list.
std::array<int, 3> playableWindowColour(const std::string& window);

// A window's captions in English, and in the second language in capitals.
void addPlayableCaptions(UiGame& ui, const std::string& window, const std::vector<std::string>& lines);

// Gives every text, button and menu of the layout the letter font (white, the highlight green)
// and every element without a colour of its own a clear frame (boxes a faint shade).
void giveLetters(assets::UiWindow& window);

// Writes every window with its captions, and the font at every size tier.
void addPlayableWindows(UiGame& ui);

}  // namespace testing_support
