/*
 * Checks the styling shop page by page, over one garage car of a model whose definition the
 * fixture writes itself. A test opens a page, picks a row and steps: the result says whether to
 * stay, go back, follow the route, show a refusal or ask about a purchase, and answer settles the
 * question. On most pages the highlighted item goes on the real car at once, so Back has to
 * restore what was there and a yes has to pay. Pages share the shop's fields such as kitSlot,
 * category, level and supplier, which a test sets itself when it skips the page that leads there.
 */
#include "career_screens/career_styling_shop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/career_screens/workshop_fixture.h"

namespace {

using frontend::UiCode;
using game::career::CarRecord;
using tarnvale::CareerStylingShop;

// The styling shop over its pages, bound to a garage car whose model has a definition: front
// bumpers (standard, two branded kits, none allowed), a rear bumper with only its standard part,
// a bonnet whose standard part is "none", no spoiler, and decals (0 the prototype decal, 1 to 23
// custom, none allowed); ICE of two makers, neon colours and dial colour pairs.
class CareerStylingShopTest : public career_testing::WorkshopTest {
protected:
    // The order matters: the rows of the neon page's colour menu are indexes into this list.
    static inline const std::vector<std::uint32_t> kNeon = {0xFF00FF00, 0xFF0000FF, 0xFFFF0000};

    // The base set-up has to run first, as the tables changed here come from it. The layouts are
    // written before a page is opened on them, and the shop is bound last, once the car has its
    // slot.
    void SetUp() override {
        WorkshopTest::SetUp();
        definition.id = "alpha";
        definition.standardParts = {{"FBUMP", "alpha_fbump"}, {"RBUMP", "alpha_rbump"}, {"BONNET", "none"},
                                    {"DECAL", "alpha_DECAL_proto"}};
        definition.customParts = {{"FBUMP", "kit_one", "Aero"}, {"FBUMP", "kit_two", "Nuuk"}};
        for (int i = 1; i <= 23; ++i)
            definition.customParts.push_back({"DECAL", "car_decal" + std::to_string(i), ""});
        definition.allowNone = {"FBUMP", "DECAL"};
        // The table keeps a plain pointer, so the definition is a member of the fixture and lives
        // as long as the test.
        tables.data->cars[1].def = &definition;
        // The changes are made on a copy that then replaces the table's pointer, so whoever else
        // holds the old parts data does not see them.
        auto parts = std::make_shared<game::PartsData>(*tables.data->parts);
        auto& iceParts = parts->catalogue.parts[7];
        iceParts[0].supplier = "ALPINE";
        iceParts[1].supplier = "KENWOOD";
        iceParts[1].level = 0;
        // The same maker as part 1 in another letter case, so that the ICE page has to group them
        // without regard to case.
        iceParts[2].supplier = "kenwood";
        iceParts[2].level = 0;
        iceParts[5].supplier = "Other";
        parts->cars.dialColours = {{{1, 0, 0}, {1, 1, 1}}, {{0, 0, 1}, {1, 1, 0}}};
        tables.data->parts = parts;
        tables.data->neonColours = kNeon;

        layout("careerstyling",
               {testing_support::uiElement(
                   "Menu", "MENU", 0.1f, 0.1f, 0.5f, 0.8f,
                   {career_testing::texturedItem("fbump"), career_testing::texturedItem("rbump"),
                    career_testing::texturedItem("bonnet"), career_testing::texturedItem("spoil"),
                    career_testing::texturedItem("decal"), career_testing::texturedItem("wheels"),
                    "addtextureditem \"\" \"\" 1 0 tints", career_testing::texturedItem("sponsor"),
                    career_testing::texturedItem("other")})},
               {"Styling", "Tints"});
        layout("careerbodykit", {menu_testing::menuElement("MENU", {}), menu_testing::textElement("LOCKED")});
        layout("careersuppliers", {menu_testing::menuElement("MENU", {})});
        std::vector<assets::UiElement> wheels = textElements({"DATA_NAME", "DATA_SUPPLOGO"});
        wheels.push_back(menu_testing::menuElement("MENU", {}));
        layout("careerwheels", wheels);
        std::vector<assets::UiElement> decals =
            textElements({"DECAL_COLOUR_CHART", "DECAL_COLOUR_GRIDX", "DECAL_COLOUR_GRIDY"});
        decals.push_back(menu_testing::menuElement("MENU", {}));
        layout("careerdecals", decals);
        layout("careerneon", {menu_testing::menuElement("MENU", {"colour", "remove"}),
                              menu_testing::menuElement("COLOURMENU", {}), menu_testing::textElement("LOCKED")});
        std::vector<assets::UiElement> dials = textElements({"MPH", "REVSBG", "TIME_BG", "TIME", "SPEED", "GEAR"});
        dials.push_back(menu_testing::menuElement("COLOURMENU", {}));
        layout("careerdials", dials);
        std::vector<assets::UiElement> ice = textElements({"HEAD_LOGO", "HEAD_NAME"});
        ice.push_back(menu_testing::menuElement("MENU", {}));
        layout("careerice", ice);
        layout("careerhorns", {menu_testing::menuElement("MENU", {"h1", "h2", "h3", "h4"})});
        layout("careertints", textElements({"TINTSLIDER"}));
        layout("careersponsor", {menu_testing::menuElement("MENU", {"show", "colour", "remove"})},
               {"Show", "Colour", "Remove"});

        slot = addCar(0);
        frame = open("carsel");
        shop.use(*career, slot, nullptr, &preview, true);
        // Horn names are recorded instead of played. An empty name is the order to stop the sound.
        shop.hornPlayer = [this](const std::string& name) { horns.push_back(name); };
    }

