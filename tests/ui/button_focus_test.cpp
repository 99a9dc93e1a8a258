// Focus among a window's buttons and the paint chart's cursor, stepped through the player's
// input path.
#include "ui/button_focus.h"

#include <gtest/gtest.h>

#include "tests/support/ui_game.h"
#include "tests/ui/ui_input_path.h"
#include "ui/colour_chart.h"

namespace {

using frontend::UiCode;
using platform::Key;
using testing_support::uiElement;

// Names and link words differ in case on purpose, since lookups must ignore it. The text's
// "Highlight" comes before that of "No" but belongs to no button, "nowhere" names no element, and
// "UpButton" on "No" lacks its name.
assets::UiWindow grid() {
    assets::UiWindow window;
    window.elements = {
        uiElement("Button", "Yes", 0, 0, 1, 1, {"RightButton No", "DownButton back"}),
        uiElement("Text", "title", 0, 0, 1, 1, {"Highlight"}),
        uiElement("button", "No", 0, 0, 1, 1, {"leftbutton YES", "Highlight", "downbutton nowhere", "UpButton"}),
        uiElement("BUTTON", "Back", 0, 0, 1, 1, {"Highlight", "UpButton yes"}),
    };
    return window;
}

TEST(ButtonFocus, FirstHighlightedButtonHasTheFocusAndNeighboursMoveIt) {
    frontend::ButtonFocus focus(grid());
    EXPECT_EQ(focus.order, (std::vector<std::string>{"Yes", "No", "Back"}));
    EXPECT_EQ(focus.current, "No");
    EXPECT_TRUE(focus.focused("NO"));
    // The link to "nowhere" is kept although it leads to no button; the first step below shows
    // that following it moves nothing.
    EXPECT_TRUE(focus.find("no")->neighbours.count(UiCode::Down));
    EXPECT_FALSE(focus.find("no")->neighbours.count(UiCode::Up));  // a direction without a word

    ui_testing::UiPath path;
    struct Step {
        std::initializer_list<Key> keys;
        bool moved;
        const char* focused;
    };
    // Starts on "No". Between two directions stands a row without one, which resets the repeat
    // timer; otherwise the second direction would wait for the timer of the first and give no
    // code.
    const Step steps[] = {
        {{Key::Down}, false, "No"},  // no button of that name
        {{}, false, "No"},
        {{Key::Left}, true, "Yes"},
        {{}, false, "Yes"},
        {{Key::Down}, true, "Back"},
        {{Key::Return}, false, "Back"},
        {{Key::Up}, true, "Yes"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(focus.step(path.step(step.keys)), step.moved);
        EXPECT_EQ(focus.current, step.focused);
    }

    focus.setHidden("NO", true);
    EXPECT_FALSE(focus.step(UiCode::Right));  // a hidden neighbour blocks the way
    EXPECT_EQ(focus.current, "Yes");
    // Text elements are not buttons, so linking from one adds no entry.
    focus.setNeighbour("title", UiCode::Left, "yes");
    EXPECT_EQ(focus.find("title"), nullptr);
    // A link may be set while its goal is hidden; it works once "No" is shown again.
    focus.setNeighbour("Back", UiCode::Right, "NO");
    focus.setHidden("no", false);
    focus.focus("back");
    EXPECT_EQ(focus.current, "Back");
    // A name that is no button's leaves the focus where it was.
    focus.focus("title");
    EXPECT_EQ(focus.current, "Back");
    EXPECT_TRUE(focus.step(UiCode::Right));
    EXPECT_EQ(focus.current, "No");
}

TEST(ButtonFocus, WindowsWithoutButtonsHaveNoFocus) {
    assets::UiWindow window;
    window.elements = {uiElement("Text", "a", 0, 0, 1, 1, {"Highlight"})};
    frontend::ButtonFocus focus(window);
    EXPECT_TRUE(focus.current.empty());
    EXPECT_FALSE(focus.step(UiCode::Down));
    // With no button at all `current` is empty, yet the empty name does not count as focused.
    EXPECT_FALSE(focus.focused(""));
    EXPECT_FALSE(focus.focused("a"));

    window.elements.push_back(uiElement("Button", "first", 0, 0, 1, 1));
    window.elements.push_back(uiElement("Button", "second", 0, 0, 1, 1));
    // Without a "Highlight" word the first button gets the focus.
    EXPECT_EQ(frontend::ButtonFocus(window).current, "first");
}

TEST(ColourChart, CellsRunThroughHuesAndShadesAndPaintDarkensThem) {
    struct Case {
        int column, row;
        std::uint32_t colour;
    };
    // In columns 0 to 41 the hues run round at seven columns per sixth of the circle, and 42 to 48
    // are grey. Row 0 is white, row 11 the full hue and row 22 black. One column from red adds 255
    // / 7 = 36 of green, hence 0xFFFF2400.
    const Case cases[] = {
        {0, 11, 0xFFFF0000}, {0, 0, 0xFFFFFFFF},  {13, 22, 0xFF000000}, {42, 11, 0xFF808080},
        {48, 0, 0xFFFFFFFF}, {45, 22, 0xFF000000}, {7, 11, 0xFFFFFF00}, {14, 11, 0xFF00FF00},
        {21, 11, 0xFF00FFFF}, {28, 11, 0xFF0000FF}, {35, 11, 0xFFFF00FF}, {1, 11, 0xFFFF2400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::ColourChart::cell(c.column, c.row), c.colour) << c.column << ", " << c.row;
    for (int column = 0; column < 42; ++column)
        EXPECT_EQ(frontend::ColourChart::cell(column, 22), 0xFF000000u) << column;

    frontend::ColourChart chart;
    chart.row = 11;
    // The paint is three quarters of the cell's colour: 255 * 0.75 = 191, or 0xBF.
    EXPECT_EQ(chart.colour(), 0xFFBF0000u);
    // Row 11 gives exactly this colour, but the search settles for a near cell and lands on row
    // 10.
    chart.find(0xFFBF0000);
    EXPECT_EQ(chart.column, 0);
    EXPECT_EQ(chart.row, 10);
    chart.column = 5;
    chart.find(0x123456);  // no cell is near it
    EXPECT_EQ(chart.column, 5);
    EXPECT_EQ(chart.row, 10);
}

TEST(ColourChart, HeldDirectionMovesEveryThirtyMillisecondsToTheEdge) {
    frontend::ColourChart chart;
    chart.column = 40;
    ui_testing::UiPath path;
    std::vector<int> columns;
    // A step lasts 16.7 ms, so 30 ms have passed only after two: column 42 comes at index 2, 43 at
    // 4, and 48 at 14.
    for (int i = 0; i < 20; ++i) {
        chart.step(path.hold({Key::Right}), ui_testing::UiPath::kStep);
        columns.push_back(chart.column);
    }
    // At once, then every other 1/60 s step, and never past 48.
    EXPECT_EQ(columns[0], 41);
    EXPECT_EQ(columns[1], 41);
    EXPECT_EQ(columns[2], 42);
    EXPECT_EQ(columns[14], 48);
    EXPECT_EQ(columns.back(), 48);

    chart.step(path.hold({}), ui_testing::UiPath::kStep);
    chart.step(path.hold({Key::Up, Key::Left}), ui_testing::UiPath::kStep);  // left wins
    EXPECT_EQ(chart.column, 47);
    EXPECT_EQ(chart.row, 0);
    // The blink phase starts again at 0 when it reaches 1.
    chart.blink = 0.99f;
    chart.step(path.hold({}), 0.01f);
    EXPECT_FLOAT_EQ(chart.blink, 0);
}

}  // namespace
