/*
 * Steps the dealer's car list and purchase page through their menu codes, and checks the returned
 * codes, the texts and sounds, and the career state they leave behind. The list is opened on the
 * stock or the garage, and a row must rest for a step before it loads; its figures appear once the
 * turntable has installed the car. Selecting a row stores it in `chosen`, which the purchase page
 * reads when it opens. Both pages work on the one career of the fixture, so money, garage and
 * stock carry over from one call to the next within a test. The last test sends the results
 * through the profile store and compares them after loading.
 */
#include "career_screens/career_dealer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/career_screens/garage_screen_fixture.h"
#include "ui/menu.h"
#include "views/showroom_view.h"
#include "views/turntable_view.h"

namespace {

using tarnvale::CareerDealer;

// The car list and the purchase page over their windows.
class CareerDealerTest : public career_testing::GarageScreenTest {
protected:
    // The base set-up runs first because the layouts, settings and career used here come from it.
    // Each layout is written before its window opens, and the view archives before the dealer is
    // built on the game folder.
    void SetUp() override {
        GarageScreenTest::SetUp();
        layout("careerdealer", career_testing::carListElements());
        layout("careercarbuy", career_testing::carBuyElements());
        listWindow = open("careerdealer");
        buyWindow = open("careercarbuy");
        writeViewArchives();
        dealer = std::make_unique<CareerDealer>(device, settings.gameFolder, lines, false);
    }

    void addStock(int condition, int price, std::uint32_t colour = 0xFFFF0000) {
        game::career::StockCar car;
        // The index is the car's position in the stock, read before the push makes the list
        // longer.
        car.index = static_cast<int>(career->state.stock.size());
        car.model = 1;
        // Condition 0 is a new car; a higher condition makes it a used one.
        car.used = condition > 0 ? 1 : 0;
        car.condition = condition;
        car.power = 1234;
        car.price = price;
        car.colours = {colour, colour, colour};
        career->state.stock.push_back(car);
    }
    frontend::Menu& carMenu() { return *listWindow->menus->find("CARMENU"); }
    std::vector<std::string> rowTexts() { return listWindow->screen->state("CARMENU").items; }
    int list(frontend::UiCode code) { return dealer->stepList(*listWindow, code, sounds); }
    int buyStep(frontend::UiCode code) { return dealer->stepBuy(*buyWindow, code, sounds); }
    // Steps the turntable until its wanted car is installed or given up.
    void settle() {
        // Needs a turntable, so a list must have been opened before. It animates without stepping
        // the list, so texts that follow the install stay as they were until the test calls `list`
        // again.
        play::TurntableView& view = *dealer->turntable;
        // 2000 steps of 1/30 second are about 67 seconds of turntable time. The loop can also end
        // with the car still wanted, which a test has to check for itself.
        for (int i = 0; i < 2000 && view.wanted; ++i) {
            dealer->animateList(*listWindow, 1.0f / 30);
            // Blocks on the file read, so that a slow disk cannot use up the steps.
            if (view.wanted && view.reading && !view.reading->ticket.done())
                view.reading->ticket.wait();
        }
    }
    // Works the bill out from the game rules instead of asking the dealer, which gives the test an
    // independent value. Call it before the repair, since it reads the car's present damage.
    std::string repairBill(int slot) {
        const CarRecord& car = career->state.garage[static_cast<std::size_t>(slot)];
        return tarnvale::careerMoney(static_cast<int>(
            game::career::repairCost(car, *tables.data, game::career::bodyDamage(car))));
    }

