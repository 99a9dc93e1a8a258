// What the tests of the career's information pages and the fly-by share: their windows built in
// code and the family bound to a career in code, with or without the 3D views' world.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "career_screens/career_info_screens.h"
#include "tests/career_screens/garage_screen_fixture.h"
#include "tests/support/ui_game.h"
#include "tests/views/menu_view_game.h"

namespace career_testing {

using testing_support::uiElement;

// Buttons with the ids "1" to `count` in a row, linked left and right.
inline std::vector<assets::UiElement> numberButtons(int count) {
    std::vector<assets::UiElement> row;
    for (int n = 1; n <= count; ++n)
        row.push_back(menu_testing::button(std::to_string(n), 0.1f, "", "", n > 1 ? std::to_string(n - 1) : "",
                                           n < count ? std::to_string(n + 1) : ""));
    return row;
}

// The crew page: the four mate buttons and its texts.
inline std::vector<assets::UiElement> crewLayout() {
    std::vector<assets::UiElement> window = numberButtons(4);
    for (const char* id : {"CASH", "RACESVALUE", "WINSVALUE", "PER_WINSVALUE", "TIMEVALUE", "MSG_BOX", "MSG_TEXT1"})
        window.push_back(menu_testing::textElement(id));
    return window;
}

// The graph page: the nine series buttons and the money labels; its other elements are made at
// run time.
inline std::vector<assets::UiElement> graphLayout() {
    std::vector<assets::UiElement> window = numberButtons(9);
    for (const char* id : {"CASH", "CASHTOP", "CASHMID"})
        window.push_back(menu_testing::textElement(id));
    return window;
}

// The car list: the filter, car and data menus (no layout items) and the title, or without the
// named menu.
inline std::vector<assets::UiElement> carListLayout(const std::string& without = "") {
    std::vector<assets::UiElement> window;
    for (const char* menu : {"FILTERMENU", "CARMENU", "DATAMENU"})
        if (without != menu)
            window.push_back(uiElement("Menu", menu, 0.1f, 0.1f, 0.4f, 0.6f));
    window.push_back(menu_testing::textElement("DATATITLE"));
    return window;
}

// The city map: its menu (left out when `withMenu` is false), the view, the prompt and the
// crew panel's elements, among them one whose id holds "DATA" in the middle.
inline std::vector<assets::UiElement> cityMapLayout(bool withMenu = true) {
    std::vector<assets::UiElement> window;
    if (withMenu)
        window.push_back(uiElement("Menu", "MENU", 0.05f, 0.1f, 0.3f, 0.8f));
    window.push_back(uiElement("3d", "MAP3D", 0.4f, 0.1f, 0.55f, 0.8f));
    for (const char* id : {"SEL_BUT", "SEL_TEXT", "DATA_LOGO", "DATA_LOCATION_VAL", "DATA_LEADER_VAL",
                           "DATA_RESPECT_VAL", "DATA_BIO_VAL1", "DATA_CHALL1", "PANEL_DATA_BG"})
        window.push_back(menu_testing::textElement(id));
    return window;
}

// The family over a career in code ("alpha" as model 1) on the recording device.
class InfoScreensTest : public GarageScreenTest {
protected:
    void SetUp() override {
        GarageScreenTest::SetUp();
        info.career = career.get();
    }

    const scene::UiScreen::State& at(play::FrontEndWindow& window, const std::string& id) {
        return window.screen->state(id);
    }

    tarnvale::CareerInfoScreens info{device, dir.path().string(), lines, false};
};

// The family with the 3D views' world (the city, its districts, the routes) in a game folder of
// its own.
class InfoViewsTest : public InfoScreensTest {
protected:
    void SetUp() override {
        InfoScreensTest::SetUp();
        views.addEveryProp();
        views.write();
        info.gameFolder = views.folder();
    }

    menu_view_testing::MenuViewGame views;
};

}  // namespace career_testing
