/*
 * Runs the garage car page against a real window and checks what the player would see and what
 * each input returns. A test calls carselLayout first, since that fills both the window and the
 * page, then adds cars and opens the page on a garage slot. The page writes into the window's menu
 * and screen state, and the checks read it back from there. A step only answers with a number; the
 * tests then call repair or sell themselves, and those change the career's money and garage.
 */
#include "career_screens/career_car_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "career/car_rules.h"
#include "tests/career_screens/garage_screen_fixture.h"
#include "ui/menu.h"

namespace {

using game::career::CarRecord;

// Repair comes first, so when a sound car drops it every later item moves up one position.
const std::vector<std::string> kCarMenuActions = {"repair", "sell",    "details", "shop", "cust",
                                                  "scheme", "testtrack", "rolling", "race", "leave"};

// The garage car page over its window.
class CareerCarMenuTest : public career_testing::GarageScreenTest {
protected:
    // Passing false leaves out the MENU element, for the test of a window that has no menu.
    void carselLayout(bool withMenu = true) {
        std::vector<assets::UiElement> elements;
        if (withMenu)
            elements.push_back(menu_testing::menuElement("MENU", kCarMenuActions));
        for (const char* id : {"BACKMENU", "FRAME_METALLINE2", "INFOBOX", "BACK_TEXT", "FRAME_CASH", "PRICE",
                               "PRICEBOX", "FRAME_CLASS", "FRAME_BHP", "FRAME_CLASSMETER", "FRAME_CAR3D"})
            elements.push_back(menu_testing::textElement(id));
        // Captions are built from the action words, so a test can tell that an item removed from
        // the menu took its own caption with it.
        std::vector<std::string> captions;
        for (std::size_t i = 0; i < kCarMenuActions.size(); ++i)
            captions.push_back("item " + kCarMenuActions[i]);
        layout("carsel", elements, captions);
        window = open("carsel");
        writeViewArchives();
        page = std::make_unique<tarnvale::CareerCarMenu>(device, settings.gameFolder, lines, false);
    }

    // Disabled items get the suffix " off", so one comparison covers which items are present,
    // their order and whether they are enabled.
    std::vector<std::string> actions() {
        std::vector<std::string> words;
        for (const frontend::MenuItem& item : window->menus->find("MENU")->items)
            words.push_back(item.action + (item.enabled ? "" : " off"));
        return words;
    }
    // Looks the position up in the current menu, so it holds whether or not the repair item is
    // there.
    void choose(const std::string& action) { window->menus->find("MENU")->select(window->menus->find("MENU")->find(action)); }
    int stepPage(frontend::UiCode code) { return page->step(*window, code, sounds); }
    const std::string& text(const std::string& id) { return window->screen->state(id).text; }

