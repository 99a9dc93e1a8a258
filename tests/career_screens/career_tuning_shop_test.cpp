/*
 * Exercises the tuning shop from the analysis that plays on opening to the purchase of a pack. The
 * tests put their own packs in the list and step the shop with input codes; each step refreshes
 * the shown pack from the menu's selection and returns a number telling the caller what to do
 * next. buy() then changes the career's money and the parts of garage car 0.
 */
#include "career_screens/career_tuning_shop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/career_screens/garage_screen_fixture.h"
#include "ui/menu.h"

namespace {

using tarnvale::CareerTuningShop;

// The shop over its window, on garage car 0, with two packs of its own after the analysis.
class CareerTuningShopTest : public career_testing::GarageScreenTest {
protected:
    void SetUp() override {
        GarageScreenTest::SetUp();
        std::vector<assets::UiElement> elements = {
            menu_testing::menuElement("MENU", {}),
            testing_support::uiElement("Menu", "BACKMENU", 0.1f, 0.1f, 0.4f, 0.8f, {}),
        };
        for (const char* id : {"CARNAME", "BHP", "PRICE", "CLASS", "CLASSMETER", "SPEED", "ACCEL", "BRAKING",
                               "HANDLING", "ANALYSIS"})
            elements.push_back(menu_testing::textElement(id));
        for (const char* row : {"INDUCTION", "SUSPENSION", "EXHAUST", "BRAKES", "TYRES", "TURBO", "NOS"})
            for (const char* kind : {"ICON_", "LEVEL_", "LOGO_"})
                elements.push_back(menu_testing::textElement(std::string(kind) + row));
        layout("tuning", elements);
        window = open("tuning");
        addCar(200);
    }

    game::career::TuningPack pack(int carClass, float power, float price) {
        game::career::TuningPack made;
        made.carClass = carClass;
        made.power = power;
        made.price = price;
        return made;
    }
    // Opens the shop, puts these packs in its list and runs out the analysis.
    void openWith(std::vector<game::career::TuningPack> offered) {
        // Opening comes first, as the test's packs replace whatever list the shop has after it.
        shop.open(*window, *career, 0);
        shop.packs = std::move(offered);
        std::vector<frontend::MenuItem> items;
        // Items run from the last pack to the first, and each carries its pack's index as its
        // value. With two packs the values are 1, 0, so selecting the last row picks pack 0. An
        // empty list selects -1, which is why the size is cast to int before the subtraction.
        for (int p = static_cast<int>(shop.packs.size()) - 1; p >= 0; --p) {
            frontend::MenuItem item;
            item.value = static_cast<float>(p);
            items.push_back(item);
        }
        window->menus->find("MENU")->setItems(items);
        window->menus->find("MENU")->select(static_cast<int>(items.size()) - 1);
        // Four seconds outlast the analysis, whose last warning comes at three.
        for (int i = 0; i < 4; ++i)
            step(frontend::UiCode::None, 1.0f);
    }
    // The results seen below are 0 to stay, 1 to leave, 2 when there are no packs, 3 when the
    // selected pack can be bought and 4 when the cash is not enough.
    int step(frontend::UiCode code, float dt = 0.25f) { return shop.step(*window, code, sounds, dt); }

