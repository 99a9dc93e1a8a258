/*
 * Walks the career parts shop through its pages, from categories to levels to makers, and through
 * the pages for ride height, chip, gears and exhaust. Each test binds the shop to a garage car,
 * opens a page, moves a menu or slider and steps the page with a code, then reads the returned
 * code, the windows and the car record. Selecting a part only asks; the cash and the purchase
 * change when the matching buy or remove call follows. The drive pages may put a setting on the
 * car while it is tried, and Back restores the value they opened with.
 */
#include "career_screens/career_parts_shop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "career/car_rules.h"
#include "tests/career_screens/workshop_fixture.h"

namespace {

using frontend::UiCode;
using tarnvale::CareerPartsShop;

// The parts shop over the workshop windows, bound to one garage car.
class CareerPartsShopTest : public career_testing::WorkshopTest {
protected:
    // Opens the windows but leaves the shop unbound. Tests call use themselves, often after
    // preparing the car, because some checks depend on the state the shop sees when it is bound.
    void SetUp() override {
        WorkshopTest::SetUp();
        slot = addCar(0);
        frame = open("carsel");
        categories = open("careerpartcategories");
        levels = open("careerpartlevels");
    }

    int stepCategories(UiCode code) { return shop.stepCategories(*categories, code, sounds); }
    int stepLevels(UiCode code) { return shop.stepLevels(*levels, code, sounds); }
    int stepMakers(UiCode code) { return shop.stepMakers(page("careerpartmakers"), *frame, code, sounds); }
    // Binds the shop and walks to the makers of a category and level.
    void makersOf(int category, int level) {
        // The category and level are set before openMakers, which fills its menu from them. Tests
        // that change the cash or the fitted part do so before calling this.
        shop.use(*career, slot);
        shop.category = category;
        shop.level = level;
        shop.openMakers(page("careerpartmakers"));
    }
    void chooseAction(play::FrontEndWindow& window, const std::string& action) {
        // Only moves the selection; the shop acts on it at the next step. The action must be in
        // the menu, since find gives -1 for one that is missing.
        menuOf(window).select(menuOf(window).find(action));
    }