    // Members are destroyed in reverse order, so the dealer goes before the windows it was used
    // with.
    std::unique_ptr<play::FrontEndWindow> listWindow;
    std::unique_ptr<play::FrontEndWindow> buyWindow;
    std::unique_ptr<CareerDealer> dealer;
};

TEST_F(CareerDealerTest, ListsMarkDamageAndPrototypesAndTheFirstOpeningEndsTheIntroduction) {
    // Conditions 2, 1 and 0 give the three rows in this order, and just the first is marked "(D)":
    // a used car of condition 1 carries no mark.
    addStock(2, 100);
    addStock(1, 100);
    addStock(0, 100);
    career->state.player.intro = 1;
    dealer->openList(*listWindow, *career, CareerDealer::kStock);
    EXPECT_EQ(career->state.player.intro, 0);
    EXPECT_EQ(career->state.garageOpen, 1);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"alpha (D)", "alpha", "alpha"}));
    EXPECT_EQ(listWindow->screen->state("REPAIR_TEXT").text, "L1593");

    // The introduction's garage is gone; two own cars again.
    addCar(200, true, 4, true);
    // A damaged prototype carries both marks, the damage first. The plain car added next carries
    // none.
    addCar(300);
    dealer->openList(*listWindow, *career, CareerDealer::kGarage);
    const std::vector<std::string> rows = rowTexts();
    ASSERT_EQ(rows.size(), 2u);
    // The rows are looked up rather than compared in order, so the test does not fix how the
    // garage list is sorted.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "alpha (D) (P)"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "alpha"), rows.end());
    for (const char* id : {"SEL_BUT", "SEL_TEXT", "SPEC_BUT", "SPEC_TEXT"})
        EXPECT_TRUE(listWindow->screen->visible(id)) << id;
}

TEST_F(CareerDealerTest, AnEmptyListHidesTheButtonsAndRefusesSelect) {
    // No car was added, so the garage list has no rows.
    dealer->openList(*listWindow, *career, CareerDealer::kGarage);
    for (const char* id : {"SEL_BUT", "SEL_TEXT", "SPEC_BUT", "SPEC_TEXT"})
        EXPECT_FALSE(listWindow->screen->visible(id)) << id;
    // A refused select returns 0 and plays "NO", while Back still leaves an empty list with 1.
    EXPECT_EQ(list(frontend::UiCode::Select), 0);
    EXPECT_EQ(played, (std::vector<std::string>{"NO"}));
    EXPECT_EQ(list(frontend::UiCode::Back), 1);
}

TEST_F(CareerDealerTest, ARowLoadsWhenTheSelectionRestsAndFiguresFollowTheInstall) {
    for (int i = 0; i < 3; ++i)
        addStock(i, 1000 * (i + 1));
    dealer->openList(*listWindow, *career, CareerDealer::kStock);
    // Each pass selects a row other than the one before, so the step sees a change and loads
    // nothing. Row 1 comes up twice, but not on two steps running, and that does not count as
    // resting.
    for (int row : {1, 2, 0, 1}) {
        carMenu().select(row);
        list(frontend::UiCode::None);
        EXPECT_EQ(dealer->shownRow, -1);
    }
    // The second step in a row with row 1 selected loads it.
    list(frontend::UiCode::None);
    EXPECT_EQ(dealer->shownRow, 1);
    EXPECT_TRUE(listWindow->screen->visible("LOGO"));
    // The row counts as shown while its car is still on the way: the logo is up at once, but the
    // figures stay hidden until the install.
    ASSERT_TRUE(dealer->turntable->wanted);
    list(frontend::UiCode::None);
    EXPECT_FALSE(listWindow->screen->visible("BHP"));

    settle();
    ASSERT_FALSE(dealer->turntable->wanted);
    // `settle` animates without stepping the list, so this step is what brings up the figures. Row
    // 1 was added with condition 1 and price 1000 * (1 + 1), hence "$2,000".
    list(frontend::UiCode::None);
    EXPECT_TRUE(listWindow->screen->visible("BHP"));
    EXPECT_EQ(listWindow->screen->state("BHP").text, "1,234");
    EXPECT_EQ(listWindow->screen->state("STATE").text, "L446");
    EXPECT_EQ(listWindow->screen->state("CONDITION").text, "L448");
    EXPECT_EQ(listWindow->screen->state("VALUE").text, "$2,000");

    EXPECT_EQ(list(frontend::UiCode::Select), CareerDealer::kListBuy);
    EXPECT_EQ(dealer->chosen, 1);
    // Stock rows have no spec sheet and no repair.
    EXPECT_EQ(list(frontend::UiCode::Select2), 0);
    EXPECT_EQ(list(frontend::UiCode::Select3), 0);
}