    std::unique_ptr<play::FrontEndWindow> window;
    std::unique_ptr<tarnvale::CareerCarMenu> page;
};


TEST_F(CareerCarMenuTest, OffersTheItemsOfTheCarsStateRebuiltOnEveryOpen) {
    carselLayout();
    const int damaged = addCar(200, true);
    const int sound = addCar(200);

    page->open(*window, *career, damaged, true);
    EXPECT_TRUE(page->needsRepair);
    // A car that needs repair keeps all ten items, but only repair, sell, details and leave are
    // enabled.
    EXPECT_EQ(actions(), (std::vector<std::string>{"repair", "sell", "details", "shop off", "cust off", "scheme off",
                                                   "testtrack off", "rolling off", "race off", "leave"}));
    EXPECT_EQ(window->screen->state("MENU").items.front(), "item repair");

    page->open(*window, *career, sound, false);
    EXPECT_FALSE(page->needsRepair);
    EXPECT_EQ(actions(), (std::vector<std::string>{"sell", "details", "shop", "cust", "scheme", "testtrack", "rolling",
                                                   "race", "leave"}));
    EXPECT_EQ(window->screen->state("MENU").items.front(), "item sell");
    EXPECT_EQ(window->menus->find("MENU")->selected, 0);

    // Back on the damaged car, the template still has every item.
    page->open(*window, *career, damaged, false);
    EXPECT_EQ(actions().size(), kCarMenuActions.size());
}

TEST_F(CareerCarMenuTest, ShowsClassPowerMeterCashAndBackCaption) {
    carselLayout();
    struct Case {
        float power;
        int prototypes;
        const char* bhp;
        float meter;
        bool marked;
    };
    // The meter is the power's place within a band of 100: 250 gives 0.5, 300 fills its band at
    // 1.0 and 301 starts the next at 0.01. At 1200 it reads 0.99. Three prototypes leave the class
    // unmarked and four add " (P)". The power text is rounded, so 199.5 shows as 200 while its
    // meter stays at 0.995.
    const Case cases[] = {
        {250, 3, "250", 0.5f, false}, {300, 4, "300", 1.0f, true}, {301, 0, "301", 0.01f, false},
        {1200, 0, "1200", 0.99f, false}, {199.5f, 0, "200", 0.995f, false}, {0, 0, "0", 0.0f, false},
    };
    for (const Case& c : cases) {
        const int slot = addCar(c.power, false, c.prototypes);
        // The slot's parity picks the last argument, which decides the back caption: L1970 for
        // true, L1953 for false.
        page->open(*window, *career, slot, slot % 2 == 0);
        const int carClass = tables.data->classOf(c.power);
        EXPECT_EQ(text("FRAME_CLASS"), "L" + std::to_string(604 + carClass) + (c.marked ? " (P)" : "")) << c.power;
        EXPECT_EQ(text("FRAME_BHP"), c.bhp);
        EXPECT_NEAR(window->screen->state("FRAME_CLASSMETER").value, c.meter, 1e-4f) << c.power;
        EXPECT_EQ(text("BACK_TEXT"), slot % 2 == 0 ? "L1970" : "L1953");
    }
    EXPECT_EQ(text("FRAME_CASH"), "$10,000");
}

TEST_F(CareerCarMenuTest, EveryItemGivesItsCode) {
    carselLayout();
    // A sound car has no repair item, so codes 4 and 5 are left to the repair test.
    page->open(*window, *career, addCar(200), false);
    const std::pair<const char*, int> codes[] = {{"sell", 6},    {"details", 2},   {"shop", 7}, {"cust", 8},
                                                 {"scheme", 9},  {"testtrack", 10}, {"rolling", 11},
                                                 {"race", 3},    {"leave", 1}};
    for (const auto& [action, code] : codes) {
        choose(action);
        EXPECT_EQ(stepPage(frontend::UiCode::Select), code) << action;
        // Back gives the code of leave whatever item is selected.
        EXPECT_EQ(stepPage(frontend::UiCode::Back), 1) << action;
        EXPECT_EQ(stepPage(frontend::UiCode::Left), 0) << action;
    }
}

TEST_F(CareerCarMenuTest, RepairsWhatTheCashCoversAndShowsThePriceMeanwhile) {
    carselLayout();
    const int slot = addCar(200, true);
    // One short of the price of 500, to test the refusal right at the limit.
    career->state.player.money = 499;
    page->open(*window, *career, slot, true);
    EXPECT_FALSE(window->screen->visible("PRICE"));

    career_testing::FrontEndStandIn frontEnd(*window, [this](frontend::UiCode code) { return stepPage(code); });
    // 5 is the answer when the cash does not cover the repair, 4 when it does.
    EXPECT_EQ(frontEnd.press({platform::Key::Return}), 5);
    EXPECT_EQ(played, (std::vector<std::string>{"CLICK", "NO"}));
    EXPECT_TRUE(window->screen->visible("PRICE"));
    EXPECT_TRUE(window->screen->visible("PRICEBOX"));
    EXPECT_EQ(text("PRICE"), "$500");
    EXPECT_EQ(page->repairPrice(), "$500");

    // A refused repair leaves the page and the money as they were.
    page->repair(*window);
    EXPECT_EQ(career->state.player.money, 499);
    EXPECT_TRUE(page->needsRepair);

    career->state.player.money = 500;
    // Cash equal to the price is enough, and the repair then takes it down to 0.
    EXPECT_EQ(stepPage(frontend::UiCode::Select), 4);
    page->repair(*window);
    EXPECT_EQ(career->state.player.money, 0);
    EXPECT_FALSE(page->needsRepair);
    EXPECT_EQ(actions().front(), "sell");
    EXPECT_FALSE(window->screen->visible("PRICE"));
    // The back caption of the last open holds after the reopening.
    EXPECT_EQ(text("BACK_TEXT"), "L1970");
}

TEST_F(CareerCarMenuTest, RefreshKeepsTheMenuPositionOrFallsBackToTheFirstItem) {
    carselLayout();
    const int slot = addCar(200, true);
    page->open(*window, *career, slot, false);
    // Position 9 is the last of the ten items.
    window->menus->find("MENU")->select(9);
    page->refresh(*window);
    EXPECT_EQ(window->menus->find("MENU")->selected, 9);
    // A refresh leaves the menu and its panel hidden; the next step brings the menu back, even
    // without input.
    EXPECT_FALSE(window->screen->visible("MENU"));
    EXPECT_FALSE(window->screen->visible("INFOBOX"));
    stepPage(frontend::UiCode::None);
    EXPECT_TRUE(window->screen->visible("MENU"));

    // The repair item goes: the menu has nine items and the tenth position is gone.
    career->state.garage[static_cast<std::size_t>(slot)].tyreWear = 0;
    page->refresh(*window);
    // With positions 0 to 8 left, 9 falls back to the first item, not to the nearest one.
    EXPECT_EQ(window->menus->find("MENU")->selected, 0);
}

TEST_F(CareerCarMenuTest, SellingPaysTheSellValueAndUnbindsThePage) {
    carselLayout();
    addCar(300);
    const int slot = addCar(200, true);
    page->open(*window, *career, slot, false);
    // Copied before the sale, because afterwards the page's record is empty.
    const CarRecord car = page->record();
    // The expected value takes the car's repair cost into account, so the damaged car tests that
    // part too.
    const int value = game::career::sellValue(car, *tables.data,
                                              game::career::repairCost(car, *tables.data, game::career::bodyDamage(car)));
    EXPECT_EQ(page->sellPrice(), tarnvale::careerMoney(value));
    page->sell();
    EXPECT_EQ(career->state.player.money, 10000 + value);
    EXPECT_EQ(career->state.garage.size(), 1u);
    EXPECT_EQ(page->record(), CarRecord{});
    EXPECT_EQ(page->repairPrice(), "");
    // With no car bound even Back gives 0, where an open page gives 1.
    for (frontend::UiCode code : {frontend::UiCode::Select, frontend::UiCode::Back})
        EXPECT_EQ(stepPage(code), 0);
}

TEST_F(CareerCarMenuTest, BadWindowsAndSlotsDoLittle) {
    carselLayout(false);
    const int slot = addCar(250);
    page->open(*window, *career, slot, false);
    EXPECT_EQ(text("FRAME_BHP"), "250");
    // Without a menu there is nothing to select, but Back still leaves.
    EXPECT_EQ(stepPage(frontend::UiCode::Select), 0);
    EXPECT_EQ(stepPage(frontend::UiCode::Back), 1);

    // A slot outside the garage shows the menu panel only, and its record is empty.
    page->hideMenu(*window);
    page->open(*window, *career, 5, true);
    EXPECT_TRUE(window->screen->visible("INFOBOX"));
    // The caption is still that of the first open: true would have given L1970 had the slot been
    // valid.
    EXPECT_EQ(text("BACK_TEXT"), "L1953");
    EXPECT_EQ(page->record(), CarRecord{});
}

}  // namespace
