/*
 * Drives the career paint shop page by page against one garage car and checks what it does to the
 * car record, the cash and the next route. The fixture binds the shop to the car and begins a
 * visit, then its helpers walk from the layers page to the colour chart and confirm a cell there.
 * Colours land on the car while they are being tried, and the fees gather in the shop's cost until
 * a yes pays them or leaving puts the colours back. A page has to be opened before it is stepped,
 * and the chart needs two steps before a chosen cell shows on the car.
 */
#include "career_screens/career_paint_shop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/career_screens/workshop_fixture.h"

namespace {

using frontend::UiCode;
using game::career::CarRecord;
using tarnvale::CareerPaintShop;

// Masks off the top byte of a colour, which painting leaves as the car had it. 0x80123456 becomes
// 0x00123456, so two paints compare equal whatever their top bytes hold.
constexpr std::uint32_t kPaintRgb = 0x00FFFFFF;

// The paint shop over its pages and the car frame, bound to one garage car with a wheel part.
class CareerPaintShopTest : public career_testing::WorkshopTest {
protected:
    // The car and its wheel part come first, because the shop is bound to that slot and the layers
    // page offers its rim row only when parts[4] holds a part. beginVisit comes last, so the visit
    // opens on the finished record and its colours are the ones that leaving restores.
    void SetUp() override {
        WorkshopTest::SetUp();
        slot = addCar(0);
        car(slot).parts[4] = 0;
        frame = open("carsel");
        shop.use(*career, slot, &preview);
        shop.beginVisit();
    }

    int openPage(const std::string& kind) { return shop.open(kind, page(kind), *frame); }
    // Steps a page that openPage has already opened. With the default keys nothing is held, so
    // only the code acts.
    int step(const std::string& kind, UiCode code, frontend::UiKeys keys = {}) {
        return stepPage(shop, kind, *frame, code, keys);
    }
    // From the layers page to the chart of a layer.
    void chartOf(const std::string& action) {
        openPage("careerpaint");
        frontend::Menu& menu = menuOf(page("careerpaint"));
        menu.select(menu.find(action));
        // A failed ASSERT returns from this helper alone and the calling test goes on, so later
        // failures in a test may stem from here. It is also why the helper returns void.
        ASSERT_EQ(step("careerpaint", UiCode::Select), CareerPaintShop::kRoute);
        ASSERT_EQ(shop.route, "chart");
        openPage("careerpaintchart");
    }
    // Paints a layer with the chart cell at that column and row and confirms it.
    void paint(const std::string& action, int column, int row) {
        chartOf(action);
        // The first step after opening leaves the car alone, so it is spent before the cell is
        // set. The second step writes the cell's colour to the car, and Select then confirms it.
        step("careerpaintchart", UiCode::None);
        shop.chart.column = column;
        shop.chart.row = row;
        step("careerpaintchart", UiCode::None);
        step("careerpaintchart", UiCode::Select);
    }
    static frontend::UiKeys right() {
        // A held right key, which moves the shine slider up while the page is stepped with no
        // code.
        frontend::UiKeys keys;
        keys.right = true;
        return keys;
    }