TEST_F(CareerDealerTest, RepairsAnOwnCarTheCashCovers) {
    const int slot = addCar(200, true, 0, true);
    dealer->openList(*listWindow, *career, CareerDealer::kGarage);
    // Right after opening, the repair is not offered yet, so the first request returns 0. The next
    // quiet step offers it.
    EXPECT_EQ(list(frontend::UiCode::Select3), 0);
    list(frontend::UiCode::None);
    EXPECT_TRUE(dealer->repairOffered);
    EXPECT_TRUE(listWindow->screen->visible("REPAIR_BUT"));
    const std::string bill = repairBill(slot);
    EXPECT_EQ(dealer->repairText(), bill);
    const int cost = static_cast<int>(game::career::repairCost(career->state.garage[0], *tables.data,
                                                               game::career::bodyDamage(career->state.garage[0])));
    ASSERT_GE(cost, 500);

    // One below the bill is refused twice: the list returns the no-cash code, and `repair` itself
    // leaves the money alone when called anyway.
    career->state.player.money = cost - 1;
    EXPECT_EQ(list(frontend::UiCode::Select3), CareerDealer::kListRepairNoCash);
    dealer->repair(*listWindow);
    EXPECT_EQ(career->state.player.money, cost - 1);

    list(frontend::UiCode::None);
    list(frontend::UiCode::None);
    // Cash equal to the bill is enough and leaves exactly 0.
    career->state.player.money = cost;
    EXPECT_EQ(list(frontend::UiCode::Select3), CareerDealer::kListRepair);
    dealer->repair(*listWindow);
    EXPECT_EQ(career->state.player.money, 0);
    EXPECT_FALSE(game::career::needsRepair(career->state.garage[static_cast<std::size_t>(slot)], *tables.data));
    EXPECT_FALSE(listWindow->screen->visible("REPAIR_BUT"));
    EXPECT_EQ(listWindow->screen->state("CASH").text, "$0");

    // The turntable is settled before and after two quiet list steps, so no load is pending when
    // the own car's remaining actions are tried.
    settle();
    list(frontend::UiCode::None);
    list(frontend::UiCode::None);
    settle();
    // On an own car Select2 leads to the spec sheet and Select opens the car, where a stock row
    // would return the purchase code.
    EXPECT_EQ(list(frontend::UiCode::Select2), CareerDealer::kListSpec);
    EXPECT_EQ(list(frontend::UiCode::Select), CareerDealer::kListOpen);
    EXPECT_EQ(dealer->chosen, slot);
}

TEST_F(CareerDealerTest, BuysWhatTheCashAndTheGarageAllow) {
    struct Case {
        int cars;
        int money;
        int code;
    };
    // The limits around a price of 5000. With 54 cars there is room for a 55th, so code 2 buys;
    // with 55 the garage is full and gives 4. Cash of 4999 is one short and gives 3, while 5000
    // just covers it.
    const Case cases[] = {{54, 5000, 2}, {55, 5000, 4}, {0, 4999, 3}, {0, 5000, 2}};
    for (const Case& c : cases) {
        // The cases share one career, so the garage and stock of the previous case are emptied
        // first.
        career->state.garage.clear();
        career->state.stock.clear();
        for (int i = 0; i < c.cars; ++i)
            addCar(100);
        addStock(0, 5000);
        career->state.player.money = c.money;
        played.clear();
        later();
        dealer->openList(*listWindow, *career, CareerDealer::kStock);
        // Set directly in place of a Select on the list, since the purchase page takes its car
        // from here.
        dealer->chosen = 0;
        dealer->openBuy(*buyWindow);
        EXPECT_EQ(buyWindow->screen->state("PRICEVAL").text, "$5,000");
        EXPECT_EQ(buyStep(frontend::UiCode::Select), c.code) << c.cars << " " << c.money;
        // Missing cash sounds "NO"; a full garage still clicks, like a purchase that goes ahead.
        EXPECT_EQ(played, std::vector<std::string>{c.code == 3 ? "NO" : "CLICK"});
        // `buy` is called even after a refusal, to show that it makes the same checks and changes
        // neither the garage nor the money.
        const bool bought = dealer->buy(*buyWindow);
        EXPECT_EQ(bought, c.code == 2);
        EXPECT_EQ(career->state.garage.size(), static_cast<std::size_t>(c.cars + (bought ? 1 : 0)));
        EXPECT_EQ(career->state.player.money, bought ? c.money - 5000 : c.money);
    }
}