    int slot = -1;
    CareerPartsShop shop{lines};
    std::unique_ptr<play::FrontEndWindow> frame;
    std::unique_ptr<play::FrontEndWindow> categories;
    std::unique_ptr<play::FrontEndWindow> levels;
};

TEST_F(CareerPartsShopTest, CategoriesComeFromTheLayoutsTexturedItemsAndKeepTheirSelection) {
    shop.use(*career, slot);
    // 0 means that opening has no message to announce.
    EXPECT_EQ(shop.openCategories(*categories, *frame), 0);
    // The line with four values is left out; without a suspension there is no ride height.
    EXPECT_EQ(actionsOf(*categories), (std::vector<std::string>{"suspension", "exhaust", "brake", "chip", "gears",
                                                                 "nitro", "tyre", "turbo", "paint"}));
    // An item may carry a help line of its own; -1 stands for none.
    EXPECT_EQ(menuOf(*categories).items[1].helpCaption, 7);
    EXPECT_EQ(menuOf(*categories).items[0].helpCaption, -1);
    EXPECT_EQ(categories->screen->state("MENU").itemTextures[1], "tex_exhaust");
    EXPECT_EQ(categories->screen->state("MENU").itemSecondTextures[1], "hi_exhaust");

    // With a suspension fitted the ride item comes in, and the chosen category stays chosen.
    chooseAction(*categories, "turbo");
    // 0 is the first part of the category and counts as fitted; an empty slot holds -1.
    car(slot).parts[0] = 0;
    shop.openCategories(*categories, *frame);
    EXPECT_NE(menuOf(*categories).find("ride"), -1);
    // The selection is compared by action and not by row number, because the menu now has one row
    // more than when the turbo was chosen.
    EXPECT_EQ(menuOf(*categories).selectedItem()->action, "turbo");
}

TEST_F(CareerPartsShopTest, CategoryChoicesGiveTheirCodes) {
    struct Case {
        std::string action;
        int result;
        // The category is also the index of the part's slot on the car. It stays -1 for the rows
        // that lead to a page of their own or do nothing here.
        int category;
        std::string route;
    };
    const Case cases[] = {{"suspension", CareerPartsShop::kNext, 0, ""}, {"exhaust", CareerPartsShop::kNext, 1, ""},
                          {"nitro", CareerPartsShop::kNext, 2, ""},      {"turbo", CareerPartsShop::kNext, 3, ""},
                          {"brake", CareerPartsShop::kNext, 5, ""},      {"tyre", CareerPartsShop::kNext, 6, ""},
                          {"chip", CareerPartsShop::kRoute, -1, "chip"}, {"gears", CareerPartsShop::kRoute, -1, "gears"},
                          {"paint", CareerPartsShop::kStay, -1, ""}};
    shop.use(*career, slot);
    shop.openCategories(*categories, *frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Set to values that a real choice would replace, so that a row which sets neither cannot
        // pass with what the previous row left behind.
        shop.category = -1;
        shop.route.clear();
        chooseAction(*categories, c.action);
        EXPECT_EQ(stepCategories(UiCode::Select), c.result);
        EXPECT_EQ(shop.category, c.category);
        EXPECT_EQ(shop.route, c.route);
    }
    EXPECT_EQ(stepCategories(UiCode::Select2), CareerPartsShop::kSpec);
    EXPECT_EQ(stepCategories(UiCode::Back), CareerPartsShop::kBack);
    EXPECT_EQ(stepCategories(UiCode::Down), CareerPartsShop::kStay);
}

TEST_F(CareerPartsShopTest, FrameShowsClassPowerMeterAndCash) {
    struct Case {
        float power;
        float meter;
        std::string bhp;
    };
    // Between two class floors the meter shows the share of the way: 150 gives (150 - 100) / 100 =
    // 0.5 and 250.4 gives 0.504. A power of 100, right on a floor, reads 1.0 and not 0, and 999.5
    // reads 0.99. The number beside it is rounded, so 999.5 shows as 1000 and 250.4 as 250.
    const Case cases[] = {{100.0f, 1.0f, "100"}, {150.0f, 0.5f, "150"}, {999.5f, 0.99f, "1000"}, {250.4f, 0.504f, "250"}};
    shop.use(*career, slot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        // Ignores the model, the parts and the chip, so the case alone sets the power. The value
        // is captured by copy, since the function stays in the tables after the loop's case has
        // gone.
        tables.data->power = [power = c.power](std::int32_t, const std::array<std::int8_t, 10>&, float) { return power; };
        shop.openCategories(*categories, *frame);
        EXPECT_NEAR(frame->screen->state("FRAME_CLASSMETER").value, c.meter, 1e-4f);
        EXPECT_EQ(textOf(*frame, "FRAME_BHP"), c.bhp);
        // Opening the page also works out the power afresh and stores it on the car; nothing here
        // calls computePower.
        EXPECT_FLOAT_EQ(car(slot).power, c.power);
    }
    // 250.4 is class 5 of the fixture's floors (200 and up): line 609.
    EXPECT_EQ(textOf(*frame, "FRAME_CLASS"), "L609");
    EXPECT_EQ(textOf(*frame, "FRAME_CASH"), tarnvale::careerMoney(100000));
}

TEST_F(CareerPartsShopTest, LowCashWarnsOnceInTheShopsLife) {
    // Exactly 10000 does not count as low; the warning starts at 9999.
    career->state.player.money = 10000;
    shop.use(*career, slot);
    shop.openCategories(*categories, *frame);
    EXPECT_EQ(stepCategories(UiCode::None), CareerPartsShop::kStay);

    career->state.player.money = 9999;
    shop.openCategories(*categories, *frame);
    // The warning takes the place of the code it meets: even Back gives kWarning here and does not
    // leave the page.
    EXPECT_EQ(stepCategories(UiCode::Back), CareerPartsShop::kWarning);
    EXPECT_EQ(shop.messageLine, 1549);
    EXPECT_EQ(stepCategories(UiCode::None), CareerPartsShop::kStay);

    // Neither a new opening nor another career brings it back.
    game::career::Career other(tables.data, random);
    // Far below the limit, so a second warning would come if the shop kept its memory per career
    // or per opening and not for its own lifetime.
    other.state.player.money = 10;
    other.state.garage.push_back(car(slot));
    shop.use(other, 0);
    shop.openCategories(*categories, *frame);
    EXPECT_EQ(stepCategories(UiCode::None), CareerPartsShop::kStay);
}

TEST_F(CareerPartsShopTest, PrototypeStatusIsAnnouncedOnceWhenItChanges) {
    // Index 3 of every category is a level-3 part.
    const auto fitPrototypes = [this](int count) {
        // Fills slots 3 to 6 from the front and empties the rest. A count of 3 gives 3, 3, 3, -1,
        // and a count of 4 fills them all.
        for (std::size_t c = 0; c < 4; ++c)
            car(slot).parts[c + 3] = static_cast<std::int8_t>(static_cast<int>(c) < count ? 3 : -1);
    };
    // The shop notes the car's status when it is bound, so the parts are set once before use and
    // changed after it. Four level-3 parts make a prototype in this fixture and three do not.
    fitPrototypes(3);
    shop.use(*career, slot);
    fitPrototypes(4);
    EXPECT_EQ(shop.openCategories(*categories, *frame), 1542);
    EXPECT_EQ(textOf(*frame, "FRAME_CLASS").substr(textOf(*frame, "FRAME_CLASS").size() - 4), " (P)");
    // The new status was noted by the opening that announced it, so the same car opened again says
    // nothing.
    EXPECT_EQ(shop.openCategories(*categories, *frame), 0);

    struct Case {
        std::int8_t decal;
        std::int8_t after;
    };
    for (const Case c : {Case{0, -1}, Case{5, 5}}) {
        SCOPED_TRACE(static_cast<int>(c.decal));
        // The other direction: bound as a prototype and then reduced to three parts, so that this
        // opening reports the loss.
        fitPrototypes(4);
        shop.use(*career, slot);
        fitPrototypes(3);
        car(slot).visual[8] = c.decal;
        EXPECT_EQ(shop.openCategories(*categories, *frame), 1543);
        // Losing the status takes decal 0 off the car, while another decal, here 5, stays on.
        EXPECT_EQ(car(slot).visual[8], c.after);
        EXPECT_EQ(textOf(*frame, "FRAME_CLASS").find("(P)"), std::string::npos);
    }
}

TEST_F(CareerPartsShopTest, LevelsAreLockedAboveTheModelsUnlock) {
    // Unlocks levels 0 and 1 of the brakes for this car's model; levels 2 and 3 stay locked.
    career->state.player.partLevels[1][5] = 1;
    car(slot).parts[5] = 1;  // a level-1 brake
    shop.use(*career, slot);
    shop.category = 5;
    shop.openLevels(*levels);
    const auto& items = menuOf(*levels).items;
    // A fatal check, because the lines below index the rows directly.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].action, "stock");
    EXPECT_EQ(items[0].caption, "L102");
    // Row 0 is the stock row, so level n sits in row n + 1. Rows 1 and 2 are the open levels 0 and
    // 1; the locked rows carry -1.
    const float numbers[] = {1, 1, 1, -1, -1};
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].value, numbers[i]) << i;
    EXPECT_EQ(items[3].caption, "L549");
    // The mark is on row 2, which is level 1, the level of the fitted brake.
    EXPECT_EQ(levels->screen->state("MENU").itemTextures,
              (std::vector<std::string>{"", "", "ui_yes", "", ""}));

    // A locked level shows "LOCKED" and ignores select; an open one is chosen.
    menuOf(*levels).select(3);
    EXPECT_EQ(stepLevels(UiCode::Select), CareerPartsShop::kStay);
    EXPECT_TRUE(levels->screen->state("LOCKED").visible);
    menuOf(*levels).select(2);
    EXPECT_EQ(stepLevels(UiCode::Select), CareerPartsShop::kNext);
    EXPECT_FALSE(levels->screen->state("LOCKED").visible);
    // The level comes from the row's action, not from its position: row 2 gives level 1.
    EXPECT_EQ(shop.level, 1);
    menuOf(*levels).select(0);
    // Going back to stock means removing the fitted part, so it asks first and does not lead on to
    // the makers.
    EXPECT_EQ(stepLevels(UiCode::Select), CareerPartsShop::kAsk);

    // A fitted level above the unlock carries no mark; with nothing fitted there is no stock row.
    car(slot).parts[5] = 2;
    shop.openLevels(*levels);
    EXPECT_EQ(levels->screen->state("MENU").itemTextures, std::vector<std::string>(5));
    car(slot).parts[5] = -1;
    shop.openLevels(*levels);
    EXPECT_EQ(actionsOf(*levels), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST_F(CareerPartsShopTest, TheExhaustsLevelLeadsToItsSuppliers) {
    shop.use(*career, slot);
    // The same level is chosen for an exhaust and for a turbo. Only the exhaust goes by a route to
    // its suppliers; the turbo moves on to the ordinary makers page.
    for (const int category : {1, 3}) {
        SCOPED_TRACE(category);
        shop.category = category;
        // Emptied so that the exhaust's route cannot remain and be taken for one set by the turbo.
        shop.route.clear();
        shop.openLevels(*levels);
        menuOf(*levels).select(menuOf(*levels).find("2"));
        EXPECT_EQ(stepLevels(UiCode::Select), category == 1 ? CareerPartsShop::kRoute : CareerPartsShop::kNext);
        EXPECT_EQ(shop.level, 2);
        EXPECT_EQ(shop.route, category == 1 ? "suppliers" : "");
    }
}

TEST_F(CareerPartsShopTest, MakersOfferTheirPartAtAPriceThatFollowsTheSelection) {
    makersOf(5, 2);
    EXPECT_EQ(actionsOf(page("careerpartmakers")), (std::vector<std::string>{"Brisk", "Corsa"}));
    EXPECT_EQ(page("careerpartmakers").screen->state("MENU").itemTextures[1], "UI_CORSA_OFF");
    EXPECT_EQ(page("careerpartmakers").screen->state("MENU").itemSecondTextures[1], "UI_CORSA_ON");
    // The step, and not the opening of the page, settles which part is on offer and writes its
    // price to the frame.
    EXPECT_EQ(stepMakers(UiCode::None), CareerPartsShop::kStay);
    EXPECT_EQ(shop.partIndex, 2);
    EXPECT_EQ(textOf(*frame, "PRICE"), tarnvale::careerMoney(3000));
    EXPECT_TRUE(frame->screen->state("PRICEBOX").visible);
    menuOf(page("careerpartmakers")).select(1);
    // Moving the selection does not change the offer by itself; this step brings the part and
    // price in line with the new row.
    stepMakers(UiCode::None);
    EXPECT_EQ(shop.partIndex, career_testing::WorkshopTest::kCorsaLevel2);
    EXPECT_EQ(textOf(*frame, "PRICE"), tarnvale::careerMoney(5000));

    // The meters show the offered part in 255 steps.
    std::unique_ptr<play::FrontEndWindow> overlay = open("performance");
    shop.showMeters(*overlay);
    // The value is rounded to the nearest of 255 steps: 0.4 x 255 = 102, and 102 / 255 gives 0.4
    // back.
    EXPECT_FLOAT_EQ(overlay->screen->state("ACCEL").value, std::round(0.4f * 255) / 255);
    EXPECT_FLOAT_EQ(overlay->screen->state("HANDLING").value, std::round(0.4f * 255) / 255);
    // A part the catalogue no longer has leaves the meters as they are.
    shop.partIndex = 40;
    // A value that the offered part did not give, so a meter left alone can be told from one
    // written again.
    overlay->screen->setValue("ACCEL", 0.75f);
    shop.showMeters(*overlay);
    EXPECT_FLOAT_EQ(overlay->screen->state("ACCEL").value, 0.75f);

    shop.closeMakers(*frame);
    EXPECT_FALSE(frame->screen->state("PRICEBOX").visible);
    EXPECT_EQ(textOf(*frame, "PRICE"), "");
}

TEST_F(CareerPartsShopTest, ALevelWithoutMakersOffersNothing) {
    // Swaps in a catalogue whose brakes hold a single default part, so no maker has anything at
    // level 3. This is done before the shop is bound and the page filled.
    tables.data->parts = [] {
        auto parts = std::make_shared<game::PartsData>();
        parts->catalogue.parts[5].push_back({});
        return parts;
    }();
    makersOf(5, 3);
    // The page still gets one row, a text saying so in place of a maker. Selecting it neither asks
    // nor refuses.
    ASSERT_EQ(menuOf(page("careerpartmakers")).items.size(), 1u);
    EXPECT_EQ(menuOf(page("careerpartmakers")).items[0].caption, "L96");
    EXPECT_EQ(stepMakers(UiCode::Select), CareerPartsShop::kStay);
    EXPECT_EQ(stepMakers(UiCode::Back), CareerPartsShop::kBack);
}

TEST_F(CareerPartsShopTest, SelectingAMakersPartChecksTheFittedPartThenTheCash) {
    struct Case {
        const char* what;
        int money;
        std::int8_t fitted;
        int result;
        int line;
        bool refusedSound;
    };
    // Level 1 brake: part 1 of "Brisk" at 2000.
    const Case cases[] = {
        {"the fitted part, even without cash", 0, 1, CareerPartsShop::kRefused, 103, false},
        {"cash equal to the price", 2000, -1, CareerPartsShop::kAsk, 0, false},
        {"one less", 1999, -1, CareerPartsShop::kRefused, 1884, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        career->state.player.money = c.money;
        car(slot).parts[5] = c.fitted;
        makersOf(5, 1);
        // The case that ends in a question sets no message, so a line left over from the case
        // before would spoil its check.
        shop.messageLine = 0;
        played.clear();
        later();
        EXPECT_EQ(stepMakers(UiCode::Select), c.result);
        EXPECT_EQ(shop.messageLine, c.line);
        EXPECT_EQ(timesPlayed("NO"), c.refusedSound ? 1 : 0);
        // Selecting only asks or refuses. Neither the cash nor the slot may change before buy is
        // called.
        EXPECT_EQ(money(), c.money);
        EXPECT_EQ(car(slot).parts[5], c.fitted);
    }
}

TEST_F(CareerPartsShopTest, BuyingPaysFitsAndTellsThePower) {
    struct Case {
        int category;
        std::string text;  // the purchase question
    };
    // The fixture's power: 100 + 10 x model + the part indices; the car has none (100 + 10 - 10 = 100).
    const Case cases[] = {
        {5, "\nL1829 " + tarnvale::careerMoney(2000) + "\n\n\nL86"},
        {3, "\nL1829 " + tarnvale::careerMoney(2000) + "\nL675 102\nL86"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // A fresh record for every case, so the brake bought in the first does not add to the
        // power in the second. Its power has to be worked out again, as the record is new.
        career->state.garage[static_cast<std::size_t>(slot)] = game::career::newCarRecord(*tables.data, 1);
        game::career::computePower(car(slot), *tables.data);
        career->state.player.money = 50000;
        car(slot).brakeWear = 0.5f;
        makersOf(c.category, 1);
        ASSERT_EQ(stepMakers(UiCode::Select), CareerPartsShop::kAsk);
        // The brake's question has an empty place where the turbo's names the new power, although
        // the fixture's formula raises the power for both. Part 1 in an empty slot adds 2: 100 + 2
        // = 102.
        EXPECT_EQ(shop.buyText(), c.text);
        EXPECT_TRUE(shop.canBuy());
        shop.buy();
        EXPECT_EQ(car(slot).parts[static_cast<std::size_t>(c.category)], 1);
        EXPECT_EQ(money(), 48000);
        EXPECT_FLOAT_EQ(car(slot).spent, 2000.0f);
        EXPECT_FLOAT_EQ(car(slot).power, 102.0f);
    }
    EXPECT_FLOAT_EQ(car(slot).brakeWear, 0.5f);  // the turbo leaves the brakes' wear

    // A nitro fills the charge, a brake or tyre part resets its wear.
    car(slot).brakeWear = 0.5f;
    car(slot).tyreWear = 0.5f;
    car(slot).nitro = 2;
    // Part 0 of the nitro, the brakes and the tyres in turn. The step before buy is needed,
    // because it settles which part is on offer.
    for (const int category : {2, 5, 6}) {
        makersOf(category, 0);
        stepMakers(UiCode::Select);
        shop.buy();
    }
    EXPECT_FLOAT_EQ(car(slot).nitro, 15.0f);
    EXPECT_FLOAT_EQ(car(slot).brakeWear, 0.0f);
    EXPECT_FLOAT_EQ(car(slot).tyreWear, 0.0f);
}

TEST_F(CareerPartsShopTest, APowerPartThatChangesTheClassSaysSo) {
    // Class floors 700 down to 100: 199 is class 6, 200 class 5.
    tables.data->power = [](std::int32_t, const std::array<std::int8_t, 10>& parts, float) {
        // Only the turbo slot matters, so fitting any turbo moves the car by one bhp, just across
        // the floor between two classes.
        return parts[3] >= 0 ? 200.0f : 199.0f;
    };
    // Stores 199 on the car first, so that the shop has the old class to compare with the one
    // after the purchase.
    game::career::computePower(car(slot), *tables.data);
    makersOf(3, 0);
    ASSERT_EQ(stepMakers(UiCode::Select), CareerPartsShop::kAsk);
    EXPECT_TRUE(shop.classChanges());
    // A change of class adds its own text before the power: the new class's name, L609, and then
    // the new power, 200.
    EXPECT_EQ(shop.buyText(), "\nL1829 " + tarnvale::careerMoney(1000) + "\n\nL676 L609\nL675 200\nL86");
}

TEST_F(CareerPartsShopTest, RemovingEmptiesTheSlot) {
    car(slot).parts[0] = 2;
    car(slot).rideHeight = 0.7f;
    car(slot).parts[1] = 3;
    // By the fixture's formula this is 100 + 10 - 10 + 3 + 4 = 107: part 2 in place of -1 adds 3,
    // and part 3 adds 4. Taking the exhaust off again loses 4 and leaves 103.
    game::career::computePower(car(slot), *tables.data);
    shop.use(*career, slot);
    shop.category = 1;
    EXPECT_EQ(shop.removeText(), "L724\nL675 103\nL86");
    shop.remove();
    EXPECT_EQ(car(slot).parts[1], -1);
    EXPECT_FLOAT_EQ(car(slot).power, 103.0f);
    shop.category = 0;
    // Removing a suspension names no power, although the fixture's formula would lower it.
    EXPECT_EQ(shop.removeText(), "L724\nL86");
    shop.remove();
    EXPECT_EQ(car(slot).parts[0], -1);
    // The ride height goes back to 0 together with the suspension, so no setting remains for a
    // part that is no longer there.
    EXPECT_FLOAT_EQ(car(slot).rideHeight, 0.0f);
    // Removing parts gives no money back.
    EXPECT_EQ(money(), 100000);
}

TEST_F(CareerPartsShopTest, WithoutACareerOrAMenuThePagesDoLittle) {
    // The shop has not been bound yet, so this opening has no car to show and nothing to announce.
    EXPECT_EQ(shop.openCategories(*categories, *frame), 0);
    EXPECT_EQ(stepCategories(UiCode::Select), CareerPartsShop::kBack);
    EXPECT_EQ(stepMakers(UiCode::Select), CareerPartsShop::kBack);
    EXPECT_EQ(shop.stepDrive("careerride", *categories, *frame, UiCode::Select, sounds), CareerPartsShop::kBack);
    shop.openLevels(*levels);
    EXPECT_TRUE(menuOf(*levels).items.empty());
    EXPECT_EQ(stepLevels(UiCode::Select), CareerPartsShop::kStay);  // the levels need no career
    EXPECT_EQ(stepLevels(UiCode::Back), CareerPartsShop::kBack);

    // A window without "MENU": nothing to choose, back still leaves.
    shop.use(*career, slot);
    // The frame is passed as the categories window because it has no "MENU".
    shop.openCategories(*frame, *frame);
    EXPECT_EQ(shop.stepCategories(*frame, UiCode::Select, sounds), CareerPartsShop::kStay);
    std::unique_ptr<play::FrontEndWindow> bare = open("performance");
    shop.openMakers(*bare);
    EXPECT_EQ(shop.stepMakers(*bare, *frame, UiCode::Select, sounds), CareerPartsShop::kStay);
    EXPECT_EQ(shop.stepMakers(*bare, *frame, UiCode::Back, sounds), CareerPartsShop::kBack);
    EXPECT_EQ(money(), 100000);
}

// The drive pages, stepped as the front end does: held keys and the step time first.
class CareerDrivePagesTest : public CareerPartsShopTest {
protected:
    int stepDrive(const std::string& kind, UiCode code, bool left = false, bool right = false) {
        // Cleared on every call, so a key held in one step is not still held in the next. The shop
        // reads its keys and step time from these fields, which is why they are set before the
        // step.
        shop.keys = {};
        shop.keys.left = left;
        shop.keys.right = right;
        shop.stepTime = 1.0f / 60;
        return shop.stepDrive(kind, page(kind), *frame, code, sounds);
    }
    void openDrive(const std::string& kind) {
        // Binds the shop again on every opening. The exhaust test sets the supplier and level
        // before it calls this, so use has to leave those two fields as they are.
        shop.use(*career, slot);
        shop.preview = &preview;
        shop.openDrive(kind, page(kind), *frame);
    }
    float sliderOf(const std::string& kind) { return page(kind).screen->state("HEIGHTSLIDER").value; }
};

TEST_F(CareerDrivePagesTest, TheRideHeightFollowsTheSliderAndBackPutsItBack) {
    car(slot).parts[0] = 0;
    car(slot).rideHeight = 0.5f;
    openDrive("careerride");
    EXPECT_FALSE(frame->screen->state("PRICEBOX").visible);
    // Left and right held together cancel out, and the slider stays where it was.
    stepDrive("careerride", UiCode::None, true, true);
    EXPECT_FLOAT_EQ(sliderOf("careerride"), 0.5f);
    for (int i = 0; i < 60; ++i)
        stepDrive("careerride", UiCode::None, false, true);
    EXPECT_NEAR(shop.slider, 1.0f, 1e-5f);  // one second, summed in float steps
    // One step beyond the end. The slider stops at 1.0, which also removes the small rounding
    // error of the 60 sums.
    stepDrive("careerride", UiCode::None, false, true);
    EXPECT_FLOAT_EQ(car(slot).rideHeight, 1.0f);
    EXPECT_FLOAT_EQ(sliderOf("careerride"), 1.0f);
    EXPECT_TRUE(preview.pending);  // asked for; the preview has not been set up with a view

    // Select asks even though the new height costs nothing, and the question names a price of 0.
    EXPECT_EQ(stepDrive("careerride", UiCode::Select), CareerPartsShop::kAsk);
    EXPECT_EQ(shop.buyText(), "\nL1829 " + tarnvale::careerMoney(0) + "\n\n\nL86");
    EXPECT_EQ(stepDrive("careerride", UiCode::Back), CareerPartsShop::kRoute);
    EXPECT_EQ(shop.route, "back");
    // The height was already on the car while the slider moved, so Back has to restore the 0.5 it
    // had when the page opened.
    EXPECT_FLOAT_EQ(car(slot).rideHeight, 0.5f);

    // Confirmed, the height stays and costs nothing.
    openDrive("careerride");
    stepDrive("careerride", UiCode::None, true, false);
    // Confirming offers the height now on the slider; buy then keeps it, and the value from the
    // opening is not restored.
    stepDrive("careerride", UiCode::Select);
    shop.buy();
    EXPECT_LT(car(slot).rideHeight, 0.5f);
    EXPECT_EQ(money(), 100000);
}

TEST_F(CareerDrivePagesTest, TheChipSliderSpansFivePerCentEachWay) {
    // The power depends on the chip alone here, so the expected numbers follow from the factor:
    // 200 x 0.95 = 190 and 200 x 1.05 = 210.
    tables.data->power = [](std::int32_t, const std::array<std::int8_t, 10>&, float chip) { return 200.0f * chip; };
    struct Case {
        float slider;
        float factor;
        std::string bhp;
    };
    // The factor runs evenly along the slider, 0.95 + 0.1 x slider, so the middle gives 1.0 and
    // leaves the power as it is.
    const Case cases[] = {{0.0f, 0.95f, "190"}, {0.5f, 1.0f, "200"}, {1.0f, 1.05f, "210"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        openDrive("careerchip");
        EXPECT_FLOAT_EQ(shop.slider, 0.5f);
        EXPECT_EQ(shop.currentBhp, 200);
        // Moves the slider without keys. The single Select that follows both refreshes the new
        // power and decides whether there is anything to buy.
        shop.slider = c.slider;
        const int result = stepDrive("careerchip", UiCode::Select);
        EXPECT_EQ(textOf(page("careerchip"), "NEWBHP"), c.bhp);
        if (c.slider == 0.5f) {
            // The same power: nothing to buy, the page is left.
            EXPECT_EQ(result, CareerPartsShop::kRoute);
            EXPECT_EQ(shop.route, "back");
        } else {
            EXPECT_EQ(result, CareerPartsShop::kAsk);
            EXPECT_FLOAT_EQ(shop.chipToBuy, c.factor);
        }
        EXPECT_FLOAT_EQ(car(slot).chip, 1.0f);  // the page itself never changes the chip
    }
    // Buys what the last case asked for, the factor 1.05. The earlier question about 0.95 was
    // replaced when the page was opened again.
    shop.buy();
    EXPECT_FLOAT_EQ(car(slot).chip, 1.05f);
    EXPECT_FLOAT_EQ(car(slot).power, 210.0f);
    EXPECT_EQ(money(), 100000 - 250);

    // One short of the chip's price of 250. The slider is moved to its other end, so that there is
    // a change to buy and the refusal can only come from the cash.
    career->state.player.money = 249;
    openDrive("careerchip");
    shop.slider = 0.0f;
    EXPECT_EQ(stepDrive("careerchip", UiCode::Select), CareerPartsShop::kRefused);
    EXPECT_EQ(shop.messageLine, 1884);
    EXPECT_EQ(stepDrive("careerchip", UiCode::Back), CareerPartsShop::kRoute);
    EXPECT_FLOAT_EQ(car(slot).chip, 1.05f);
}

TEST_F(CareerDrivePagesTest, TheGearRatiosAskOnlyAfterAMoveAndCostFiveHundred) {
    openDrive("careergears");
    // The slider has not been moved, so Select leaves the page without asking or charging.
    EXPECT_EQ(stepDrive("careergears", UiCode::Select), CareerPartsShop::kRoute);
    stepDrive("careergears", UiCode::None, false, true);
    // The setting is on the car as soon as the slider moves, before it is bought.
    EXPECT_GT(car(slot).gearTuning, 0.5f);
    career->state.player.money = 499;
    EXPECT_EQ(stepDrive("careergears", UiCode::Select), CareerPartsShop::kRefused);
    EXPECT_EQ(shop.messageLine, 1884);
    career->state.player.money = 500;
    EXPECT_EQ(stepDrive("careergears", UiCode::Select), CareerPartsShop::kAskGears);
    EXPECT_EQ(shop.gearsText(), "L1829 " + tarnvale::careerMoney(500) + "\nL86");
    // The gears have their own question and their own purchase call. Buying takes the 500 and
    // marks slot 9 with 1, and the setting that was tried stays.
    shop.buyGears();
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(car(slot).parts[9], 1);
    EXPECT_FLOAT_EQ(car(slot).spent, 500.0f);
    EXPECT_GT(car(slot).gearTuning, 0.5f);

    openDrive("careergears");
    // Read after the page was opened again: this is the setting just bought, so Back must return
    // to it and not to the middle value of 0.5.
    const float opening = car(slot).gearTuning;
    stepDrive("careergears", UiCode::None, true, false);
    EXPECT_EQ(stepDrive("careergears", UiCode::Back), CareerPartsShop::kRoute);
    EXPECT_FLOAT_EQ(car(slot).gearTuning, opening);
}

TEST_F(CareerDrivePagesTest, GearMetersShowTheSettingsLean) {
    struct Case {
        float setting;
        float speed;
        float accel;
    };
    std::unique_ptr<play::FrontEndWindow> overlay = open("performance");
    // Without a career the meters are those of 0.5.
    shop.showGearMeters(*overlay);
    EXPECT_FLOAT_EQ(overlay->screen->state("SPEED").value, 0.0f);
    EXPECT_FLOAT_EQ(overlay->screen->state("ACCEL").value, 0.0f);
    shop.use(*career, slot);
    // The distance from the middle is doubled and shown on one side only. 0.25 gives speed (0.5 -
    // 0.25) x 2 = 0.5, and 0.75 gives the same amount to acceleration.
    for (const Case c : {Case{0.0f, 1.0f, 0.0f}, Case{0.25f, 0.5f, 0.0f}, Case{0.75f, 0.0f, 0.5f}}) {
        car(slot).gearTuning = c.setting;
        shop.showGearMeters(*overlay);
        EXPECT_FLOAT_EQ(overlay->screen->state("SPEED").value, c.speed) << c.setting;
        EXPECT_FLOAT_EQ(overlay->screen->state("ACCEL").value, c.accel) << c.setting;
        EXPECT_FLOAT_EQ(overlay->screen->state("BRAKING").value, 0.0f);
    }
}

TEST_F(CareerDrivePagesTest, ExhaustRowsGoOnTheCarForThePreview) {
    car(slot).parts[1] = 2;  // Brisk's level-2 exhaust
    game::career::computePower(car(slot), *tables.data);
    // Written in lower case on purpose of the check: the supplier must still match the maker
    // "Corsa", and the logo's name is built in capitals.
    shop.supplier = "corsa";
    shop.level = 2;
    openDrive("careerexhaust");
    EXPECT_EQ(page("careerexhaust").screen->state("SUPPLOGO").texture, "UI_CORSA_ON");
    ASSERT_EQ(menuOf(page("careerexhaust")).items.size(), 1u);
    EXPECT_EQ(menuOf(page("careerexhaust")).items[0].value, static_cast<float>(kCorsaLevel2));
    const float power = car(slot).power;
    stepDrive("careerexhaust", UiCode::None);
    EXPECT_EQ(car(slot).parts[1], kCorsaLevel2);
    // The tried exhaust is on the car for show only. The stored power stays that of the exhaust it
    // opened with until the part is bought.
    EXPECT_FLOAT_EQ(car(slot).power, power);
    EXPECT_EQ(textOf(page("careerexhaust"), "NAME"), "part 1-4");
    EXPECT_EQ(textOf(*frame, "PRICE"), tarnvale::careerMoney(5000));
    EXPECT_EQ(stepDrive("careerexhaust", UiCode::Select), CareerPartsShop::kAsk);
    EXPECT_EQ(stepDrive("careerexhaust", UiCode::Back), CareerPartsShop::kRoute);
    // Back puts the fitted exhaust in again, even after the question was asked.
    EXPECT_EQ(car(slot).parts[1], 2);

    // The fitted exhaust is refused; a supplier without parts offers nothing but back.
    shop.supplier = "Brisk";
    openDrive("careerexhaust");
    // Brisk's only row at this level is the exhaust already on the car, so it is refused as fitted
    // and not offered for sale.
    EXPECT_EQ(stepDrive("careerexhaust", UiCode::Select), CareerPartsShop::kRefused);
    EXPECT_EQ(shop.messageLine, 103);
    shop.supplier = "Nobody";
    openDrive("careerexhaust");
    EXPECT_TRUE(menuOf(page("careerexhaust")).items.empty());
    EXPECT_EQ(stepDrive("careerexhaust", UiCode::Select), CareerPartsShop::kStay);
    EXPECT_EQ(stepDrive("careerexhaust", UiCode::Back), CareerPartsShop::kRoute);
    // With an empty list there was nothing to try on, and the car keeps its exhaust.
    EXPECT_EQ(car(slot).parts[1], 2);
    EXPECT_EQ(money(), 100000);

    // Bought, the exhaust is fitted with its power.
    shop.supplier = "Corsa";
    openDrive("careerexhaust");
    stepDrive("careerexhaust", UiCode::None);
    ASSERT_EQ(stepDrive("careerexhaust", UiCode::Select), CareerPartsShop::kAsk);
    shop.buy();
    EXPECT_EQ(car(slot).parts[1], kCorsaLevel2);
    // The purchase works the power out again. The fixture's formula adds up the part indices, so
    // replacing part 2 with the Corsa part raises it by the difference, 2.
    EXPECT_FLOAT_EQ(car(slot).power, power + 2.0f);
    EXPECT_EQ(money(), 95000);
}

}  // namespace
