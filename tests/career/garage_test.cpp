/*
 * Checks the career's rules for cars: what the dealer stocks, what a car costs, what buying and
 * repairing return, and how the hub helps a player who has nothing to drive. Each test writes the
 * career state or the data tables directly, calls one operation and reads back its code, the money
 * and the garage. The career reads the same tables the fixture holds, so a change to the tables in
 * the middle of a test takes effect on the next call.
 */
#include "career/car_rules.h"
#include "career/career.h"

#include "race/race_parts.h"
#include "tests/support/career_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using game::career::Career;

// Models alpha (tier 0), beta (tier 1) and gamma (tier 2).
struct GarageTest : ::testing::Test {
    // Declared before the career, which is built from its data and from the generator below;
    // members are built in the order of their declaration.
    testing_support::CareerDataFixture fixture = [] {
        auto f = testing_support::careerDataInCode({"alpha", "beta", "gamma"});
        // A model's number is its index in this table, so beta is model 2 and gamma model 3.
        f.data->cars[2].dealerTier = 1;
        f.data->cars[3].dealerTier = 2;
        f.data->parts = std::make_shared<game::PartsData>();
        return f;
    }();
    core::CrtRandom random{3};
    Career career{fixture.data, random};

    std::set<std::int32_t> stockedModels() {
        std::set<std::int32_t> models;
        for (const auto& car : career.state.stock)
            models.insert(car.model);
        return models;
    }
};

TEST_F(GarageTest, StockFollowsTheRacesFinishedAndIsSortedByPower) {
    career.restock();
    EXPECT_EQ(stockedModels().count(1), 1u);  // every other row of the table is tier 0 too
    EXPECT_EQ(stockedModels().count(2), 0u);
    EXPECT_TRUE(career.messages.empty());
    // Three finished races open tier 1 but not tier 2: beta comes into stock and gamma stays out.
    career.state.player.raceCount() = 3;
    career.restock();
    EXPECT_EQ(stockedModels().count(2), 1u);
    EXPECT_EQ(stockedModels().count(3), 0u);
    EXPECT_EQ(career.state.dealerTier, 1);
    ASSERT_EQ(career.messages.size(), 1u);
    // The text is one of four, 487 to 490, and the test does not depend on which.
    EXPECT_GE(career.messages[0].text, 487);
    EXPECT_LE(career.messages[0].text, 490);
    for (std::size_t i = 0; i < career.state.stock.size(); ++i) {
        // The index is the car's place after sorting, so it must be given once the order is final.
        EXPECT_EQ(career.state.stock[i].index, static_cast<std::int32_t>(i));
        if (i > 0) {
            EXPECT_GE(career.state.stock[i - 1].power, career.state.stock[i].power);
        }
    }
    EXPECT_LE(career.state.stock.size(), 159u);
}

TEST_F(GarageTest, BuyingCarriesTheViewedDamageAndRefusesAFullGarage) {
    game::career::StockCar car;
    car.model = 1;
    car.price = 40000;
    car.damageLevel = 2;
    car.colours = {0xFF112233u, 0xFF112233u, 0xFF112233u};
    career.state.stock = {car, car};
    career.viewStock(1);
    EXPECT_EQ(career.buyCar(0), 0);  // not the viewed car: no damage
    EXPECT_EQ(career.state.player.money, 0);
    // The price is also added to what was spent at this meeting.
    EXPECT_EQ(career.meetingSpent, 40000);
    EXPECT_EQ(game::career::bodyDamage(career.state.garage[0]), 0.0f);
    EXPECT_EQ(career.state.garage[0].baseColour, 0xFF112233u);
    EXPECT_EQ(career.buyCar(0), 1);  // no money left
    career.state.player.money = 40000;
    // The car must be the viewed one at the moment of buying for its damage to come along. Buying
    // then clears the view to -1.
    career.viewStock(0);
    EXPECT_EQ(career.buyCar(0), 0);
    EXPECT_GT(game::career::bodyDamage(career.state.garage[1]), 0.0f);
    EXPECT_EQ(career.viewedStock, -1);
    EXPECT_EQ(career.garageRows.size(), 2u);

    career.state.stock = {car};
    career.state.player.money = 100000;
    // 55 cars fill the garage. With money enough for the car the code is 2, so a full garage can
    // be told from a short purse.
    career.state.garage.resize(55);
    EXPECT_EQ(career.buyCar(0), 2);
    // There is only one car in stock. An index past the end gives 1 even with the garage full, so
    // the index is checked before the room.
    EXPECT_EQ(career.buyCar(5), 1);
}

