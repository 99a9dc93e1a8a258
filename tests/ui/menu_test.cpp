// Menus built from window layouts and stepped with the codes of the player's input path:
// selection without wrap-around, scrolling, slide-in, pulse, followers and remembered selections.
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/ui_game.h"
#include "tests/ui/ui_input_path.h"
#include "ui/navigator.h"

namespace {

using frontend::UiCode;
using platform::Key;
using testing_support::uiElement;

assets::UiWindow layout(const std::vector<assets::UiElement>& elements) {
    assets::UiWindow window;
    window.elements = elements;
    return window;
}

// Each line gives caption, value, action and help caption in that order: the second is "additem 1
// 0 act1 0".
std::vector<std::string> items(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("additem " + std::to_string(i) + " 0 act" + std::to_string(i) + " 0");
    return lines;
}

std::vector<std::string> horizontal(std::vector<std::string> lines) {
    lines.push_back("MenuType horizontal");
    return lines;
}

// Appends the line that sets the starting item; the index may lie past the items, to test the
// fallback.
std::vector<std::string> selecting(std::vector<std::string> lines, int index) {
    lines.push_back("selectitem " + std::to_string(index));
    return lines;
}

TEST(WindowMenus, ItemLinesGiveCaptionValueActionAndHelp) {
    // A textured item has two texture words before its caption, so "tex sel 4 2 Quit 13" gives
    // caption 4, value 2, action "Quit" and help 13. The box has an item line too, but it is no
    // menu and is passed over.
    frontend::WindowMenus menus(layout({
        uiElement("Box", "frame", 0, 0, 1, 1, {"additem 9 9 no 9"}),
        uiElement("Menu", "Main", 0, 0, 1, 1,
                  {"additem 3 1.5 PLAY 12", "AddTexturedItem tex sel 4 2 Quit 13 ADDITIVE", "additem 5",
                   "additem x y", "additem 1 0 back 99999999999", "SelectItem 2"}),
        uiElement("MENU", "side", 0, 0, 1, 1, {"MenuType HORIZONTAL", "selectitem 1", "selectitem 7"}),
    }));
    ASSERT_EQ(menus.ids, (std::vector<std::string>{"Main", "side"}));
    // The number is kept as written, even when no item has it; of two "selectitem" lines the last
    // counts. The menu's own selection is checked against the items separately.
    EXPECT_EQ(menus.initialSelections, (std::vector<int>{2, 7}));
    frontend::Menu* main = menus.find("MAIN");
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->items.size(), 5u);
    EXPECT_TRUE(main->vertical);
    EXPECT_EQ(main->selected, 2);
    const frontend::MenuItem& play = main->items[0];
    EXPECT_EQ(play.caption, "3");
    EXPECT_FLOAT_EQ(play.value, 1.5f);
    EXPECT_EQ(play.action, "PLAY");
    EXPECT_EQ(play.helpCaption, 12);
    EXPECT_EQ(main->items[1].caption, "4");
    EXPECT_EQ(main->items[1].action, "Quit");
    EXPECT_EQ(main->items[1].helpCaption, 13);
    // Words left out give an empty action and a help caption of -1.
    EXPECT_EQ(main->items[2].action, "");
    EXPECT_EQ(main->items[2].helpCaption, -1);
    // A value that is not a number reads as 0.
    EXPECT_FLOAT_EQ(main->items[3].value, 0);
    EXPECT_EQ(main->items[4].helpCaption, -1);  // out of range
    EXPECT_FALSE(menus.find("side")->vertical);
    EXPECT_EQ(menus.find("side")->selected, 0);  // 7 is past the items
    EXPECT_EQ(menus.find("frame"), nullptr);
    EXPECT_EQ(main->find("quit"), 1);
    EXPECT_EQ(main->find("nothing"), -1);
}

