/*
 * Buys upgrades through the workshop's shop pages, writes the career to a save and checks that the
 * state read back still holds the purchases and their cost. The tests pass UI codes straight to
 * the shops' step methods. Selecting goods ends in a question, and a separate call, buy() or
 * answer(true), completes the purchase. The shops work on the car in the career's garage, so the
 * state written afterwards carries the results, and the checks look at the parsed copy rather than
 * the live career.
 */
#include <gtest/gtest.h>

#include <memory>

#include "career/career_state.h"
#include "career_screens/career_paint_shop.h"
#include "career_screens/career_parts_shop.h"
#include "career_screens/career_styling_shop.h"
#include "tests/career_screens/workshop_fixture.h"

namespace {

using frontend::UiCode;
using game::career::CarRecord;

class WorkshopSaveTest : public career_testing::WorkshopTest {};

TEST_F(WorkshopSaveTest, BoughtPartChipAndPaintReadBackWithTheirCost) {
    // Makes power depend on both purchases: 200 without a part in category 3, 250 with one, times
    // the chip. The saved power is therefore right only if it was worked out again after each of
    // them.
    tables.data->power = [](std::int32_t, const std::array<std::int8_t, 10>& parts, float chip) {
        return (parts[3] >= 0 ? 250.0f : 200.0f) * chip;
    };
    const int slot = addCar(0);
    std::unique_ptr<play::FrontEndWindow> frame = open("carsel");
    std::unique_ptr<play::FrontEndWindow> makers = open("careerpartmakers");
    std::unique_ptr<play::FrontEndWindow> chip = open("careerchip");
    std::unique_ptr<play::FrontEndWindow> layers = open("careerpaint");
    std::unique_ptr<play::FrontEndWindow> chart = open("careerpaintchart");

    // A level-1 turbo for 2000.
    tarnvale::CareerPartsShop parts(lines);
    parts.use(*career, slot);
    parts.category = 3;
    parts.level = 1;
    parts.openMakers(*makers);
    ASSERT_EQ(parts.stepMakers(*makers, *frame, UiCode::Select, sounds), tarnvale::CareerPartsShop::kAsk);
    parts.buy();
    // The chip at its top for 250.
    parts.openDrive("careerchip", *chip, *frame);
    parts.slider = 1.0f;
    ASSERT_EQ(parts.stepDrive("careerchip", *chip, *frame, UiCode::Select, sounds), tarnvale::CareerPartsShop::kAsk);
    parts.buy();
    // A base repaint for 1000.
    tarnvale::CareerPaintShop paint(lines);
    paint.use(*career, slot, nullptr);
    paint.beginVisit();
    paint.open("careerpaint", *layers, *frame);
    ASSERT_EQ(paint.step("careerpaint", *layers, *frame, UiCode::Select, sounds), tarnvale::CareerPaintShop::kRoute);
    paint.open("careerpaintchart", *chart, *frame);
    paint.step("careerpaintchart", *chart, *frame, UiCode::None, sounds);
    // Moves the chart directly instead of by key input; the idle step that follows lets the page
    // take in the new column before Select picks it.
    paint.chart.column = 12;
    paint.step("careerpaintchart", *chart, *frame, UiCode::None, sounds);
    paint.step("careerpaintchart", *chart, *frame, UiCode::Select, sounds);
    paint.open("careerpaint", *layers, *frame);
    ASSERT_EQ(paint.step("careerpaint", *layers, *frame, UiCode::Select2, sounds), tarnvale::CareerPaintShop::kAsk);
    ASSERT_EQ(paint.answer(true), tarnvale::CareerPaintShop::kRoute);
    // Taken from the live car after the purchase, so the check compares the save with the record
    // it was written from, not with a fixed colour.
    const std::uint32_t colour = car(slot).baseColour;

    ASSERT_TRUE(store->create({"Ann", "Night Owls", 3, 0}, {}));
    ASSERT_TRUE(store->writeCareer("Ann", game::career::writeCareerSave(career->state)));
    const game::career::CareerState read = game::career::readCareerSave(*store->readCareer("Ann"));
    const CarRecord& saved = read.garage.at(static_cast<std::size_t>(slot));
    EXPECT_EQ(saved.parts[3], 1);
    EXPECT_FLOAT_EQ(saved.chip, 1.05f);
    // 250 with the part fitted, times the chip's 1.05.
    EXPECT_FLOAT_EQ(saved.power, 262.5f);
    EXPECT_EQ(saved.baseColour, colour);
    // 2000 for the part, 250 for the chip and 1000 for the paint. The same sum must show on the
    // car, in the player's money and in his spending on cars.
    EXPECT_FLOAT_EQ(saved.spent, 3250.0f);
    EXPECT_EQ(read.player.money, 100000 - 3250);
    EXPECT_EQ(read.player.spentOnCars, 3250);
}

TEST_F(WorkshopSaveTest, BoughtBodyKitDecalAndTintReadBackWithTheirCost) {
    assets::CarDef definition;
    definition.id = "alpha";
    definition.standardParts = {{"FBUMP", "alpha_fbump"}, {"DECAL", "alpha_DECAL_proto"}};
    definition.customParts = {{"FBUMP", "kit_one", "Aero"}, {"DECAL", "car_decal1", ""}, {"DECAL", "car_decal2", ""}};
    // The table keeps only the address of this local, so the definition must outlive the shop's
    // use of the car.
    tables.data->cars[1].def = &definition;
    layout("careerbodykit", {menu_testing::menuElement("MENU", {})});
    layout("careerdecals", {menu_testing::menuElement("MENU", {})});
    layout("careertints", {menu_testing::textElement("TINTSLIDER")});
    const int slot = addCar(0);
    std::unique_ptr<play::FrontEndWindow> frame = open("carsel");
    std::unique_ptr<play::FrontEndWindow> kits = open("careerbodykit");
    std::unique_ptr<play::FrontEndWindow> decals = open("careerdecals");
    std::unique_ptr<play::FrontEndWindow> tints = open("careertints");
    tarnvale::CareerStylingShop styling(lines);
    styling.use(*career, slot, nullptr, nullptr, true);
    // Takes one purchase from selection to payment; a negative row leaves the menu as it is. The
    // ASSERTs end only this lambda on failure, and the test body runs on.
    const auto buy = [&](const std::string& kind, play::FrontEndWindow& page, int row) {
        if (row >= 0)
            page.menus->find("MENU")->select(row);
        styling.step(kind, page, *frame, UiCode::None, sounds);
        ASSERT_EQ(styling.step(kind, page, *frame, UiCode::Select, sounds), tarnvale::CareerStylingShop::kAsk);
        ASSERT_EQ(styling.answer(true), tarnvale::CareerStylingShop::kDone);
    };

    // The first custom front bumper for 2500.
    styling.kitSlot = 0;
    styling.open("careerbodykit", *kits, *frame);
    buy("careerbodykit", *kits, 1);
    // Custom decal 2 with a new colour, 1000 (the chart comes up on the first select).
    styling.open("careerdecals", *decals, *frame);
    decals->menus->find("MENU")->select(2);
    styling.step("careerdecals", *decals, *frame, UiCode::None, sounds);
    // The first Select only brings up the chart, hence kStay. The Select inside buy is the second
    // one and raises the question, with row -1 so that the menu is not touched in between.
    ASSERT_EQ(styling.step("careerdecals", *decals, *frame, UiCode::Select, sounds), tarnvale::CareerStylingShop::kStay);
    styling.chart.column = 9;
    buy("careerdecals", *decals, -1);
    const std::uint32_t decalColour = car(slot).decalColour;
    // A tint of 60 from 0, 299.
    styling.open("careertints", *tints, *frame);
    // The slider runs as a fraction while the record holds whole steps: 0.6 is saved as 60.
    styling.tintSlider = 0.6f;
    buy("careertints", *tints, -1);

    ASSERT_TRUE(store->create({"Ann", "Night Owls", 3, 0}, {}));
    ASSERT_TRUE(store->writeCareer("Ann", game::career::writeCareerSave(career->state)));
    const game::career::CareerState read = game::career::readCareerSave(*store->readCareer("Ann"));
    const CarRecord& saved = read.garage.at(static_cast<std::size_t>(slot));
    EXPECT_EQ(saved.visual[0], 1);
    EXPECT_EQ(saved.visual[8], 2);
    EXPECT_EQ(saved.decalColour, decalColour);
    EXPECT_EQ(saved.tintLevel, 60);
    // 2500 for the bumper, 1000 for the decal and 299 for the tint.
    EXPECT_FLOAT_EQ(saved.spent, 3799.0f);
    EXPECT_EQ(read.player.money, 100000 - 3799);
}

}  // namespace
