// The garage's shops inside the front end, over the real shop families on the workshop's
// career in code: the rim colour bought without the cash for it, the neon page loaded afresh
// after leaving it, the sponsor's colour handed to the paint chart, and the car list that saves
// the career when the cash changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "career/career_state.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/career_screens/workshop_fixture.h"

namespace {

using frontend::UiCode;
using menu_testing::menuElement;
using menu_testing::textElement;

const char* const kShopsFlow = R"(
[window.home]
kind = "menu"
[window.rims]
kind = "careerrimcolour"
on.back = "goto home"
[window.neonmenu]
kind = "careerneon"
on.back = "goto home"
[window.sponsor]
kind = "careersponsor"
on.colour = "goto chart"
[window.chart]
kind = "menu"
[window.garagelist]
kind = "careerworkshop"
on.back = "goto home"
on.open = "goto home"
[message.career_part_box]
career_text = "part_box"
[message.career_paint_ask]
choices = "yesno"
career_text = "paint_ask"
[message.save_failed]
text = "not saved"
)";

class FrontEndShopsTest : public career_testing::FrontEndCareerFixture<career_testing::WorkshopTest> {
protected:
    void SetUp() override {
        FrontEndCareerFixture::SetUp();
        tables.data->neonColours = {0xFF00FF00, 0xFF0000FF, 0xFFFF0000};
        for (const char* page : {"home", "chart"})
            layout(page, {menuElement("MENU", {"back"})});
        layout("sponsor", {menuElement("MENU", {"show", "colour", "remove"})}, {"Show", "Colour", "Remove"});
        layout("rims", {menuElement("COLOURMENU", {})});
        layout("neonmenu", {menuElement("MENU", {"colour", "remove"}), menuElement("COLOURMENU", {}),
                            textElement("LOCKED")});
        layout("garagelist", career_testing::carListElements());
        writeViewArchives();
        slot = addCar(0);
        car(slot).parts[4] = 0;  // a wheel part, so that the rims may be coloured
    }

    // The front end on "home" with the workshop's career handed to the career's screens and
    // its shops bound to the garage car, as the workshop's opening binds them.
    game::career::Career& startShops() {
        start(kShopsFlow, "home");
        glue->hub.career = std::move(career);
        game::career::Career& bound = open();
        glue->garagePreview = tarnvale::GaragePreview{&bound, slot, nullptr, false, 0};
        glue->paint.use(bound, slot, &glue->garagePreview);
        glue->paint.beginVisit();
        glue->styling.use(bound, slot, nullptr, &glue->garagePreview, true);
        return bound;
    }
    void endShops() {
        career = std::move(glue->hub.career);
        frontEnd.reset();
    }

    int slot = -1;
};

TEST_F(FrontEndShopsTest, ARimColourWithoutFiveHundredInCashIsRefusedWithItsLine) {
    struct Case {
        int cash;
        const char* message;
        const char* text;
        int noes;
    };
    const Case cases[] = {{499, "career_part_box", "L1884", 1}, {500, "career_paint_ask", "", 0}};
    const career_testing::CarRecord unpainted = car(slot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        played.clear();
        car(slot) = unpainted;
        startShops().state.player.money = c.cash;
        go("rims");
        ASSERT_EQ(top(), "rims");
        frontEnd->window("rims").menus->find("COLOURMENU")->select(2);
        step();
        step(UiCode::Select);
        EXPECT_EQ(shownMessage(), c.message);
        if (*c.text) {
            EXPECT_EQ(messageText(), c.text);
        }
        EXPECT_EQ(std::count(played.begin(), played.end(), "NO"), c.noes);
        endShops();
    }
}

TEST_F(FrontEndShopsTest, TheNeonPageLoadsAfreshAfterItIsLeft) {
    startShops();
    go("neonmenu");
    ASSERT_EQ(top(), "neonmenu");
    frontEnd->window("neonmenu").screen->setText("LOCKED", "left behind");
    step(UiCode::Back);
    steps(2);
    ASSERT_EQ(top(), "home");
    go("neonmenu");
    ASSERT_EQ(top(), "neonmenu");
    EXPECT_EQ(frontEnd->window("neonmenu").screen->state("LOCKED").text, "");
}

TEST_F(FrontEndShopsTest, LeavingTheCarListSavesTheCareerOnlyWhenTheCashChanged) {
    struct Case {
        const char* name;
        int spent;
        bool saveFails;
        bool saved;
        const char* message;
    };
    const Case cases[] = {
        {"unchanged", 0, false, false, ""},
        {"spent", 700, false, true, ""},
        {"save fails", 700, true, false, "save_failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::career::Career& career = startShops();
        career.moneyAtSave = career.state.player.money;
        career.state.player.money -= c.spent;
        if (c.saveFails)
            glue->hub.run.profile.writeCareer = [](const std::vector<std::uint8_t>&) { return false; };
        go("garagelist");
        ASSERT_EQ(top(), "garagelist");
        step(UiCode::Back);
        EXPECT_EQ(shownMessage(), c.message);
        if (*c.message)
            step(UiCode::Select);
        steps(2);
        EXPECT_EQ(top(), "home");
        EXPECT_EQ(store->readCareer("Ann").has_value(), c.saved);
        // A failed save marks nothing as saved: the next departure saves again.
        EXPECT_EQ(career.moneyAtSave, c.saveFails ? -1 : career.state.player.money);
        store->remove("Ann");
        endShops();
    }

    // A garage car chosen on the list becomes the car the garage pages work on.
    startShops();
    frontEnd->careerPlace().garageSlot = -1;
    frontEnd->careerPlace().carMenuFromStats = true;
    go("garagelist");
    frontEnd->window("garagelist").menus->find("CARMENU")->select(0);
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(top(), "home");
    EXPECT_EQ(frontEnd->careerPlace().garageSlot, slot);
    EXPECT_FALSE(frontEnd->careerPlace().carMenuFromStats);
}

TEST_F(FrontEndShopsTest, TheSponsorsColourGoesOnToThePaintChartForTheSponsorLayer) {
    startShops();
    glue->paint.layer = 0;
    go("sponsor");
    ASSERT_EQ(top(), "sponsor");
    frontEnd->window("sponsor").menus->find("MENU")->select(0);
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(top(), "chart");
    EXPECT_EQ(glue->paint.layer, tarnvale::CareerPaintShop::kSponsor);
}

}  // namespace