    int slot = -1;
    CareerPaintShop shop{lines};
    std::unique_ptr<play::FrontEndWindow> frame;
};

TEST_F(CareerPaintShopTest, TheChartRepaintsFromItsSecondStepAndBackUndoesIt) {
    // A full copy of the record, so the comparisons below catch a change to any field that its
    // equality covers and not just to the base colour.
    const CarRecord before = car(slot);
    chartOf("base");
    EXPECT_TRUE(page("careerpaintchart").screen->state("HELP").visible);
    // Back straight after opening, before any step could paint, must leave the record untouched.
    EXPECT_EQ(step("careerpaintchart", UiCode::Back), CareerPaintShop::kRoute);
    EXPECT_EQ(car(slot), before);

    chartOf("base");
    // The cell is set directly on the chart instead of being reached with keys. The next step is
    // the first since opening and still paints nothing; the one after it does.
    shop.chart.column = 10;
    shop.chart.row = 5;
    step("careerpaintchart", UiCode::None);
    EXPECT_EQ(car(slot), before);
    step("careerpaintchart", UiCode::None);
    EXPECT_EQ(car(slot).baseColour & kPaintRgb, shop.chart.colour() & kPaintRgb);
    // Only the low 24 bits take the chart's colour. The top byte of the base colour must come
    // through the repaint unchanged.
    EXPECT_EQ(car(slot).baseColour >> 24, before.baseColour >> 24);
    EXPECT_EQ(textOf(page("careerpaintchart"), "GRIDX"), "X10");
    EXPECT_EQ(page("careerpaintchart").screen->state("SELCOLOUR").chartRow, 5);
    // Repainting also asks the preview for a new picture of the car; the request is still waiting
    // here.
    EXPECT_TRUE(preview.pending);

    EXPECT_EQ(step("careerpaintchart", UiCode::Back), CareerPaintShop::kRoute);
    EXPECT_EQ(shop.route, "back");
    EXPECT_EQ(car(slot), before);
}

TEST_F(CareerPaintShopTest, ASingleColourBaseBlanksTheMetallicLayerUntilOneIsPainted) {
    // A non-zero top byte and a non-zero colour show which part gets blanked: 0x80123456 must
    // become 0x80000000, not 0. The visit is begun again so that it opens with this colour and no
    // finish painted.
    car(slot).metalColour = 0x80123456;
    shop.beginVisit();
    paint("base", 3, 4);
    const std::uint32_t base = frontend::ColourChart::cell(3, 4);
    EXPECT_EQ(car(slot).metalColour, 0x80000000u);
    // The pearl layer takes the base's colour when no finish has been painted, so a single-colour
    // car has no differing pearl left over.
    EXPECT_EQ(car(slot).pearlColour & kPaintRgb, car(slot).baseColour & kPaintRgb);
    EXPECT_NE(car(slot).baseColour & kPaintRgb, base & kPaintRgb);  // the chart darkens its cells

    paint("metal", 20, 2);
    const std::uint32_t metal = car(slot).metalColour;
    // The finish is completed on its shine page before the base is painted again. Having been
    // painted in this visit, the metallic colour must now survive the new base.
    openPage("careerpaintshine");
    step("careerpaintshine", UiCode::Select);
    paint("base", 30, 10);
    EXPECT_EQ(car(slot).metalColour, metal);
}

TEST_F(CareerPaintShopTest, EachLayerFeeIsCountedOncePerVisit) {
    paint("base", 3, 4);
    // A second cell for the same layer replaces the colour but adds no second fee, so the cost
    // stays at 1000 instead of 2000.
    paint("base", 5, 4);
    EXPECT_EQ(shop.cost, 1000);
    openPage("careerpaint");
    step("careerpaint", UiCode::None);
    EXPECT_EQ(shop.price, 1000);
    EXPECT_TRUE(page("careerpaint").screen->state("BUY_PROMPT").visible);
    EXPECT_EQ(textOf(page("careerpaint"), "BUY_TEST"), "L1930");
    // Row 1 is the metallic layer. The price shown is what the visit has cost so far plus the fee
    // of the selected layer if it is not yet counted: 1000 + 3000 = 4000. The cost itself does not
    // grow by looking at a row.
    menuOf(page("careerpaint")).select(1);
    step("careerpaint", UiCode::None);
    EXPECT_EQ(shop.price, 4000);

    // Cash equal to the metallic price passes the layers page and the chart to the shine.
    career->state.player.money = 4000;
    chartOf("metal");
    step("careerpaintchart", UiCode::None);
    EXPECT_EQ(step("careerpaintchart", UiCode::Select), CareerPaintShop::kRoute);
    EXPECT_EQ(shop.route, "shine");
}

TEST_F(CareerPaintShopTest, PaintUnlocksLockTheFinishes) {
    struct Case {
        // Highest finish unlocked: -1 opens neither, 0 opens metallic only, and 1 opens pearl as
        // well.
        int unlock;
        bool metalLocked;
        bool pearlLocked;
    };
    for (const Case c : {Case{-1, true, true}, Case{0, false, true}, Case{1, false, false}}) {
        SCOPED_TRACE(c.unlock);
        career->state.player.paintLevels[1] = static_cast<std::int8_t>(c.unlock);
        openPage("careerpaint");
        frontend::Menu& menu = menuOf(page("careerpaint"));
        for (const char* action : {"metal", "pearl"}) {
            const bool locked = std::string(action) == "metal" ? c.metalLocked : c.pearlLocked;
            menu.select(menu.find(action));
            // Emptied before the select, so the count below covers this choice alone and not the
            // refusals of earlier rows.
            played.clear();
            const int result = step("careerpaint", UiCode::Select);
            EXPECT_EQ(page("careerpaint").screen->state("LOCKED").visible, locked) << action;
            // A locked finish keeps the player on the page with the refusal sound and the "LOCKED"
            // sign; an open one goes on to the chart in silence.
            EXPECT_EQ(result, locked ? CareerPaintShop::kStay : CareerPaintShop::kRoute) << action;
            EXPECT_EQ(timesPlayed("NO"), locked ? 1 : 0) << action;
        }
    }
}

TEST_F(CareerPaintShopTest, ThePearlShineIsAFifthOfTheSlider) {
    paint("pearl", 8, 8);
    ASSERT_EQ(shop.route, "shine");
    openPage("careerpaintshine");
    // The held key brings the slider to its end at 1.0. The car then stores 1.0 / 5 = 0.2, while
    // the page still shows the full slider and the text "Z100".
    for (int i = 0; i < 130; ++i)
        step("careerpaintshine", UiCode::None, right());
    EXPECT_FLOAT_EQ(car(slot).pearlShine, 0.2f);
    EXPECT_EQ(textOf(page("careerpaintshine"), "GRIDX"), "Z100");
    EXPECT_FLOAT_EQ(page("careerpaintshine").screen->state("FOCUSSLIDER").value, 1.0f);
    EXPECT_EQ(step("careerpaintshine", UiCode::Select), CareerPaintShop::kRoute);
    EXPECT_EQ(shop.route, "layers");
    // The pearl fee alone, as no other layer was painted in this visit.
    EXPECT_EQ(shop.cost, 5000);
}

TEST_F(CareerPaintShopTest, LeavingWithoutBuyingPutsTheVisitsColoursBackButKeepsTheShine) {
    const CarRecord before = car(slot);
    paint("metal", 20, 2);
    openPage("careerpaintshine");
    // One step with the key held is enough to move the shine away from its old value, which the
    // check below needs in order to tell keeping it from restoring it.
    step("careerpaintshine", UiCode::None, right());
    step("careerpaintshine", UiCode::Select);
    paint("base", 30, 10);
    const float shine = car(slot).metalShine;
    EXPECT_NE(shine, before.metalShine);

    openPage("careerpaint");
    EXPECT_EQ(step("careerpaint", UiCode::Back), CareerPaintShop::kAsk);
    EXPECT_EQ(shop.askText(), "L1931\nL86");
    // A no changes nothing and ends nothing: the question can be asked again or, as here, still be
    // answered with a yes.
    EXPECT_EQ(shop.answer(false), 0);
    EXPECT_EQ(shop.answer(true), CareerPaintShop::kRoute);
    EXPECT_EQ(shop.route, "custmenu");
    EXPECT_EQ(car(slot).baseColour, before.baseColour);
    EXPECT_EQ(car(slot).metalColour, before.metalColour);
    EXPECT_EQ(car(slot).pearlColour, before.pearlColour);
    // Only the three colours go back. The shine set during the visit stays on the car although
    // nothing was bought.
    EXPECT_FLOAT_EQ(car(slot).metalShine, shine);
    EXPECT_EQ(money(), 100000);

    // Nothing spent: back leaves at once.
    openPage("careerpaint");
    EXPECT_EQ(step("careerpaint", UiCode::Back), CareerPaintShop::kRoute);
}

// A finish taken on the chart and its shine page left by Back, without setting a shine: its fee
// counts all the same, so leaving asks and a yes puts the colours back, and buying charges it.
TEST_F(CareerPaintShopTest, AFinishWhoseShinePageIsLeftByBackIsChargedOrPutBack) {
    struct Row {
        const char* name;
        std::vector<std::string> layers;  // painted in turn
        // The sum of the fees of the layers painted: 1000 for the base, 3000 for metallic and 5000
        // for pearl, so base then metal makes 4000.
        int price;
    };
    const Row rows[] = {
        {"metal", {"metal"}, 3000},
        {"pearl", {"pearl"}, 5000},
        {"base then metal", {"base", "metal"}, 4000},
    };
    const CarRecord original = car(slot);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool buy : {false, true}) {
            SCOPED_TRACE(buy ? "buying" : "leaving");
            // The record is put back before beginVisit, so the new visit opens on the original
            // colours and not on those bought in the turn before.
            car(slot) = original;
            career->state.player.money = 100000;
            shop.beginVisit();
            int column = 20;
            for (const std::string& layer : row.layers) {
                paint(layer, column, 2);
                // Moves on to another cell, 20 and then 25, so that two layers of one row are not
                // painted from the same place on the chart.
                column += 5;
                // Confirming the base does not lead to a shine page, so only the finishes take
                // this way out.
                if (shop.route == "shine") {
                    openPage("careerpaintshine");
                    ASSERT_EQ(step("careerpaintshine", UiCode::Back), CareerPaintShop::kRoute);
                    ASSERT_EQ(shop.route, "back");
                }
            }
            // The finish's colour is on the car.
            EXPECT_NE(std::tuple(car(slot).metalColour, car(slot).pearlColour),
                      std::tuple(original.metalColour, original.pearlColour));

            openPage("careerpaint");
            const int asked = step("careerpaint", buy ? UiCode::Select2 : UiCode::Back);
            EXPECT_EQ(asked, CareerPaintShop::kAsk);
            // The expectation above does not stop the test. Without this jump, a question that was
            // never asked would be answered, and the checks below would only repeat the same
            // failure.
            if (asked != CareerPaintShop::kAsk)
                continue;
            if (!buy) {
                EXPECT_EQ(shop.askText(), "L1931\nL86");
                EXPECT_EQ(shop.answer(true), CareerPaintShop::kRoute);
                EXPECT_EQ(shop.route, "custmenu");
                EXPECT_EQ(car(slot).baseColour, original.baseColour);
                EXPECT_EQ(car(slot).metalColour, original.metalColour);
                EXPECT_EQ(car(slot).pearlColour, original.pearlColour);
                EXPECT_EQ(money(), 100000);
            } else {
                EXPECT_EQ(shop.askText(), "L1786\n " + tarnvale::careerMoney(row.price) + " \nL86");
                EXPECT_EQ(shop.answer(true), CareerPaintShop::kRoute);
                EXPECT_EQ(money(), 100000 - row.price);
            }
        }
    }
}