    std::unique_ptr<play::FrontEndWindow> window;
    CareerTuningShop shop{lines};
};

TEST_F(CareerTuningShopTest, TheAnalysisWarnsThreeTimesAndBackLeavesAtOnce) {
    shop.open(*window, *career, 0);
    EXPECT_TRUE(window->screen->visible("ANALYSIS"));
    EXPECT_FALSE(window->screen->visible("MENU"));
    EXPECT_EQ(step(frontend::UiCode::None, 0.5f), 0);
    EXPECT_EQ(played, std::vector<std::string>{});
    std::vector<int> warnedAt;
    // Half a second has already passed, so step i ends at (i + 1) / 2 seconds. Warnings at steps
    // 1, 3 and 5 therefore fall at one, two and three seconds.
    for (int i = 1; i <= 5; ++i) {
        later();
        const std::size_t before = played.size();
        step(frontend::UiCode::None, 0.5f);
        if (played.size() > before)
            warnedAt.push_back(i);
    }
    EXPECT_EQ(warnedAt, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(timesPlayed("WARNING"), 3);

    shop.open(*window, *career, 0);
    EXPECT_EQ(step(frontend::UiCode::Back), 1);
    // A shop that was never opened asks to leave on its first step.
    CareerTuningShop unbound(lines);
    EXPECT_EQ(unbound.step(*window, frontend::UiCode::None, sounds, 0.1f), 1);
}

TEST_F(CareerTuningShopTest, NoPacksLeaveWithTheirText) {
    openWith({});
    EXPECT_EQ(step(frontend::UiCode::None), 2);
    EXPECT_EQ(step(frontend::UiCode::Select), 2);
    EXPECT_EQ(shop.noPacksText(), "L1799\nL1800");
    // Filling this row of part levels changes only the second line of the text, from L1800 to
    // L1801.
    career->state.player.partLevels[1].fill(3);
    EXPECT_EQ(shop.noPacksText(), "L1799\nL1801");
}

TEST_F(CareerTuningShopTest, ShowsTheSelectedPackAndSellsBelowTheCash) {
    game::career::TuningPack strong = pack(2, 950.0f, 10000.0f);
    strong.parts[8] = 0;   // induction, in the catalogue
    strong.parts[0] = 5;   // suspension, not in it
    openWith({strong, pack(5, 250.0f, 9999.0f)});
    EXPECT_EQ(window->menus->find("MENU")->selected, 1);
    step(frontend::UiCode::None);
    EXPECT_EQ(shop.shownPack, 0);
    EXPECT_EQ(window->screen->state("BHP").text, "950");
    EXPECT_FLOAT_EQ(window->screen->state("CLASSMETER").value, 1.0f);
    EXPECT_EQ(window->screen->state("LEVEL_INDUCTION").text, "P");
    EXPECT_TRUE(window->screen->visible("LOGO_INDUCTION"));
    // A part missing from the catalogue shows as if the pack had none: a dash, no logo and a
    // half-faded icon.
    EXPECT_EQ(window->screen->state("LEVEL_SUSPENSION").text, "-");
    EXPECT_FALSE(window->screen->visible("LOGO_SUSPENSION"));
    EXPECT_FLOAT_EQ(window->screen->state("ICON_SUSPENSION").colour[3], 0.5f);
    EXPECT_EQ(shop.buyText(), "L459 L1792 L1791 2 \n $10,000\n L86");

    // The price must be strictly below the cash: 10,000 equals what the player has and is refused,
    // while 9,999 passes.
    EXPECT_EQ(step(frontend::UiCode::Select), 4);
    // Row 0 holds pack 1, and the same step that handles Select also brings shownPack up to date.
    window->menus->find("MENU")->select(0);
    later();
    EXPECT_EQ(step(frontend::UiCode::Select), 3);
    EXPECT_EQ(shop.shownPack, 1);
}

TEST_F(CareerTuningShopTest, BuyingTakesThePriceAndTellsWhenTheCarBecomesAPrototype) {
    game::career::TuningPack four = pack(3, 400.0f, 1000.0f);
    // These slots do not overlap the 5, 6 and 7 already fitted on the car, so three prototype
    // parts become seven.
    for (int slot : {0, 1, 3, 8})
        four.parts[static_cast<std::size_t>(slot)] = 0;
    career->state.garage[0].parts[5] = 0;  // three prototype parts before
    career->state.garage[0].parts[6] = 0;
    career->state.garage[0].parts[7] = 0;
    openWith({four});
    // buy() takes no pack argument, so a step first makes the selected pack the shown one.
    step(frontend::UiCode::None);
    EXPECT_TRUE(shop.buy());
    EXPECT_EQ(career->state.player.money, 9000);
    EXPECT_EQ(game::career::prototypeParts(career->state.garage[0].parts, *tables.data), 7);
    // Already a prototype: no news.
    EXPECT_FALSE(shop.buy());
}

}  // namespace