TEST_F(GarageTest, AStockCarAlwaysCostsSomething) {
    // A used car loses up to about 3,777 for its mileage, more than a cheap model's whole price.
    struct Case {
        std::int32_t value;
        bool someAtLeastPrice;  // some used cars fall to the least price
        bool someAbove;         // some used cars keep the price their mileage gives
    };
    // At value 0 every used car falls to the price of 1. At 3000 a loss of 3,777 would give -777,
    // which is held at 1, while a smaller loss leaves a real price. At 20000 even the largest loss
    // leaves over 16,000.
    const Case cases[] = {{0, true, false}, {3000, true, true}, {20000, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        fixture.data->cars[1].value = c.value;
        int atLeast = 0;
        int above = 0;
        // Mileage is drawn at random, so it takes many cars to meet both outcomes at value 3000;
        // the fixed seed makes the run repeatable.
        for (int i = 0; i < 300; ++i) {
            const game::career::StockCar car = career.makeStockCar(1);
            EXPECT_GE(car.price, 1);
            // New cars lose nothing for mileage and are left out of both counts.
            if (car.used != 0)
                ++(car.price == 1 ? atLeast : above);
        }
        EXPECT_EQ(atLeast > 0, c.someAtLeastPrice);
        EXPECT_EQ(above > 0, c.someAbove);
    }

    // Buying the cheapest car takes its price; it never pays the buyer.
    fixture.data->cars[1].value = 0;
    game::career::StockCar car;
    // Draws until the car is a used one, since only that has a mileage loss to push its price
    // below zero.
    do
        car = career.makeStockCar(1);
    while (car.used == 0);
    career.state.stock = {car};
    career.state.player.money = 500;
    EXPECT_EQ(career.buyCar(0), 0);
    EXPECT_EQ(career.state.player.money, 499);
}

TEST_F(GarageTest, PowerFiguresBeyondAnIntegerAreHeldAtItsBounds) {
    // A dynamics text with "MaxTorque 1e30" makes a figure no integer holds; a damaged save
    // carries any float as a car's power.
    const float inf = std::numeric_limits<float>::infinity();
    // Figures too large either way stop at 2000000000 or its negative, a figure that is not a
    // number becomes 0, and others lose their fraction: 812.7 gives 812. In C++ converting a float
    // that does not fit the integer is undefined, so the bounds must be applied before the
    // conversion.
    const struct {
        float figure;
        std::int32_t power;
    } cases[] = {{1e30f, 2000000000}, {inf, 2000000000}, {-inf, -2000000000}, {std::nanf(""), 0}, {812.7f, 812}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.figure);
        // The figure reaches an integer by two ways, and both must hold it: a stock car takes it
        // from this function, a garage row from the power stored in the record.
        fixture.data->power = [&](std::int32_t, const std::array<std::int8_t, 10>&, float) { return c.figure; };
        EXPECT_EQ(career.makeStockCar(1).power, c.power);
        game::career::CarRecord record;
        record.setId("alpha");
        record.power = c.figure;
        const auto rows = game::career::garageRows({record}, *fixture.data);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].power, c.power);
    }
}

TEST_F(GarageTest, RepairNeedsTheWholeBill) {
    auto record = game::career::newCarRecord(*fixture.data, 1);
    record.damageMap.fill(255);
    career.state.garage = {record};
    const float cost = game::career::repairCost(record, *fixture.data, 1.0f);
    // The cast drops the fraction. A bill of 1234.5 would leave the player with 1234, which is
    // refused, and one more makes 1235, which pays it. A bill without a fraction skips the
    // refusal.
    career.state.player.money = static_cast<std::int32_t>(cost);
    if (static_cast<float>(career.state.player.money) < cost) {
        EXPECT_EQ(career.repairCar(0), 1);  // short by less than 1
        career.state.player.money += 1;
    }
    EXPECT_EQ(career.repairCar(0), 0);
    EXPECT_EQ(game::career::bodyDamage(career.state.garage[0]), 0.0f);
    // An index with no car gives the same code as too little money.
    EXPECT_EQ(career.repairCar(3), 1);
}

TEST_F(GarageTest, HubHelpsAPlayerWithoutAUsableCar) {
    career.state.player.money = 12000;
    const std::int32_t caption = career.hubOpened();
    EXPECT_GE(caption, 1955);
    EXPECT_LE(caption, 1958);
    // The help fills the money up to 30000 and does not add a fixed sum: 12000 gains 18000, while
    // 31000 below gets nothing and no caption.
    EXPECT_EQ(career.state.player.money, 30000);
    career.state.player.money = 31000;
    EXPECT_EQ(career.hubOpened(), 0);

    auto usable = game::career::newCarRecord(*fixture.data, 1);
    usable.nitro = 15.0f;
    career.state.garage = {usable};
    const std::uint32_t before = random.state;
    EXPECT_EQ(career.hubOpened(), 0);
    EXPECT_EQ(random.state, before);  // no draw for a usable car

    career.state.garage[0].damageMap.fill(255);
    // The player cannot pay any bill, yet the car comes back without body damage.
    career.state.player.money = 0;
    const std::int32_t repaired = career.hubOpened();
    EXPECT_GE(repaired, 1960);
    EXPECT_EQ(game::career::bodyDamage(career.state.garage[0]), 0.0f);
}

TEST_F(GarageTest, CrewLogos) {
    fixture.data->crewLogos[4] = "flyer_four";
    struct Case {
        std::int32_t crew;
        std::int32_t choice;
        const char* logo;
    };
    // Crew 0 takes the player's choice. Choices count from 0 and logos from 1, and logo 19 is
    // passed over: 17 gives 18 but 18 gives 20. Other crews take their logo from the table
    // whatever the choice is. No choice (-1) and a crew past the last (9) give an empty name.
    const Case cases[] = {{0, 18, "ui_chooselogo_20"}, {0, 0, "ui_chooselogo_01"}, {0, 17, "ui_chooselogo_18"},
                          {0, -1, ""},                 {4, 0, "flyer_four"},       {9, 0, ""}};
    for (const Case& c : cases) {
        career.playerLogo = c.choice;
        EXPECT_EQ(career.crewLogo(c.crew), c.logo) << c.crew << " " << c.choice;
    }
}

}  // namespace