TEST_F(CareerPaintShopTest, BuyingPaysTheVisitAndMarksTheLastFinish) {
    struct Case {
        const char* last;
        std::uint32_t metal;
        std::uint32_t pearl;
        int cost;
    };
    // The flags follow the layer last on the chart, as the shop has always done.
    for (const Case c : {Case{"base", 0, 0, 4000}, Case{"metal", 1, 0, 4000}}) {
        SCOPED_TRACE(c.last);
        car(slot).metalBought = car(slot).pearlBought = 0;
        career->state.player.money = 100000;
        car(slot).spent = 0;
        shop.beginVisit();
        // Paints the other layer first, so that the case's own layer is the last one on the chart
        // when the purchase is made.
        paint(std::string(c.last) == "base" ? "metal" : "base", 20, 2);
        if (shop.route == "shine") {
            openPage("careerpaintshine");
            step("careerpaintshine", UiCode::Select);
        }
        paint(c.last, 25, 3);
        if (shop.route == "shine") {
            openPage("careerpaintshine");
            step("careerpaintshine", UiCode::Select);
        }
        openPage("careerpaint");
        EXPECT_EQ(step("careerpaint", UiCode::Select2), CareerPaintShop::kAsk);
        EXPECT_EQ(shop.askText(), "L1786\n " + tarnvale::careerMoney(c.cost) + " \nL86");
        EXPECT_EQ(shop.answer(true), CareerPaintShop::kRoute);
        EXPECT_EQ(money(), 100000 - c.cost);
        EXPECT_FLOAT_EQ(car(slot).spent, static_cast<float>(c.cost));
        EXPECT_EQ(car(slot).metalBought, c.metal);
        EXPECT_EQ(car(slot).pearlBought, c.pearl);
        // Paying ends the count, so a layer bought here would not be charged again on the next
        // confirmation.
        EXPECT_EQ(shop.cost, 0);
    }
    // The player's total is not reset between the cases as the car's own is, so it holds both
    // purchases: 4000 + 4000.
    EXPECT_EQ(career->state.player.spentOnCars, 8000);
}

