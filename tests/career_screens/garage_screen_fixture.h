// What the tests of the garage pages share: a career in code with model "alpha" whose every
// part category holds one prototype part, and garage cars made to order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "career/car_rules.h"
#include "career/career.h"
#include "tests/career_screens/career_screen_fixture.h"
#include "tests/support/career_files.h"
#include "ui/menu.h"

namespace career_testing {

using game::career::CarRecord;

// The dealer's and the workshop's car list: the menu "CARMENU" and the texts of the cash, the
// chosen car and its buttons.
inline std::vector<assets::UiElement> carListElements() {
    std::vector<assets::UiElement> list = {testing_support::uiElement("Menu", "CARMENU", 0.1f, 0.1f, 0.4f, 0.8f, {})};
    for (const char* id : {"CASH", "REPAIR_TEXT", "REPAIR_BUT", "SEL_BUT", "SEL_TEXT", "SPEC_BUT", "SPEC_TEXT",
                           "CAR3D", "FADEBOX", "LOGO", "STATE", "CONDITION", "BHP", "VALUE", "CLASS", "DRIVE"})
        list.push_back(menu_testing::textElement(id));
    return list;
}

// The purchase page's texts.
inline std::vector<assets::UiElement> carBuyElements() {
    std::vector<assets::UiElement> page;
    for (const char* id : {"FRAME_CAR3D", "MESSAGE", "CASHVAL", "DATE", "PRICEVAL", "SEL_TEXT"})
        page.push_back(menu_testing::textElement(id));
    return page;
}

// A career in code with model "alpha" and a prototype part as the only part of every category,
// past its introduction, with 10000 in cash.
class GarageScreenTest : public CareerScreenTest {
protected:
    void SetUp() override {
        CareerScreenTest::SetUp();
        auto parts = std::make_shared<game::PartsData>();
        for (auto& category : parts->catalogue.parts) {
            assets::PerformancePart part;
            part.level = 3;
            category = {part};
        }
        tables.data->parts = parts;
        career = std::make_unique<game::career::Career>(tables.data, random);
        career->state.player.money = 10000;
        career->state.player.intro = 0;
    }

    // A garage car of the given power; worn tyres make it need a repair of 500, a dent gives it
    // body damage besides.
    int addCar(float power, bool damaged = false, int prototypes = 0, bool dented = false) {
        CarRecord car = game::career::newCarRecord(*tables.data, 1);
        car.power = power;
        if (damaged)
            car.tyreWear = 0.5f;
        if (dented)
            car.damageMap[0] = 255;
        for (int i = 0; i < prototypes; ++i)
            car.parts[static_cast<std::size_t>(i == 0 ? 0 : i + 2)] = 0;  // slots clear of the nitro
        career->state.garage.push_back(car);
        career->garageChanged();
        return static_cast<int>(career->state.garage.size()) - 1;
    }

    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha"});
    core::CrtRandom random;
    std::unique_ptr<game::career::Career> career;
};

}  // namespace career_testing