TEST_F(CareerDealerTest, ABoughtCarKeepsItsStockColourAndLeavesTheStockListAtTheTop) {
    addStock(1, 100);
    addStock(2, 100, 0xFF00FF00);
    dealer->openList(*listWindow, *career, CareerDealer::kStock);
    carMenu().select(1);
    // Select works on the row at once; it does not have to rest and load first.
    EXPECT_EQ(list(frontend::UiCode::Select), CareerDealer::kListBuy);
    dealer->openBuy(*buyWindow);
    EXPECT_EQ(buyStep(frontend::UiCode::Back), 1);
    // The page is left and opened again, so the purchase has to match this second opening.
    dealer->openBuy(*buyWindow);
    EXPECT_EQ(dealer->showroom->kind, play::ShowroomView::Scrapyard);
    // A copy of the damage shown on the page, taken before the purchase can change the career's
    // own.
    const game::career::RaceDamage rolled = career->viewedDamage;
    ASSERT_TRUE(dealer->buy(*buyWindow));

    const CarRecord& car = career->state.garage.back();
    EXPECT_EQ(car.baseColour, 0xFF00FF00u);
    // Builds the expected car by hand: a new record of the same model with the shown damage added.
    // Equal damage maps mean the buyer gets the damage that was on view.
    game::career::CarRecord clean = game::career::newCarRecord(*tables.data, 1);
    game::career::addRaceDamage(clean, rolled);
    EXPECT_EQ(car.damageMap, clean.damageMap);

    // Once the car is bought, Back does nothing and Select is the way out.
    EXPECT_EQ(buyStep(frontend::UiCode::Back), 0);
    EXPECT_EQ(buyStep(frontend::UiCode::Select), CareerDealer::kBuyLeave);
    // Row 1 was selected before the purchase; opening the list again starts at row 0.
    dealer->openList(*listWindow, *career, CareerDealer::kStock);
    EXPECT_EQ(carMenu().selected, 0);
}

}  // namespace

namespace {

TEST_F(CareerDealerTest, PurchaseRepairAndSaleSurviveTheProfileStore) {
    const int damaged = addCar(200, true, 0, true);
    addCar(300);
    addStock(1, 1000);
    addStock(0, 2000);
    dealer->openList(*listWindow, *career, CareerDealer::kStock);
    // Buys the second stock car, priced 2000, so that the one at 1000 should be left in the stock.
    dealer->chosen = 1;
    dealer->openBuy(*buyWindow);
    ASSERT_TRUE(dealer->buy(*buyWindow));
    ASSERT_EQ(career->repairCar(damaged), 0);
    // Slot 1 is the undamaged car added second. Selling it leaves the repaired car and the new
    // purchase in the garage.
    career->sellCar(1);

    ASSERT_TRUE(store->create({"Ann", "Night Owls", 3, 0}, {}));
    ASSERT_TRUE(store->writeCareer("Ann", game::career::writeCareerSave(career->state)));
    // The second career starts without the first one's state, so what it holds after `load` has
    // come through the save.
    game::career::Career fresh(tables.data, random);
    fresh.load(game::career::readCareerSave(*store->readCareer("Ann")));
    EXPECT_EQ(fresh.state.player.money, career->state.player.money);
    EXPECT_EQ(fresh.state.garage, career->state.garage);
    // The size and the price together show that the bought car left the stock and the other one
    // stayed.
    ASSERT_EQ(fresh.state.stock.size(), 1u);
    EXPECT_EQ(fresh.state.stock[0].price, 1000);
}

}  // namespace