TEST_F(CareerPaintShopTest, ThePaintWorkIsRefusedWhenTheCashNoLongerCoversIt) {
    paint("base", 3, 4);
    // One short of the 1000 for the base, so the purchase is refused before any question is asked.
    career->state.player.money = 999;
    openPage("careerpaint");
    EXPECT_EQ(step("careerpaint", UiCode::Select2), CareerPaintShop::kRefused);
    EXPECT_EQ(shop.messageLine, 1884);
    EXPECT_EQ(timesPlayed("NO"), 1);

    // Asked with the cash there, then spent on a rim colour before the yes.
    career->state.player.money = 1200;
    ASSERT_EQ(step("careerpaint", UiCode::Select2), CareerPaintShop::kAsk);
    const CarRecord painted = car(slot);
    career->state.player.money = 700;
    // The yes checks the cash again and does not rely on the earlier check. With 700 against 1000
    // it returns 0, takes nothing, and leaves both the paint and the cost standing.
    EXPECT_EQ(shop.answer(true), 0);
    EXPECT_EQ(money(), 700);
    EXPECT_EQ(car(slot), painted);
    EXPECT_EQ(shop.cost, 1000);
}

TEST_F(CareerPaintShopTest, TheRimRowNeedsAWheelPartAndItsPrice) {
    openPage("careerpaint");
    EXPECT_EQ(actionsOf(page("careerpaint")), (std::vector<std::string>{"base", "metal", "pearl", "wheel"}));
    EXPECT_EQ(menuOf(page("careerpaint")).items[3].caption, "Rims");
    // The rim colour costs 500, so 499 is refused on the layers page and exactly 500 gets through
    // to the rim page.
    career->state.player.money = 499;
    menuOf(page("careerpaint")).select(3);
    EXPECT_EQ(step("careerpaint", UiCode::Select), CareerPaintShop::kRefused);
    EXPECT_EQ(shop.messageLine, 1884);
    career->state.player.money = 500;
    EXPECT_EQ(step("careerpaint", UiCode::Select), CareerPaintShop::kRoute);
    EXPECT_EQ(shop.route, "wheel");

    // -1 means no part in the slot, while 0 is a real part. The rows are rebuilt on opening, so
    // the page is opened again before they are read.
    car(slot).parts[4] = -1;
    openPage("careerpaint");
    EXPECT_EQ(actionsOf(page("careerpaint")), (std::vector<std::string>{"base", "metal", "pearl"}));
}

