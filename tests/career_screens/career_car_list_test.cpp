/*
 * Checks the garage car list: its totals, its column filter, its sorting and the choice of a car.
 * The tests put cars into the career's garage and call openCars, which fills the totals and the
 * menus, then drive stepCars with key codes. Moving the filter rewrites the data column in the
 * present order, and Select is what sorts the rows. The sort key, the car under the cursor and the
 * chosen car live in the shared info object, while results are read from the window's menus and
 * screen state. After a change to the garage, openCars has to run again before the totals follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career_screens/career_info_screens.h"
#include "gamedata/car_defs.h"
#include "tests/career_screens/info_screens_fixture.h"

namespace {

using frontend::UiCode;
using CarListPages = tarnvale::CareerInfoScreens;

// Opens a window on the full layout for the tests, and registers three more layouts that lack one
// menu each. The tests for missing menus open those themselves.
class CareerCarListTest : public career_testing::InfoScreensTest {
protected:
    // The base set-up comes first, and the layouts are registered before a window is opened by
    // their names.
    void SetUp() override {
        InfoScreensTest::SetUp();
        tables.data->cars[1].value = 20000;
        layout("careerstatscars", career_testing::carListLayout());
        for (const char* without : {"FILTERMENU", "CARMENU", "DATAMENU"})
            layout(std::string("cars_without_") + without, career_testing::carListLayout(without));
        window = open("careerstatscars");
    }
    // The menu must exist in the layout, as the result of find is used unchecked. Windows with a
    // menu left out are therefore asked through their own menus.
    frontend::Menu& menu(const std::string& id) { return *window->menus->find(id); }
    // The garage indexes of the list's rows, and their captions in one of the menus.
    std::vector<int> rows() {
        std::vector<int> order;
        for (const frontend::MenuItem& item : menu("CARMENU").items)
            order.push_back(static_cast<int>(item.value));
        return order;
    }
    // Reads the captions from the screen state, so a test sees what the list code handed to the
    // screen and not just what the menu holds.
    std::vector<std::string> texts(const std::string& id) { return window->screen->state(id).items; }
    // The filter moved to a column by the window's menu handling, then a step without a key.
    int filterTo(int column) {
        menu("FILTERMENU").select(column);
        return info.stepCars(*window, UiCode::None, sounds);
    }
    // Works out the expected price with the game's own rules, passing in the repair cost of the
    // car's body damage, so the tests don't depend on fixed prices.
    int sellValue(int index) {
        const auto& car = career->state.garage[static_cast<std::size_t>(index)];
        return game::career::sellValue(car, *tables.data,
                                       game::career::repairCost(car, *tables.data, game::career::bodyDamage(car)));
    }

    std::unique_ptr<play::FrontEndWindow> window;
};

TEST_F(CareerCarListTest, OpeningFillsTotalsTheFilterAndTheListByPower) {
    assets::CarDef def;
    def.id = "alpha";
    def.displayName = "Alpha Coupe";
    // The table holds a pointer to the local definition, which must outlive the calls that fill
    // the list.
    tables.data->cars[1].def = &def;
    addCar(300, true);  // worn: sells for less
    addCar(300);
    addCar(650);
    addCar(50);
    auto& player = career->state.player;
    player.spentOnCars = 12345;
    player.betWinnings = 678;
    info.openCars(*window);

    EXPECT_EQ(window->screen->state("SPENTVALUE").text, tarnvale::careerMoney(12345));
    EXPECT_EQ(window->screen->state("WINNINGVALUE").text, tarnvale::careerMoney(678));
    // The total is the sum of what the cars would sell for, wear included, not of their list
    // prices.
    const int value = sellValue(0) + sellValue(1) + sellValue(2) + sellValue(3);
    EXPECT_EQ(window->screen->state("VALUEVALUE").text, tarnvale::careerMoney(value));
    EXPECT_EQ(window->screen->state("CARSVALUE").text, "4");
    EXPECT_EQ(player.collectionValue, value);
    // On this first opening the peak equals the present value. The last test shows the two
    // parting.
    EXPECT_EQ(player.collectionSeen, value);

    // Captions run on from L1834 by column, so column 7 is L1841.
    ASSERT_EQ(menu("FILTERMENU").items.size(), 10u);
    EXPECT_EQ(menu("FILTERMENU").items[7].caption, "L1841");
    EXPECT_EQ(texts("FILTERMENU").front(), "L1834");
    EXPECT_TRUE(window->screen->state("FILTERMENU").itemsSet);
    EXPECT_EQ(window->screen->state("DATATITLE").text, "L1834");

    // Key 0: by power, equal powers in garage order; the class counts from 1.
    EXPECT_EQ(rows(), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(texts("CARMENU"),
              (std::vector<std::string>{"Alpha Coupe (650)", "Alpha Coupe (300)", "Alpha Coupe (300)",
                                        "Alpha Coupe (50)"}));
    // The data rows stand in the same order as the car rows, so row 0 of both menus is garage car
    // 2 with its power of 650.
    EXPECT_EQ(texts("DATAMENU"),
              (std::vector<std::string>{"2 (650 L484)", "5 (300 L484)", "5 (300 L484)", "8 (50 L484)"}));
    EXPECT_EQ(menu("CARMENU").selected, 0);
    EXPECT_EQ(info.currentCar, 2);

    // Key 1 sorts by the sell value: the worn car goes below its twin.
    ASSERT_LT(sellValue(0), sellValue(1));
    filterTo(1);
    info.stepCars(*window, UiCode::Select, sounds);
    const std::vector<int> bySale = rows();
    // Compares places in the list: the dearer car 1 must be found before car 0.
    EXPECT_LT(std::find(bySale.begin(), bySale.end(), 1), std::find(bySale.begin(), bySale.end(), 0));
    for (std::size_t i = 1; i < bySale.size(); ++i)
        EXPECT_GE(sellValue(bySale[i - 1]), sellValue(bySale[i]));
    EXPECT_EQ(texts("DATAMENU").front(), tarnvale::careerMoney(sellValue(bySale.front())));
}

TEST_F(CareerCarListTest, ColumnsShowTheirFiguresAndSortOnTheExactOnes) {
    addCar(200);
    addCar(200);
    auto& garage = career->state.garage;
    // The money columns cut off fractions for display but sort on the full numbers. Spending of
    // 0.95 shows as 0 and winnings of 10.9 as 10. In column 4 both cars show ten, yet 9.95 sorts
    // below 10, so car 1 comes first there and nowhere else among the money columns.
    garage[0].won = 10.9f;  // exact difference 9.95, shown as 10 - 0
    garage[0].spent = 0.95f;
    garage[1].won = 10.0f;  // exact difference 10
    garage[1].spent = 0.0f;
    // Races, wins, circuit races and wins, sprints and wins, show-offs, pink slips.
    garage[0].statistics = {3, 1, 7, 2, 5, 4, 56, 1234};
    // Going by the expected texts, columns 5, 6 and 7 show entries 7, 2 and 0 with entries 6, 3
    // and 1 in brackets, and columns 8 and 9 show entries 4 and 5. Car 0 has eight different
    // numbers, so a mixed-up entry would show.
    garage[1].statistics = {9, 0, 0, 0, 1, 1, 0, 0};
    info.openCars(*window);

    struct Case {
        int key;
        std::vector<int> order;
        std::vector<std::string> texts;
    };
    const std::string ten = tarnvale::careerMoney(10);
    const Case cases[] = {
        {2, {0, 1}, {tarnvale::careerMoney(0), tarnvale::careerMoney(0)}},
        {3, {0, 1}, {ten, ten}},
        {4, {1, 0}, {ten, ten}},
        {5, {0, 1}, {"1,234 (56)", "0 (0)"}},
        {6, {0, 1}, {"7 (2)", "0 (0)"}},
        {7, {1, 0}, {"9 (0)", "3 (1)"}},
        {8, {0, 1}, {"5", "1"}},
        {9, {0, 1}, {"4", "1"}},
    };
    // The cases share one opened window, so each sort starts from the order the case before it
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        filterTo(c.key);
        // Checked before Select, since the title follows the filter without waiting for a sort.
        EXPECT_EQ(window->screen->state("DATATITLE").text, "L" + std::to_string(1834 + c.key));
        info.stepCars(*window, UiCode::Select, sounds);
        EXPECT_EQ(rows(), c.order);
        EXPECT_EQ(texts("DATAMENU"), c.texts);
    }
}

TEST_F(CareerCarListTest, FilterChangesTheColumnAndSelectReSortsKeepingTheCursor) {
    addCar(500);
    addCar(400);
    addCar(300);
    auto& garage = career->state.garage;
    garage[0].statistics[7] = 1;  // races
    garage[1].statistics[7] = 5;
    garage[2].statistics[7] = 3;
    info.openCars(*window);
    ASSERT_EQ(rows(), (std::vector<int>{0, 1, 2}));
    // Row 2 is garage car 2 here because the powers 500, 400 and 300 are already in falling order.
    // Both row menus are moved by hand, to keep their cursors on the same car.
    menu("CARMENU").select(2);  // the cursor on garage car 2
    menu("DATAMENU").select(2);

    EXPECT_EQ(filterTo(5), CarListPages::kCarsStay);
    EXPECT_EQ(info.sortKey, 5);
    EXPECT_EQ(window->screen->state("DATATITLE").text, "L1839");
    // The order is still that of power, while the data column already shows the new figures.
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(texts("DATAMENU"), (std::vector<std::string>{"1 (0)", "5 (0)", "3 (0)"}));
    EXPECT_EQ(menu("CARMENU").selected, 2);
    EXPECT_TRUE(played.empty());

    EXPECT_EQ(info.stepCars(*window, UiCode::Select, sounds), CarListPages::kCarsStay);
    EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
    // Entry 7 is 1, 5 and 3 for cars 0, 1 and 2, so falling order gives 1, 2, 0. The cursor stays
    // with garage car 2, which moves from row 2 to row 1.
    EXPECT_EQ(rows(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(menu("CARMENU").selected, 1);
    EXPECT_EQ(menu("DATAMENU").selected, 1);
    EXPECT_EQ(info.currentCar, 2);

    // SELECT2 picks the car under the cursor; back leaves.
    later();
    EXPECT_EQ(info.stepCars(*window, UiCode::Select2, sounds), CarListPages::kCarsModify);
    EXPECT_EQ(info.chosenCar, 2);
    later();
    EXPECT_EQ(info.stepCars(*window, UiCode::Back, sounds), CarListPages::kCarsLeave);
    // One click each for the sort, the pick and leaving. The filter move added none.
    EXPECT_EQ(played, (std::vector<std::string>{"CLICK", "CLICK", "CLICK"}));

    // Every opening starts over on key 0 with the most powerful car.
    info.openCars(*window);
    EXPECT_EQ(info.sortKey, 0);
    EXPECT_EQ(menu("FILTERMENU").selected, 0);
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(info.currentCar, 0);
}

TEST_F(CareerCarListTest, EmptyGarageAndMissingMenus) {
    info.openCars(*window);
    EXPECT_EQ(window->screen->state("CARSVALUE").text, "0");
    EXPECT_EQ(window->screen->state("VALUEVALUE").text, tarnvale::careerMoney(0));
    EXPECT_TRUE(menu("CARMENU").items.empty());
    // An empty garage still sets the list, as an empty one, which differs from a list that was not
    // set at all.
    EXPECT_TRUE(window->screen->state("DATAMENU").itemsSet);
    EXPECT_TRUE(texts("DATAMENU").empty());
    // With no row under the cursor the key is ignored: no sound, and the chosen car stays -1.
    EXPECT_EQ(info.stepCars(*window, UiCode::Select2, sounds), CarListPages::kCarsStay);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(info.chosenCar, -1);

    addCar(300);
    auto noFilter = open("cars_without_FILTERMENU");
    info.openCars(*noFilter);
    // The filter menu is optional: the rows still fill and the key stays 0.
    EXPECT_EQ(noFilter->menus->find("CARMENU")->items.size(), 1u);
    EXPECT_EQ(info.stepCars(*noFilter, UiCode::None, sounds), CarListPages::kCarsStay);
    EXPECT_EQ(info.sortKey, 0);
    // The two row menus are needed together. If either is missing the totals are still written,
    // but neither list nor the column title is touched.
    for (const char* without : {"CARMENU", "DATAMENU"}) {
        SCOPED_TRACE(without);
        auto partial = open(std::string("cars_without_") + without);
        info.openCars(*partial);
        EXPECT_EQ(partial->screen->state("CARSVALUE").text, "1");
        EXPECT_FALSE(partial->screen->state("CARMENU").itemsSet);
        EXPECT_FALSE(partial->screen->state("DATAMENU").itemsSet);
        EXPECT_FALSE(partial->screen->state("DATATITLE").hasText);
    }
}

TEST_F(CareerCarListTest, GarageValueAndItsPeakSurviveASave) {
    addCar(300);
    addCar(400);
    info.openCars(*window);
    const int both = career->state.player.collectionValue;
    ASSERT_GT(both, 0);

    // A car sold: the value falls, its peak stays.
    career->state.garage.pop_back();
    // The garage was changed directly, so the career is told before the list is opened again.
    career->garageChanged();
    info.openCars(*window);
    const int one = career->state.player.collectionValue;
    EXPECT_LT(one, both);
    EXPECT_EQ(career->state.player.collectionSeen, both);

    // The profile is created first, and the career is then stored under its name.
    ASSERT_TRUE(store->create({"Ann", "Night Owls", 3, 0}, {}));
    ASSERT_TRUE(store->writeCareer("Ann", game::career::writeCareerSave(career->state)));
    const auto bytes = store->readCareer("Ann");
    ASSERT_TRUE(bytes);
    // Decoded from the stored bytes and not taken from the live state, so both numbers must have
    // been written to the save.
    const game::career::CareerState saved = game::career::readCareerSave(*bytes);
    EXPECT_EQ(saved.player.collectionValue, one);
    EXPECT_EQ(saved.player.collectionSeen, both);
}

}  // namespace