    // The result of opening matters too: a page can refuse or ask before its first step.
    int openPage(const std::string& kind) { return shop.open(kind, page(kind), *frame); }
    int step(const std::string& kind, UiCode code, frontend::UiKeys keys = {}) {
        return stepPage(shop, kind, *frame, code, keys);
    }
    // This moves the menu's row and nothing else. The shop notices on the next step, which is why
    // a step with no code usually follows.
    void select(const std::string& kind, int row, const std::string& id = "MENU") {
        menuOf(page(kind), id).select(row);
    }
    int rowOf(const std::string& kind, const std::string& id = "MENU") {
        return menuOf(page(kind), id).selected;
    }
    // The values are what the rows stand for, usually part numbers, and need not match the row
    // indexes: 127 stands for no part, and -1 for the standard wheels.
    std::vector<int> numbers(const std::string& kind, const std::string& id = "MENU") {
        std::vector<int> values;
        for (const frontend::MenuItem& item : menuOf(page(kind), id).items)
            values.push_back(static_cast<int>(item.value));
        return values;
    }

    assets::CarDef definition;
    int slot = -1;
    CareerStylingShop shop{lines};
    std::unique_ptr<play::FrontEndWindow> frame;
    std::vector<std::string> horns;
};

TEST_F(CareerStylingShopTest, TheMenuOffersWhatTheCarsDefinitionAllows) {
    EXPECT_EQ(openPage("careerstyling"), CareerStylingShop::kStay);
    // The rear bumper has only its standard part and the spoiler nothing; without a fitted
    // part there is no sponsor.
    EXPECT_EQ(actionsOf(page("careerstyling")),
              (std::vector<std::string>{"fbump", "bonnet", "decal", "wheels", "tints", "other"}));
    // The sponsor item depends on the fitted parts, so one part in category 5 brings it in, but
    // only once the page is opened again.
    car(slot).parts[5] = 0;
    openPage("careerstyling");
    EXPECT_NE(menuOf(page("careerstyling")).find("sponsor"), -1);

    // An item outside the styling table is listed but does nothing.
    select("careerstyling", menuOf(page("careerstyling")).find("other"));
    EXPECT_EQ(step("careerstyling", UiCode::Select), CareerStylingShop::kStay);
    select("careerstyling", menuOf(page("careerstyling")).find("decal"));
    EXPECT_EQ(step("careerstyling", UiCode::Select), CareerStylingShop::kRoute);
    EXPECT_EQ(shop.route, "decal");
    // The menu tells the next page which visual slot it works on: 8 is the one that holds the
    // decal.
    EXPECT_EQ(shop.kitSlot, 8);
    // A leftover category from another page, which choosing the wheels must replace with 4.
    shop.category = 1;
    select("careerstyling", menuOf(page("careerstyling")).find("wheels"));
    step("careerstyling", UiCode::Select);
    EXPECT_EQ(shop.category, 4);
    EXPECT_EQ(step("careerstyling", UiCode::Back), CareerStylingShop::kBack);
}

TEST_F(CareerStylingShopTest, TheRowsAreTheirLinesPicturesWithoutCaptions) {
    // The tints' line names no texture but a caption: no words are drawn over the game's pictures,
    // so its row, like every other, has an empty caption.
    openPage("careerstyling");
    const scene::UiScreen::State& menu = page("careerstyling").screen->state("MENU");
    EXPECT_TRUE(menu.itemsSet);
    EXPECT_EQ(menu.items, (std::vector<std::string>{"", "", "", "", "", ""}));
    EXPECT_EQ(menu.itemTextures.at(4), "") << "a word of two double quotes names no texture";
    EXPECT_EQ(menu.itemTextures.at(0), "tex_fbump");
    EXPECT_EQ(menu.itemSecondTextures.at(0), "hi_fbump");
}

TEST_F(CareerStylingShopTest, TheMenuHoldsTheShowroomCameraOnTheItem) {
    showroom(slot);
    // The fixture owns the view and the shop only points to it.
    shop.showroom = view.get();
    openPage("careerstyling");
    struct Case {
        const char* action;
        float pitch;
        float heading;
    };
    for (const Case c : {Case{"bonnet", -0.2f, 3.28f}, Case{"tints", -0.25f, -1.57f}}) {
        select("careerstyling", menuOf(page("careerstyling")).find(c.action));
        step("careerstyling", UiCode::None);
        EXPECT_TRUE(view->hold);
        EXPECT_FLOAT_EQ(view->pitch, c.pitch) << c.action;
        // A heading may be held a full turn away from the expected one: 3.28 and 3.28 - 2 * pi
        // point the same way. Comparing cosine and sine accepts both.
        EXPECT_NEAR(std::cos(view->heading), std::cos(c.heading), 1e-5f) << c.action;
        EXPECT_NEAR(std::sin(view->heading), std::sin(c.heading), 1e-5f) << c.action;
    }
}

TEST_F(CareerStylingShopTest, LowCashWarnsOnTheFirstOpeningOnly) {
    // 10000 is just enough to avoid the warning, and an opening without a warning does not use it
    // up: the first one at 9999 still warns, and the one after that does not.
    career->state.player.money = 10000;
    EXPECT_EQ(openPage("careerstyling"), CareerStylingShop::kStay);
    career->state.player.money = 9999;
    EXPECT_EQ(openPage("careerstyling"), CareerStylingShop::kRefused);
    EXPECT_EQ(shop.messageLine, 1549);
    EXPECT_EQ(openPage("careerstyling"), CareerStylingShop::kStay);
}

TEST_F(CareerStylingShopTest, BodyKitsArePricedByLevelAndLockedAboveTheUnlock) {
    // Set by hand because the styling menu, which would choose the slot, is skipped here. Slot 0
    // is the front bumper.
    shop.kitSlot = 0;
    car(slot).visual[0] = 127;
    openPage("careerbodykit");
    // The no-part row first, then the standard part and the two kits.
    EXPECT_EQ(numbers("careerbodykit"), (std::vector<int>{127, 0, 1, 2}));
    EXPECT_EQ(menuOf(page("careerbodykit")).items[0].caption, "L164");
    EXPECT_EQ(menuOf(page("careerbodykit")).items[1].caption, "L102");
    EXPECT_EQ(page("careerbodykit").screen->state("MENU").itemTextures[2], "UI_AERO_OFF");
    EXPECT_EQ(page("careerbodykit").screen->state("MENU").itemSecondTextures[3], "UI_NUUK_ON");
    EXPECT_EQ(rowOf("careerbodykit"), 0);
    // The car has no front bumper part, so the no-part row is its own choice already and cannot be
    // bought again.
    EXPECT_EQ(step("careerbodykit", UiCode::Select), CareerStylingShop::kRefused);
    EXPECT_EQ(shop.messageLine, 103);

    struct Case {
        int row;
        int price;
    };
    for (const Case c : {Case{1, 500}, Case{2, 2500}, Case{3, 3000}}) {
        select("careerbodykit", c.row);
        step("careerbodykit", UiCode::None);
        EXPECT_EQ(shop.price, c.price) << c.row;
        // Below the no-part row, row r stands for part r - 1, and it is on the car as soon as it
        // is highlighted: row 3 puts kit 2 on.
        EXPECT_EQ(car(slot).visual[0], c.row - 1);
    }
    // A look unlock of 0 allows levels 0 and 1; level 2 is locked.
    career->state.player.lookLevels[1][0] = 0;
    played.clear();
    // The loop left row 3 selected, the kit of level 2. A locked part gives the refusing sound and
    // the LOCKED mark, but no message to answer.
    EXPECT_EQ(step("careerbodykit", UiCode::Select), CareerStylingShop::kStay);
    EXPECT_TRUE(page("careerbodykit").screen->state("LOCKED").visible);
    EXPECT_EQ(timesPlayed("NO"), 1);
    select("careerbodykit", 2);
    EXPECT_EQ(step("careerbodykit", UiCode::Select), CareerStylingShop::kAsk);
    EXPECT_FALSE(page("careerbodykit").screen->state("LOCKED").visible);
    EXPECT_TRUE(shop.canBuy());
    EXPECT_EQ(shop.buyText(), "\nL1829 " + tarnvale::careerMoney(2500) + "\n\n\nL86");
    EXPECT_EQ(shop.answer(true), CareerStylingShop::kDone);
    EXPECT_EQ(car(slot).visual[0], 1);
    // The cash was 100000, less 2500 for the first kit. The same sum is added to what has been
    // spent on the car.
    EXPECT_EQ(money(), 97500);
    EXPECT_FLOAT_EQ(car(slot).spent, 2500.0f);

    // Back from a slot that held nothing leaves 0 in it.
    car(slot).visual[0] = -1;
    openPage("careerbodykit");
    // An empty slot counts as the standard part, which is row 1 here because the no-part row comes
    // first.
    EXPECT_EQ(rowOf("careerbodykit"), 1);
    select("careerbodykit", 3);
    step("careerbodykit", UiCode::None);
    EXPECT_EQ(step("careerbodykit", UiCode::Back), CareerStylingShop::kBack);
    EXPECT_EQ(car(slot).visual[0], 0);
}

TEST_F(CareerStylingShopTest, AModelWithoutADefinitionHasNoBodyKits) {
    // Without a definition the list has no rows at all, so Select has nothing to act on and only
    // Back leads out.
    tables.data->cars[1].def = nullptr;
    openPage("careerbodykit");
    EXPECT_TRUE(menuOf(page("careerbodykit")).items.empty());
    EXPECT_EQ(shop.price, 0);
    EXPECT_EQ(step("careerbodykit", UiCode::Select), CareerStylingShop::kStay);
    EXPECT_EQ(step("careerbodykit", UiCode::Back), CareerStylingShop::kBack);
}

TEST_F(CareerStylingShopTest, SuppliersLeadToTheWheelsOrTheExhaust) {
    car(slot).parts[4] = 0;
    // Category 4 is the wheels and category 1, used further down, the exhaust. The page takes its
    // rows and both of its routes from the category.
    shop.category = 4;
    shop.level = 0;
    openPage("careersuppliers");
    EXPECT_EQ(numbers("careersuppliers"), (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(page("careersuppliers").screen->state("MENU").itemTextures[2], "UI_CORSA_OFF");
    EXPECT_EQ(step("careersuppliers", UiCode::Select), CareerStylingShop::kRoute);
    // The row of value -1 is the standard wheels and is passed on as an empty supplier name, which
    // the wheels page reads as such.
    EXPECT_EQ(shop.supplier, "");
    EXPECT_EQ(shop.route, "wheels");
    select("careersuppliers", 2);
    step("careersuppliers", UiCode::Select);
    EXPECT_EQ(shop.supplier, "Corsa");
    EXPECT_EQ(step("careersuppliers", UiCode::Back), CareerStylingShop::kRoute);
    EXPECT_EQ(shop.route, "back");

    shop.category = 1;
    shop.level = 2;
    openPage("careersuppliers");
    // The exhaust has no standard row, so the values start at 0, and its Back leads to the
    // performance page's route instead of "back".
    EXPECT_EQ(numbers("careersuppliers"), (std::vector<int>{0, 1}));
    step("careersuppliers", UiCode::Select);
    EXPECT_EQ(shop.route, "exhaust");
    EXPECT_EQ(shop.supplier, "Brisk");
    step("careersuppliers", UiCode::Back);
    EXPECT_EQ(shop.route, "performtype");
}

TEST_F(CareerStylingShopTest, WheelsLeaveTheFittedOneOutAndTheStandardOnesAskAtOnce) {
    car(slot).parts[4] = 0;  // Brisk's level-0 wheel
    // Set so that the purchase below can be seen to clear it: new wheels do not take over the old
    // ones' colouring.
    car(slot).wheelColoured = 1;
    shop.supplier = "Brisk";
    EXPECT_EQ(openPage("careerwheels"), CareerStylingShop::kStay);
    // The only wheel this supplier has to show is the one on the car, so the list is empty.
    // Opening such a page must still work.
    EXPECT_TRUE(menuOf(page("careerwheels")).items.empty());
    shop.supplier = "Corsa";
    openPage("careerwheels");
    EXPECT_EQ(numbers("careerwheels"), (std::vector<int>{5}));
    step("careerwheels", UiCode::None);
    EXPECT_EQ(car(slot).parts[4], 5);
    EXPECT_EQ(textOf(page("careerwheels"), "DATA_NAME"), "part 4-5");
    EXPECT_EQ(shop.price, 6000);
    EXPECT_EQ(step("careerwheels", UiCode::Select), CareerStylingShop::kAsk);
    EXPECT_EQ(shop.answer(true), CareerStylingShop::kDone);
    EXPECT_EQ(car(slot).wheelColoured, 0u);
    EXPECT_EQ(money(), 94000);

    // No supplier: the standard wheels, asked at once for nothing; a no puts the wheels back.
    shop.supplier.clear();
    EXPECT_EQ(openPage("careerwheels"), CareerStylingShop::kAsk);
    // The standard wheels are on the car while the question is up, although nothing has been
    // agreed yet.
    EXPECT_EQ(car(slot).parts[4], -1);
    EXPECT_EQ(shop.price, 0);
    // While the question is open, Back does not leave the page. The no does that, and it also puts
    // wheel 5 back.
    EXPECT_EQ(step("careerwheels", UiCode::Back), CareerStylingShop::kStay);
    EXPECT_EQ(shop.answer(false), CareerStylingShop::kBack);
    EXPECT_EQ(car(slot).parts[4], 5);
}

TEST_F(CareerStylingShopTest, DecalsFollowThePrototypeRuleAndTheColourChart) {
    // Gives the first count of parts 3 to 6 the value 3 and the others -1. The prototype decal
    // needs all four.
    const auto fitPrototypes = [this](int count) {
        for (std::size_t c = 0; c < 4; ++c)
            car(slot).parts[c + 3] = static_cast<std::int8_t>(static_cast<int>(c) < count ? 3 : -1);
    };
    fitPrototypes(3);
    car(slot).visual[8] = 5;
    // The colour is taken from a cell of the chart, column 10 and row 5, so that the test can
    // return to exactly this colour further down.
    car(slot).decalColour = frontend::ColourChart{10, 5}.colour();
    openPage("careerdecals");
    EXPECT_EQ(menuOf(page("careerdecals")).items[0].caption, "L775");
    EXPECT_EQ(page("careerdecals").screen->state("MENU").itemTextures[1], "UI_decal1");
    EXPECT_EQ(page("careerdecals").screen->state("MENU").itemTextures[0], "UI_DECAL_proto");
    // The no-decal row comes last here, while on the body kit page it comes first. Rows 0 to 23
    // therefore equal the decal numbers.
    EXPECT_EQ(numbers("careerdecals").back(), 127);
    EXPECT_EQ(rowOf("careerdecals"), 5);
    select("careerdecals", 0);
    step("careerdecals", UiCode::None);
    // The prototype decal may be looked at on any car. The rule is applied on Select, which
    // refuses with three parts and asks with four.
    EXPECT_EQ(car(slot).visual[8], 0);
    EXPECT_EQ(step("careerdecals", UiCode::Select), CareerStylingShop::kRefused);
    EXPECT_EQ(shop.messageLine, 778);
    fitPrototypes(4);
    EXPECT_EQ(step("careerdecals", UiCode::Select), CareerStylingShop::kAsk);
    EXPECT_EQ(shop.price, 12000);

    // The car's own decal 5: the chart comes up; unchanged it is refused, changed it costs 1000.
    select("careerdecals", 5);
    EXPECT_EQ(step("careerdecals", UiCode::Select), CareerStylingShop::kStay);
    EXPECT_TRUE(shop.decalColourMode);
    EXPECT_FALSE(page("careerdecals").screen->state("MENU").visible);
    const std::uint32_t own = shop.openingColour;
    // Column 10 and row 5 are the cell the car's own colour came from, so nothing has changed and
    // the page refuses to sell it.
    shop.chart.column = 10;
    shop.chart.row = 5;
    EXPECT_EQ(step("careerdecals", UiCode::Select), CareerStylingShop::kRefused);
    EXPECT_EQ(shop.messageLine, 103);
    EXPECT_EQ(car(slot).decalColour, own);
    shop.chart.column = 3;
    step("careerdecals", UiCode::None);
    EXPECT_EQ(car(slot).decalColour, shop.chart.colour());
    EXPECT_EQ(step("careerdecals", UiCode::Select), CareerStylingShop::kAsk);
    EXPECT_EQ(shop.price, 1000);
    // Back from the chart restores the colour and keeps the decal; back again the decal.
    EXPECT_EQ(step("careerdecals", UiCode::Back), CareerStylingShop::kStay);
    EXPECT_EQ(car(slot).decalColour, own);
    EXPECT_EQ(car(slot).visual[8], 5);
    EXPECT_FALSE(shop.decalColourMode);
    select("careerdecals", 20);
    step("careerdecals", UiCode::None);
    // A decal other than the car's own goes straight to the question, without the colour chart.
    EXPECT_EQ(step("careerdecals", UiCode::Select), CareerStylingShop::kAsk);
    EXPECT_EQ(shop.price, 5000);
    EXPECT_FALSE(shop.decalColourMode);
    EXPECT_EQ(step("careerdecals", UiCode::Back), CareerStylingShop::kBack);
    EXPECT_EQ(car(slot).visual[8], 5);
    // The page reopens on the row last looked at.
    openPage("careerdecals");
    EXPECT_EQ(rowOf("careerdecals"), 20);
}

TEST_F(CareerStylingShopTest, NeonOpensInColourModeWithoutNeonAndRemovesWithNeon) {
    // The car has no neon but still holds a neon colour, and the colour menu opens on the row of
    // that colour.
    car(slot).neonColour = kNeon[1];
    openPage("careerneon");
    EXPECT_TRUE(shop.neonColourMode);
    EXPECT_EQ(shop.price, 1000);
    EXPECT_EQ(rowOf("careerneon", "COLOURMENU"), 1);
    EXPECT_EQ(page("careerneon").screen->state("COLOURMENU").itemColours, kNeon);
    select("careerneon", 2, "COLOURMENU");
    step("careerneon", UiCode::None);
    // Highlighting a colour both fits the neon and sets its colour, so Back has two values to
    // restore.
    EXPECT_EQ(car(slot).visual[9], 1);
    EXPECT_EQ(car(slot).neonColour, kNeon[2]);
    EXPECT_EQ(step("careerneon", UiCode::Back), CareerStylingShop::kBack);
    EXPECT_EQ(car(slot).visual[9], -1);
    EXPECT_EQ(car(slot).neonColour, kNeon[1]);

    // A negative neon unlock locks every colour.
    career->state.player.lookLevels[1][9] = -1;
    openPage("careerneon");
    // One step is needed before the LOCKED mark can be checked, since the page sets it for the
    // highlighted row.
    step("careerneon", UiCode::None);
    EXPECT_TRUE(page("careerneon").screen->state("LOCKED").visible);
    played.clear();
    EXPECT_EQ(step("careerneon", UiCode::Select), CareerStylingShop::kStay);
    EXPECT_EQ(timesPlayed("NO"), 1);

    // With neon: the layout's menu; "remove" asks for nothing and a yes takes the neon off.
    career->state.player.lookLevels[1][9] = 1;
    car(slot).visual[9] = 1;
    openPage("careerneon");
    EXPECT_FALSE(shop.neonColourMode);
    EXPECT_EQ(shop.price, 0);
    // Row 1 of the layout's own menu is "remove". It goes through the same question as a purchase,
    // at a price of 0, so the cash stays at 100000.
    select("careerneon", 1);
    EXPECT_EQ(step("careerneon", UiCode::Select), CareerStylingShop::kAsk);
    EXPECT_EQ(shop.price, 0);
    EXPECT_EQ(shop.answer(true), CareerStylingShop::kDone);
    EXPECT_EQ(car(slot).visual[9], -1);
    EXPECT_EQ(money(), 100000);
}

TEST_F(CareerStylingShopTest, DialsPreviewInTheWindowAndAreBoughtAsAPair) {
    car(slot).dialColour = 0x12FF0000;  // the first pair's colour, another top byte
    openPage("careerdials");
    // The car's colour is matched to a pair without its top byte: 0x12FF0000 counts as the first
    // pair's red, so row 0 is the car's own and Select refuses it.
    EXPECT_EQ(rowOf("careerdials", "COLOURMENU"), 0);
    EXPECT_EQ(textOf(page("careerdials"), "MPH"), "L1494");
    EXPECT_EQ(step("careerdials", UiCode::Select), CareerStylingShop::kRefused);
    EXPECT_EQ(shop.messageLine, 103);
    select("careerdials", 1, "COLOURMENU");
    step("careerdials", UiCode::None);
    // Unlike the other pages, this one leaves the car alone while a pair is looked at. The preview
    // is in the window's dial elements, and the car changes on the yes.
    EXPECT_EQ(car(slot).dialColour, 0x12FF0000u);
    EXPECT_FLOAT_EQ(page("careerdials").screen->state("REVSBG").colour[2], 1.0f);
    EXPECT_EQ(step("careerdials", UiCode::Select), CareerStylingShop::kAsk);
    EXPECT_EQ(shop.answer(true), CareerStylingShop::kDone);
    // The second pair, blue with yellow, is stored as two colours with the top byte at FF, so the
    // odd top byte from before is gone.
    EXPECT_EQ(car(slot).dialColour, 0xFF0000FFu);
    EXPECT_EQ(car(slot).dialLightColour, 0xFFFFFF00u);
    EXPECT_EQ(money(), 99900);
}

TEST_F(CareerStylingShopTest, IceListsOneMakerAfterTheOther) {
    car(slot).parts[7] = 0;
    openPage("careerice");
    // The two KENWOOD parts come first in spite of their different spelling, then ALPINE's part 0.
    // Part 5, of a third maker, is not listed. The car's part 0 is therefore on row 2.
    EXPECT_EQ(numbers("careerice"), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(rowOf("careerice"), 2);
    EXPECT_EQ(shop.price, 199);
    EXPECT_EQ(step("careerice", UiCode::Select), CareerStylingShop::kRefused);
    EXPECT_EQ(shop.messageLine, 103);
    select("careerice", 0);
    step("careerice", UiCode::None);
    EXPECT_EQ(car(slot).parts[7], 1);
    // The logo's name is built from the maker's name in lower case, so both spellings lead to one
    // picture.
    EXPECT_EQ(page("careerice").screen->state("HEAD_LOGO").texture, "ui_kenwood_on");
    EXPECT_EQ(shop.price, 2000);
    EXPECT_EQ(step("careerice", UiCode::Back), CareerStylingShop::kBack);
    EXPECT_EQ(car(slot).parts[7], 0);
}

TEST_F(CareerStylingShopTest, HornsSoundAsTheyAreChosenAndStopOnClose) {
    car(slot).variant = 1;
    openPage("careerhorns");
    EXPECT_EQ(rowOf("careerhorns"), 0);
    step("careerhorns", UiCode::None);
    // Emptied after the first step, so that the list below holds just what the change of row
    // causes.
    horns.clear();
    select("careerhorns", 2);
    step("careerhorns", UiCode::None);
    // The running horn is stopped before the new one starts. Row 2 is horn 3, as variants count
    // from 1.
    EXPECT_EQ(horns, (std::vector<std::string>{"", "carhorn3"}));
    EXPECT_EQ(car(slot).variant, 3u);
    EXPECT_EQ(step("careerhorns", UiCode::Select), CareerStylingShop::kAsk);
    EXPECT_EQ(shop.price, 399);
    // Closing has to send the stop as well, or a horn started on this page would sound on after
    // it.
    shop.close("careerhorns", *frame);
    EXPECT_EQ(horns.back(), "");
    // Without a player the page is silent.
    shop.hornPlayer = nullptr;
    select("careerhorns", 1);
    step("careerhorns", UiCode::None);
    // The choice still reaches the car when there is nothing to play the horn with.
    EXPECT_EQ(car(slot).variant, 2u);
}

TEST_F(CareerStylingShopTest, TheTintFollowsTheSliderAndAnUnchangedTintLeaves) {
    car(slot).tintLevel = 40;
    openPage("careertints");
    // Select with the car's own tint leaves without a question, where other pages show a refusal.
    EXPECT_EQ(step("careertints", UiCode::Select), CareerStylingShop::kBack);
    openPage("careertints");
    frontend::UiKeys right;
    // The slider is moved by a held key and not by a menu code, so the steps below send no code.
    // Sixty of them take the tint from 40 to 90.
    right.right = true;
    for (int i = 0; i < 60; ++i)
        step("careertints", UiCode::None, right);
    EXPECT_EQ(car(slot).tintLevel, 90);
    EXPECT_EQ(step("careertints", UiCode::Select), CareerStylingShop::kAsk);
    EXPECT_EQ(shop.price, 299);
    EXPECT_EQ(step("careertints", UiCode::Back), CareerStylingShop::kBack);
    // The slider has been changing the car all along, so Back must return the tint it had when the
    // page opened.
    EXPECT_EQ(car(slot).tintLevel, 40);
}

TEST_F(CareerStylingShopTest, TheSponsorIsShownOrRemovedForNothing) {
    openPage("careersponsor");
    EXPECT_EQ(actionsOf(page("careersponsor")), (std::vector<std::string>{"colour", "remove"}));
    // The captions move with their items: with "show" left out, the first row carries the layout's
    // second caption.
    EXPECT_EQ(menuOf(page("careersponsor")).items[0].caption, "Colour");
    EXPECT_FALSE(frame->screen->state("PRICEBOX").visible);
    select("careersponsor", 1);
    // Removing takes effect at once, with no question and no price, and leaves the page.
    EXPECT_EQ(step("careersponsor", UiCode::Select), CareerStylingShop::kBack);
    EXPECT_EQ(car(slot).showStickers, 0u);
    openPage("careersponsor");
    EXPECT_EQ(actionsOf(page("careersponsor")), (std::vector<std::string>{"show"}));
    // Showing the sponsor again sets the flag first and then leads on to the choice of its colour.
    EXPECT_EQ(step("careersponsor", UiCode::Select), CareerStylingShop::kRoute);
    EXPECT_EQ(shop.route, "colour");
    EXPECT_EQ(car(slot).showStickers, 1u);
    EXPECT_EQ(money(), 100000);
}

TEST_F(CareerStylingShopTest, WithoutACareerNothingOpens) {
    CareerStylingShop unbound{lines};
    // Before use has bound a career, each call has a harmless result: opening stays, a step goes
    // back, and a yes buys nothing.
    EXPECT_EQ(unbound.open("careerstyling", page("careerstyling"), *frame), CareerStylingShop::kStay);
    EXPECT_EQ(unbound.step("careerstyling", page("careerstyling"), *frame, UiCode::Select, sounds),
              CareerStylingShop::kBack);
    EXPECT_EQ(unbound.answer(true), CareerStylingShop::kStay);
    EXPECT_FALSE(unbound.canBuy());
}

}  // namespace