TEST_F(CareerPaintShopTest, RimColoursShowLiveAndBackPutsTheOpeningColourBack) {
    const std::uint32_t own = car(slot).wheelColour;
    // With the flag at 0 the rims wear no list colour, so the page opens on row 0.
    car(slot).wheelColoured = 0;
    openPage("careerrimcolour");
    EXPECT_EQ(menuOf(page("careerrimcolour"), "COLOURMENU").selected, 0);
    EXPECT_EQ(page("careerrimcolour").screen->state("COLOURMENU").itemColours, kRims);
    EXPECT_EQ(page("careerrimcolour").screen->state("COLOURMENU").itemTextures[0], "ui_wheel_off");
    menuOf(page("careerrimcolour"), "COLOURMENU").select(2);
    // The step puts the selected row's colour on the car and raises the flag, before anything is
    // bought.
    step("careerrimcolour", UiCode::None);
    EXPECT_EQ(car(slot).wheelColour, kRims[2]);
    EXPECT_EQ(car(slot).wheelColoured, 1u);
    // Row 2 is not the car's colour, so it can be bought.
    EXPECT_EQ(step("careerrimcolour", UiCode::Select), CareerPaintShop::kAsk);
    // Back after the question, without an answer, restores the colour and also the flag; the
    // colour alone would leave the car marked as having painted rims.
    EXPECT_EQ(step("careerrimcolour", UiCode::Back), CareerPaintShop::kRoute);
    EXPECT_EQ(car(slot).wheelColour, own);
    EXPECT_EQ(car(slot).wheelColoured, 0u);
    EXPECT_FALSE(shop.priceShown);

    // A car with a list colour opens on it; that row is refused, another is bought for 500.
    car(slot).wheelColour = kRims[1];
    car(slot).wheelColoured = 1;
    openPage("careerrimcolour");
    EXPECT_EQ(menuOf(page("careerrimcolour"), "COLOURMENU").selected, 1);
    EXPECT_EQ(step("careerrimcolour", UiCode::Select), CareerPaintShop::kFitted);
    EXPECT_EQ(shop.messageLine, 103);
    menuOf(page("careerrimcolour"), "COLOURMENU").select(3);
    EXPECT_EQ(step("careerrimcolour", UiCode::Select), CareerPaintShop::kAsk);
    EXPECT_EQ(shop.askText(), "\nL1829 " + tarnvale::careerMoney(500) + "\n\n\nL86");
    EXPECT_TRUE(shop.canBuyRimColour());
    EXPECT_EQ(shop.answer(true), CareerPaintShop::kRoute);
    EXPECT_EQ(car(slot).wheelColour, kRims[3]);
    // 100000 - 500. The first visit to this page was left by Back and cost nothing.
    EXPECT_EQ(money(), 99500);
    EXPECT_FLOAT_EQ(car(slot).spent, 500.0f);
}