TEST(WindowMenus, VerticalMenusSkipDisabledItemsAndNeverWrap) {
    frontend::WindowMenus menus(layout({uiElement("Menu", "m", 0, 0, 1, 1, items(4))}));
    frontend::Menu& menu = *menus.find("m");
    // Leaves items 0 and 2 to choose from. There is no item 9, and disabling it must do no harm.
    menu.setEnabled(1, false);
    menu.setEnabled(3, false);
    menu.setEnabled(9, false);
    ui_testing::UiPath path;
    struct Step {
        std::initializer_list<Key> keys;
        bool moved;
        int selected;
    };
    // Down from 0 passes over 1 to 2. The next Down finds only the disabled 3 and stays, and Up
    // goes back to 0. The empty rows let the key go, so that each press gives a code at once.
    const Step steps[] = {{{Key::Down}, true, 2},  {{}, false, 2},         {{Key::Down}, false, 2},
                          {{}, false, 2},          {{Key::Up}, true, 0},   {{}, false, 0},
                          {{Key::Up}, false, 0},   {{Key::Right}, false, 0}};
    for (const Step& step : steps) {
        const auto [moved, slid] = menus.step(path.step(step.keys), ui_testing::UiPath::kStep, {});
        EXPECT_EQ(moved, step.moved);
        EXPECT_EQ(menu.selected, step.selected);
    }
}

TEST(WindowMenus, HorizontalMenusClampAndSelectDisabledItems) {
    frontend::WindowMenus menus(layout({uiElement("Menu", "m", 0, 0, 1, 1, horizontal(items(3)))}));
    frontend::Menu& menu = *menus.find("m");
    menu.setEnabled(1, false);
    ui_testing::UiPath path;
    // Item 1 is disabled but still gets selected, unlike in a vertical menu; past item 2 the
    // selection stays.
    for (int expected : {1, 2, 2, 2}) {
        menus.step(path.step({Key::Right}), ui_testing::UiPath::kStep, {});
        EXPECT_EQ(menu.selected, expected);
        // Letting go makes the next Right a new press, and a time of 0 keeps the menu's animation
        // still.
        menus.step(path.step({}), 0, {});
    }
    EXPECT_FALSE(menu.step(UiCode::Down, 0).first);
}

TEST(Menu, ScrollingKeepsTheSelectionInView) {
    frontend::Menu menu;
    menu.setItems(std::vector<frontend::MenuItem>(6));
    menu.rows = 3;
    // The selection may stand up to `rows` places below the first row, so with 3 rows item 3 still
    // fits and item 4 moves the first row to 1.
    for (int i = 0; i < 4; ++i)
        menu.step(UiCode::Down, 0);
    EXPECT_EQ(menu.selected, 4);
    EXPECT_EQ(menu.firstRow, 1);
    EXPECT_TRUE(menu.scrolled);
    menu.step(UiCode::Up, 0);
    EXPECT_FALSE(menu.scrolled);
    EXPECT_EQ(menu.firstRow, 1);
    // Items 2 and 1 are still in view; item 0 pulls the first row up, and that last step sets the
    // flag.
    for (int i = 0; i < 3; ++i)
        menu.step(UiCode::Up, 0);
    EXPECT_EQ(menu.firstRow, 0);
    EXPECT_TRUE(menu.scrolled);
    // Selecting directly moves the view (5 - 3 = 2) but does not count as scrolling.
    menu.select(5);
    EXPECT_EQ(menu.firstRow, 2);
    EXPECT_FALSE(menu.scrolled);
    // With no row count the menu does not scroll, and the view returns to the top.
    menu.rows = 0;
    menu.step(UiCode::Up, 0);
    EXPECT_EQ(menu.firstRow, 0);
}

TEST(Menu, SelectionFallsBackToTheFirstItem) {
    frontend::Menu menu;
    menu.select(3);
    EXPECT_EQ(menu.selected, 0);
    EXPECT_EQ(menu.selectedItem(), nullptr);
    menu.setItems(std::vector<frontend::MenuItem>(5));
    menu.select(4);
    // A direct selection takes the drawn position along at once, with no glide.
    EXPECT_FLOAT_EQ(menu.position, 4);
    // Item 4 is gone from a list of three, so the selection returns to 0; further down, item 2
    // survives the change to four items.
    menu.setItems(std::vector<frontend::MenuItem>(3));
    EXPECT_EQ(menu.selected, 0);
    menu.select(2);
    menu.setItems(std::vector<frontend::MenuItem>(4));
    EXPECT_EQ(menu.selected, 2);
    for (int index : {-1, 4}) {
        menu.select(index);
        EXPECT_EQ(menu.selected, 0);
    }
    ASSERT_NE(menu.selectedItem(), nullptr);
}