TEST_F(CareerPaintShopTest, TheSponsorChartReturnsToTheStylingPages) {
    const std::uint32_t sponsor = car(slot).stickerColour;
    // The layers page has no row for this layer, so it is set directly before the chart opens.
    shop.layer = CareerPaintShop::kSponsor;
    openPage("careerpaintchart");
    step("careerpaintchart", UiCode::None);
    shop.chart.column = 40;
    step("careerpaintchart", UiCode::None);
    // The full value is compared here, top byte included, unlike the base colour, which keeps the
    // top byte it had.
    EXPECT_EQ(car(slot).stickerColour, shop.chart.colour());
    EXPECT_EQ(step("careerpaintchart", UiCode::Back), CareerPaintShop::kRoute);
    EXPECT_EQ(shop.route, "sponsor");
    EXPECT_EQ(car(slot).stickerColour, sponsor);
    openPage("careerpaintchart");
    // The chart was opened anew, so two steps are needed again before Select has a painted colour
    // to confirm.
    step("careerpaintchart", UiCode::None);
    step("careerpaintchart", UiCode::None);
    EXPECT_EQ(step("careerpaintchart", UiCode::Select), CareerPaintShop::kRoute);
    EXPECT_EQ(shop.route, "styling");
    // The sponsor colour adds no fee to the paint visit, even when it is confirmed.
    EXPECT_EQ(shop.cost, 0);
}

TEST_F(CareerPaintShopTest, PriceBoxAndCashFollowThePages) {
    openPage("careerpaint");
    EXPECT_TRUE(frame->screen->state("PRICEBOX").visible);
    EXPECT_EQ(textOf(*frame, "PRICE"), tarnvale::careerMoney(0));
    EXPECT_EQ(textOf(*frame, "FRAME_CASH"), tarnvale::careerMoney(100000));
    // Closing hides the price and also empties its text, so an old amount cannot show up when
    // another page uses the same frame.
    shop.close(*frame);
    EXPECT_FALSE(frame->screen->state("PRICE").visible);
    EXPECT_EQ(textOf(*frame, "PRICE"), "");

    // Unbound, nothing opens and every step goes back.
    CareerPaintShop unbound{lines};
    // A shop that was never given a career has no car to work on, so its calls must answer with
    // harmless codes.
    EXPECT_EQ(unbound.open("careerpaint", page("careerpaint"), *frame), 0);
    EXPECT_EQ(unbound.step("careerpaint", page("careerpaint"), *frame, UiCode::Select, sounds), CareerPaintShop::kBack);
    EXPECT_EQ(unbound.answer(true), 0);
    EXPECT_FALSE(unbound.canBuyRimColour());
}

}  // namespace