TEST(Menu, ItemsSlideInAtEightASecondAndCaptionsPulse) {
    frontend::Menu menu;
    std::vector<frontend::MenuItem> five(5);
    for (int i = 0; i < 5; ++i)
        five[i].caption = std::to_string(i);
    five[2].caption = "-1";
    five[3].caption = "";
    menu.setItems(five);
    menu.slideLimit = 5;  // the fifth item is beyond it
    int slid = 0;
    float time = 0;
    // At 8 items a second, five take 0.625 s, or 25 steps of 0.025 s. The limit of 2 s ends the
    // loop if the items stop coming.
    while (menu.shown < 5 && time < 2) {
        slid += menu.step(UiCode::None, 0.025f).second;
        time += 0.025f;
    }
    EXPECT_NEAR(time, 5.0f / 8, 0.03f);
    // The items captioned "-1" and "" report no slide, nor does the fifth, which leaves two.
    EXPECT_EQ(slid, 2);
    EXPECT_EQ(menu.nextSlide, 6);
    menu.restartSlideIn();
    EXPECT_EQ(menu.shown, 0);
    EXPECT_EQ(menu.step(UiCode::None, 0.2f).second, 0);  // dt is held to 0.1: 0.8 items
    EXPECT_FLOAT_EQ(menu.shown, 0.8f);
    // Now 1.6 items are shown, so the first one has come in.
    EXPECT_EQ(menu.step(UiCode::None, 0.1f).second, 1);

    // The caption alpha dips to a quarter and back every two thirds of a second.
    frontend::Menu pulsing;
    // The phase falls by 3 a second from 1. After -0.8 the next value would be -1.1, below -1, so
    // it starts again at 1. The alpha is the phase without its sign plus 0.25, held to 1: a phase
    // of -0.2 gives 0.45.
    const float phases[] = {1, 0.7f, 0.4f, 0.1f, -0.2f, -0.5f, -0.8f, 1};
    for (float phase : phases) {
        EXPECT_NEAR(pulsing.pulsePhase, phase, 1e-4);
        EXPECT_NEAR(pulsing.captionAlpha(), std::clamp(std::fabs(phase) + 0.25f, 0.25f, 1.0f), 1e-4);
        pulsing.step(UiCode::None, 0.1f);
    }
    pulsing.pulse = false;
    EXPECT_FLOAT_EQ(pulsing.captionAlpha(), 1);
}

TEST(WindowMenus, FollowersAndRememberedSelectionsSurviveReopening) {
    const assets::UiWindow window = layout({uiElement("Menu", "lead", 0, 0, 1, 1, selecting(items(4), 9)),
                                            uiElement("Menu", "follow", 0, 0, 1, 1, items(4)),
                                            uiElement("Menu", "alone", 0, 0, 1, 1, items(4))});
    frontend::Navigator navigator;
    frontend::WindowMenus menus(window);
    menus.follow("FOLLOW", "lead");
    // Following a menu that does not exist leaves "alone" on its own selection.
    menus.follow("alone", "missing");
    menus.find("alone")->select(3);
    const auto onlyLead = [](const std::string& id) { return id == "lead"; };
    // Only "lead" accepts the codes, and two of them take it from 0 to 2. "follow" gets there by
    // copying it, not by stepping.
    menus.step(UiCode::Down, 0.1f, onlyLead);
    menus.step(UiCode::Down, 0.1f, onlyLead);
    EXPECT_EQ(menus.find("lead")->selected, 2);
    EXPECT_EQ(menus.find("follow")->selected, 2);
    EXPECT_EQ(menus.find("alone")->selected, 3);
    EXPECT_GT(menus.find("alone")->shown, 0);  // animates without the codes

    frontend::WindowMenus fresh(window);
    // Nothing has been stored under this window's name yet, so the layout's own selection applies.
    fresh.opened(navigator, "Options");
    EXPECT_EQ(fresh.find("lead")->selected, 0);  // "selectitem 9" is past the items
    // Closing stores the selections in the navigator under the window's name, in any case. A new
    // set of menus picks them up when it opens, so the calls must come in this order with the same
    // navigator.
    menus.closing(navigator, "options");
    frontend::WindowMenus reopened(window);
    // Set by hand to show that opening starts the slide-in from 0 again.
    reopened.find("lead")->shown = 3;
    reopened.opened(navigator, "OPTIONS");
    EXPECT_EQ(reopened.find("lead")->selected, 2);
    EXPECT_EQ(reopened.find("alone")->selected, 3);
    EXPECT_EQ(reopened.find("lead")->shown, 0);
}

}  // namespace
