// What each outcome of the garage's pages does inside the front end, over the real families on a
// workshop career built in code: the dealer's and workshop's car lists going to a purchase, a
// spec sheet or a repair question; every item of the garage car page; the respect pop-up closing
// when answered or by itself; and the drive, parts, paint and styling pages' questions,
// refusals and routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "career/car_rules.h"
#include "career/career_state.h"
#include "career_screens/career_text.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/career_screens/workshop_fixture.h"
#include "views/turntable_view.h"

namespace {

using frontend::UiCode;
using menu_testing::menuElement;
using menu_testing::textElement;

// Each section is a window or a message. An "on." line gives the route taken when the page reports
// that outcome, so "details" on the car page fires spec and "cust" fires customise. A message with
// career_text has its words worked out at the time, while one with text shows them as written. The
// sections must agree with the layouts made in SetUp, which are stored under the same window
// names.
const char* const kWorkshopRowsFlow = R"(
[window.home]
kind = "menu"
[window.stocklist]
kind = "careerdealer"
on.buy = "goto bought"
on.back = "goto home"
[window.garagelist]
kind = "careerworkshop"
on.spec = "open spec"
on.open = "goto home"
on.back = "goto home"
[window.carsel]
kind = "careercarmenu"
on.spec = "open spec"
on.shop = "open shop"
on.customise = "open cust"
on.scheme = "open scheme"
on.testdrive = "goto testdrive"
on.back = "goto home"
[window.bought]
kind = "menu"
[window.spec]
kind = "menu"
[window.shop]
kind = "menu"
[window.cust]
kind = "menu"
[window.scheme]
kind = "menu"
[window.testdrive]
kind = "menu"
[window.cmsrespectmsg]
kind = "careerrespectmsg"
[message.career_workshop_repair]
choices = "yesno"
career_text = "workshop_repair"
[message.career_buy_nocash]
text = "no cash"
[message.not_yet]
text = "not yet"
[message.career_carmenu_repair]
choices = "yesno"
career_text = "carmenu_repair"
[message.career_carmenu_sell]
choices = "yesno"
career_text = "carmenu_sell"
[message.save_failed]
text = "not saved"
)";

// The tests look these up with find and never by position, so the order may change, but a renamed
// action fails the ASSERT_GE on find before anything is chosen.
const std::vector<std::string> kCarPageActions = {"repair", "sell",      "details", "shop", "cust",
                                                  "scheme", "testtrack", "rolling", "race", "leave"};

// Each name serves as layout name, window name and window kind at once: SetUp lays out a page for
// it, stylingPagesFlow writes its section, and the test of leaving by Back visits it. A name added
// here gets all three.
const char* const kStylingKinds[] = {"careerstyling", "careerbodykit", "careersuppliers", "careerwheels",
                                     "careerdecals",  "careerneon",    "careerdials",     "careerice",
                                     "careerhorns",   "careertints",   "careersponsor"};

// Fixture for tests that run a table of cases over one career. The career changes hands in each
// case: a test edits car(slot) while the fixture holds it, startRows moves it into the front end's
// hub, and from then on the car is read through the returned reference as state.garage[slot].
// endRows brings it back for the next case, so the two calls must come in pairs.
class FrontEndWorkshopRowsTest : public career_testing::FrontEndCareerFixture<career_testing::WorkshopTest> {
protected:
    void SetUp() override {
        FrontEndCareerFixture::SetUp();
        std::vector<assets::UiElement> carPage = frameElements();
        // The shared frame brings its own MENU. It is taken out before the garage car page's menu
        // goes in, so that a lookup of "MENU" finds the one with this page's actions.
        carPage.erase(std::remove_if(carPage.begin(), carPage.end(),
                                     [](const assets::UiElement& e) { return e.id == "MENU"; }),
                      carPage.end());
        carPage.push_back(menuElement("MENU", kCarPageActions));
        for (const char* id : {"BACKMENU", "INFOBOX", "BACK_TEXT"})
            carPage.push_back(textElement(id));
        layout("carsel", carPage);
        layout("stocklist", career_testing::carListElements());
        layout("garagelist", career_testing::carListElements());
        // Pages that are only destinations need no more than one item, since the tests ask just
        // whether they came out on top.
        for (const char* page : {"home", "bought", "spec", "shop", "cust", "scheme", "testdrive"})
            layout(page, {menuElement("MENU", {"back"})});
        layout("cmsrespectmsg", testing_support::respectPopupLayout().elements);
        // The styling pages: one menu, colour list, lock mark and slider for all, the styling
        // menu listing the tints and the horns.
        for (const char* kind : kStylingKinds)
            layout(kind, {menuElement("MENU", {"h1", "h2", "h3"}), menuElement("COLOURMENU", {}),
                          textElement("LOCKED"), textElement("TINTSLIDER")});
        // Written after the loop on purpose: the loop has already given careerstyling the plain h1
        // to h3 menu, and this layout has to be the one that stands. Row 0 is the tints, which the
        // styling test relies on when it chooses row 0 and expects careertints.
        layout("careerstyling",
               {testing_support::uiElement("Menu", "MENU", 0.1f, 0.1f, 0.5f, 0.8f,
                                           {career_testing::texturedItem("tints"),
                                            career_testing::texturedItem("horns")})});
        writeViewArchives();
        // The slot is kept because every case names the garage car by it, both as an index into
        // state.garage and as the value the pages are expected to hold.
        slot = addCar(0);
        // A car for sale, so that the stocklist has something for its selection to rest on. Its
        // place in the stock is what the purchase case compares with glue->dealer.chosen.
        game::career::StockCar stock;
        stock.model = 1;
        stock.power = 1234;
        stock.price = 5000;
        stock.colours = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
        career->state.stock.push_back(stock);
    }

    // The front end on "home" with the workshop's career handed to the career's screens, the
    // shop-entry cash noted as the hub's items note it.
    game::career::Career& startRows(const char* flow = kWorkshopRowsFlow) {
        // The order matters: start comes first because the lines after it use the glue, the career
        // must be in the hub before open binds it, and the reference returned is to the career
        // where it now lives. The fixture's own career member must not be used until endRows.
        start(flow, "home");
        glue->hub.career = std::move(career);
        game::career::Career& bound = open();
        bound.moneyAtSave = bound.state.player.money;
        return bound;
    }
    void endRows() {
        // The career is taken back before the front end goes, since the next case hands over the
        // same one. Removing "Ann" from the store keeps a later check that no career was saved
        // from seeing anything left by this case.
        career = std::move(glue->hub.career);
        frontEnd.reset();
        store->remove("Ann");
    }
    // Draws the list's turntable until the car the selection rests on is installed.
    void settleList(const std::string& window) {
        // The list needs a few steps of its own before the turntable exists and knows which car is
        // wanted.
        for (int i = 0; i < 4; ++i)
            step();
        play::TurntableView* view = glue->dealer.turntable.get();
        ASSERT_TRUE(view);
        // Advances the turntable by hand at a thirtieth of a second a turn. When the wanted car is
        // still being read, the loop waits for that read instead of spending its turns on it, so
        // the result does not depend on disk speed. The bound of 2000 turns a car that never
        // arrives into a failure rather than a hang.
        for (int i = 0; i < 2000 && view->wanted; ++i) {
            glue->dealer.animateList(frontEnd->window(window), 1.0f / 30);
            if (view->wanted && view->reading && !view->reading->ticket.done())
                view->reading->ticket.wait();
        }
        ASSERT_FALSE(view->wanted);
        // One whole step with the car in place, so that the code pressed next meets a page that
        // has already run with it.
        step();
    }
    // Counts since played was last cleared. The tests clear it just before the code under test, so
    // the sounds of opening and settling a page are left out.
    int count(const char* sound) const { return static_cast<int>(std::count(played.begin(), played.end(), sound)); }
    // Defined further down, next to the flow text each one starts with.
    game::career::Career& startParts();
    game::career::Career& startStyling();

    // Stays -1 until SetUp has added the garage car.
    int slot = -1;
};

// Runs each list from a fresh front end, presses one code and checks twice: the message straight
// after the step, and the top window two steps later, when a route has had time to finish.
// Questions are only asked here and never answered, which is why the cash must come out unchanged
// in every case.
TEST_F(FrontEndWorkshopRowsTest, TheCarListsGoToAPurchaseASpecSheetOrARepairQuestion) {
    struct Case {
        const char* name;
        const char* list;
        bool dented;  // the garage car's body needs a repair
        int cash;     // -1: one less than the repair
        UiCode code;
        const char* top;
        const char* message;
        const char* text;
        int noes;
        bool specBound;
    };
    // The two repair cases differ only in cash: the first has plenty, the second is one short of
    // the bill, which pins the limit exactly. The refusal on this list is silent, with noes at 0,
    // while the same refusal on the garage car page sounds one NO.
    const Case cases[] = {
        {"a stock car", "stocklist", false, 10000, UiCode::Select, "bought", "", "", 0, false},
        {"a garage car's sheet", "garagelist", false, 10000, UiCode::Select2, "spec", "", "", 0, true},
        {"a repair the cash covers", "garagelist", true, 10000, UiCode::Select3, "garagelist",
         "career_workshop_repair", "", 0, false},
        {"a repair beyond the cash", "garagelist", true, -1, UiCode::Select3, "garagelist", "career_buy_nocash",
         "no cash", 0, false},
    };
    // Copied before the first hand-over. Putting it back at the top of each case removes the dent
    // of the case before.
    const career_testing::CarRecord fresh = car(slot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car(slot) = fresh;
        if (c.dented)
            car(slot).damageMap[0] = 255;
        // Worked out while car(slot) still reads the fixture's career, so it has to stay above
        // startRows. It uses the same cost rule as the game, so the expected question follows the
        // tables and not a number fixed here. For cases without a dent the bill plays no part, as
        // their cash is given outright.
        const int bill = static_cast<int>(
            game::career::repairCost(car(slot), *tables.data, game::career::bodyDamage(car(slot))));
        const int cash = c.cash < 0 ? bill - 1 : c.cash;
        game::career::Career& bound = startRows();
        // Cash and moneyAtSave are set to the same value, so that a difference between either of
        // them and cash at the end can only come from the page.
        bound.state.player.money = cash;
        bound.moneyAtSave = cash;
        // Marks that the lists must leave alone: no garage car chosen, and the flag set to true.
        // Starting the flag at true matters, since a list that cleared it would otherwise go
        // unnoticed. Both are checked again at the end of the case.
        frontEnd->careerPlace().garageSlot = -1;
        frontEnd->careerPlace().carMenuFromStats = true;
        go(c.list);
        ASSERT_EQ(top(), c.list);
        // The code acts on the car the selection rests on, so the turntable must have finished
        // bringing it in before the code is pressed.
        settleList(c.list);
        played.clear();
        step(c.code);
        EXPECT_EQ(shownMessage(), c.message);
        if (std::string(c.message) == "career_workshop_repair") {
            EXPECT_EQ(messageText(), " " + tarnvale::careerMoney(bill) + "\nL86");
        } else {
            EXPECT_EQ(messageText(), c.text);
        }
        EXPECT_EQ(count("NO"), c.noes);
        // The step with the code only asks for the route. Two more steps let the navigator carry
        // it out before the top window is read.
        steps(2);
        EXPECT_EQ(top(), c.top);
        if (c.specBound) {
            EXPECT_EQ(glue->spec.career, &bound);
            EXPECT_TRUE(glue->spec.own);
            EXPECT_EQ(glue->spec.car, bound.state.garage[static_cast<std::size_t>(slot)]);
        } else {
            // Checked for the other outcomes too, so that a purchase or a repair question cannot
            // bind the spec sheet unnoticed.
            EXPECT_EQ(glue->spec.career, nullptr);
        }
        if (std::string(c.list) == "stocklist") {
            EXPECT_EQ(glue->dealer.chosen, 0) << "the purchase page shows the chosen stock car";
        }
        // Only the car page's own choice moves the garage pages' car; nothing was spent.
        EXPECT_EQ(frontEnd->careerPlace().garageSlot, -1);
        EXPECT_TRUE(frontEnd->careerPlace().carMenuFromStats);
        EXPECT_EQ(bound.moneyAtSave, cash);
        EXPECT_EQ(bound.state.player.money, cash);
        // No career can be read back for "Ann", so none of these outcomes has written a save.
        EXPECT_FALSE(store->readCareer("Ann"));
        endRows();
    }
}

// Chooses one item per case from a fresh front end, then checks the question or route and, for
// each page that could have been bound to the car, that only the right item bound it.
TEST_F(FrontEndWorkshopRowsTest, EachItemOfTheGarageCarPageRoutesOrAsks) {
    struct Case {
        const char* item;
        bool worn;  // the car needs a repair of 500
        int cash;
        const char* top;
        const char* message;
        const char* text;
        int noes;
        bool hidden;  // the page's menu panel is hidden under the page routed to
    };
    // The hidden column follows the flow: spec, shop, cust and scheme are opened over the car
    // page, whose menu panel must then give way, while testdrive is reached by a goto and leaves
    // the panel alone. The repair costs 500, so 499 is one short and is refused with a NO.
    const Case cases[] = {
        {"details", false, 10000, "spec", "", "", 0, true},
        {"race", false, 10000, "carsel", "not_yet", "not yet", 0, false},
        {"repair", true, 10000, "carsel", "career_carmenu_repair", " $500\nL86", 0, false},
        {"repair", true, 499, "carsel", "career_buy_nocash", "no cash", 1, false},
        {"sell", false, 10000, "carsel", "career_carmenu_sell", "", 0, false},
        {"shop", false, 10000, "shop", "", "", 0, true},
        {"cust", false, 10000, "cust", "", "", 0, true},
        {"scheme", false, 10000, "scheme", "", "", 0, true},
        {"testtrack", false, 10000, "testdrive", "", "", 0, false},
    };
    const career_testing::CarRecord fresh = car(slot);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.cash));
        car(slot) = fresh;
        // Half-worn tyres are what make the repair bill of 500 that the two repair cases are built
        // on.
        if (c.worn)
            car(slot).tyreWear = 0.5f;
        game::career::Career& bound = startRows();
        bound.state.player.money = c.cash;
        bound.moneyAtSave = c.cash;
        // Set before go, because the car page takes its car from here when it opens.
        frontEnd->careerPlace().garageSlot = slot;
        go("carsel");
        ASSERT_EQ(top(), "carsel");
        played.clear();
        const frontend::Menu& menu = *frontEnd->window("carsel").menus->find("MENU");
        ASSERT_GE(menu.find(c.item), 0);
        select("carsel", "MENU", menu.find(c.item));
        EXPECT_EQ(shownMessage(), c.message);
        // The price comes from the page itself, so this checks that the question quotes the figure
        // the page would give, whatever the pricing rules make of the car.
        if (std::string(c.item) == "sell") {
            EXPECT_EQ(messageText(), " " + glue->carMenu.sellPrice() + "\nL86");
        } else {
            EXPECT_EQ(messageText(), c.text);
        }
        EXPECT_EQ(count("NO"), c.noes);
        steps(2);
        EXPECT_EQ(top(), c.top);
        EXPECT_EQ(glue->carMenu.menuHidden, c.hidden);

        // In the checks below the nullptr and -1 halves matter as much as the others: they show
        // that an item binds no page but its own, and that nothing from an earlier case is still
        // bound.
        const std::string item = c.item;
        // The spec sheet is the page's own car.
        EXPECT_EQ(glue->spec.career, item == "details" ? &bound : nullptr);
        if (item == "details") {
            EXPECT_TRUE(glue->spec.own);
            EXPECT_EQ(glue->spec.car, bound.state.garage[static_cast<std::size_t>(slot)]);
        }
        // The parts shop works on the page's car.
        EXPECT_EQ(glue->parts.career, item == "cust" ? &bound : nullptr);
        if (item == "cust") {
            EXPECT_EQ(glue->parts.carSlot, slot);
        }
        // The scheme page previews the page's car.
        EXPECT_EQ(glue->scheme.career, item == "scheme" ? &bound : nullptr);
        if (item == "scheme") {
            EXPECT_EQ(glue->scheme.slot, slot);
            EXPECT_EQ(glue->garagePreview.career, &bound);
            EXPECT_EQ(glue->garagePreview.slot, slot);
            EXPECT_FALSE(glue->garagePreview.pending);
        }
        // A test drive of the page's car waits for the shell.
        EXPECT_EQ(glue->testDrive.has_value(), item == "testtrack");
        EXPECT_EQ(frontEnd->careerPlace().testDriveSlot, item == "testtrack" ? slot : -1);

        // Nothing of these leaves the page: no save, the same car, the cash as it was.
        EXPECT_EQ(frontEnd->careerPlace().garageSlot, slot);
        EXPECT_FALSE(frontEnd->careerPlace().carMenuFromStats);
        EXPECT_EQ(bound.state.player.money, c.cash);
        EXPECT_FALSE(store->readCareer("Ann"));
        endRows();
    }
}

// Runs the pop-up to its end twice, once with Select on every step and once with nothing pressed,
// and measures in steps when it closes. Pressing on every step also shows that an answer given
// during the count is not taken early.
TEST_F(FrontEndWorkshopRowsTest, TheRespectPopupClosesWhenAnsweredAfterItsCountOrByItself) {
    struct Case {
        const char* name;
        UiCode code;  // pressed on every step
        // At 60 steps a second the 1.5 s wait is 90 steps and the 2.5 s hold 150. With the 40 of
        // the count that makes 130 for the answered case and 280 for the other; each gets 5 more
        // for the closing itself.
        int closedBy;  // the step by which the popup has closed
        int clicks;
    };
    // The count waits 1.5 s, then runs +20 in steps of 0.5 one a step (40 steps); unanswered,
    // the popup holds 2.5 s after it.
    const Case cases[] = {
        {"answered", UiCode::Select, 90 + 40 + 5, 1},
        {"unanswered", UiCode::None, 90 + 40 + 150 + 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::career::Career& bound = startRows();
        // The crew stands at 30 already, which agrees with the 10 and the gain of 20 given to the
        // pop-up below.
        bound.state.crews[2].respect = 30;
        glue->afterRace.setPopup(2, 10, 20, "well done");
        // Opened over home and not gone to, so that closing it brings home back to the top.
        frontEnd->requestMove(frontend::Navigator::Move::Open, "cmsrespectmsg");
        steps(2);
        ASSERT_EQ(top(), "cmsrespectmsg");
        EXPECT_EQ(frontEnd->window("cmsrespectmsg").screen->state("COMMENT").text, "well done");
        played.clear();
        // From here on the name means this loop's counter and hides the fixture's steps(), so the
        // helper can't be called further down in this block.
        int steps = 0;
        // The bound of 400 lies well beyond the 285 steps of the slower case. A pop-up that never
        // closes ends the loop and then fails on the top window.
        for (; steps < 400 && top() == "cmsrespectmsg"; ++steps) {
            // Nothing is pressed once the close is under way. Otherwise the Select of the answered
            // case would go on being sent, and its count of exactly one CLICK would not be a fair
            // check.
            step(frontEnd->navigator().pending() ? UiCode::None : c.code);
            // The count ends at about step 130. The check stops at 120, ten steps sooner, so that
            // a small shift in timing does not break it.
            if (steps < 90 + 30) {
                ASSERT_FALSE(frontEnd->navigator().pending()) << "closed during its count at step " << steps;
            }
        }
        EXPECT_EQ(top(), "home");
        EXPECT_LE(steps, c.closedBy);
        EXPECT_EQ(count("CLICK"), c.clicks);
        EXPECT_GT(count("SWOOSH"), 0) << "the count is heard";
        endRows();
    }
}

// Here carsel and performance are plain windows that stand in the flow because the parts pages
// draw on them: the tests read the price box from the first and the ACCEL meter from the second.
// The pages' own routes run from categories to levels to makers, and each Back goes one page up.
const char* const kPartsPagesFlow = R"(
[window.home]
kind = "menu"
[window.carsel]
kind = "menu"
[window.performance]
kind = "menu"
[window.spec]
kind = "menu"
[window.careerpartcategories]
kind = "careerpartcategories"
on.back = "goto home"
on.next = "goto careerpartlevels"
on.spec = "open spec"
on.chip = "goto careerchip"
[window.careerpartlevels]
kind = "careerpartlevels"
on.back = "goto careerpartcategories"
on.next = "goto careerpartmakers"
[window.careerpartmakers]
kind = "careerpartmakers"
on.back = "goto careerpartlevels"
[window.careerride]
kind = "careerride"
on.back = "goto home"
[window.careerchip]
kind = "careerchip"
on.back = "goto home"
[window.careergears]
kind = "careergears"
on.back = "goto home"
[window.careerexhaust]
kind = "careerexhaust"
on.back = "goto home"
[message.career_part_buy]
choices = "yesno"
career_text = "part_buy"
[message.career_part_remove]
choices = "yesno"
career_text = "part_remove"
[message.career_gears_ask]
choices = "yesno"
career_text = "gears_ask"
[message.career_part_box]
career_text = "part_box"
)";

// The parts shop bound to the garage car as the workshop's opening binds it, the garage car page
// showing that car.
game::career::Career& FrontEndWorkshopRowsTest::startParts() {
    // The career has to be bound first, since both pages below are given a reference or a slot
    // into it.
    game::career::Career& bound = startRows(kPartsPagesFlow);
    glue->parts.use(bound, slot);
    glue->carMenu.slot = slot;
    return bound;
}

// Every case opens one drive page, holds the right key for some steps and then presses the code. A
// changed setting leads to a question or, without the cash, to a line of refusal; an unchanged
// chip or a Back leaves for home.
TEST_F(FrontEndWorkshopRowsTest, TheDrivePagesAskRefuseWithTheirLineOrLeave) {
    // The chip's power follows the chip alone: 200 bhp at 1.0.
    tables.data->power = [](std::int32_t, const std::array<std::int8_t, 10>&, float chip) { return 200.0f * chip; };
    struct Case {
        const char* name;
        const char* kind;
        int cash;
        // 0 leaves the setting where the car has it. For the chip this is the difference between a
        // question and simply leaving: with no move there is nothing to buy.
        int moves;    // steps with the right key held before the code
        bool fitted;  // the exhaust shown is the one fitted
        UiCode code;
        const char* top;
        const char* message;
        int line;  // the text line of "career_part_box"
        int noes;
    };
    // The line numbers go with the outcome: 1884 with a refusal for cash, which also sounds a NO,
    // and 103 with a part that is already on the car, which doesn't. The gears cost 500, so the
    // cases with 500 and 499 sit on either side of the limit.
    const Case cases[] = {
        {"ride height", "careerride", 100000, 30, false, UiCode::Select, "careerride", "career_part_buy", 0, 0},
        {"ride height back", "careerride", 100000, 30, false, UiCode::Back, "home", "", 0, 0},
        {"chip", "careerchip", 100000, 30, false, UiCode::Select, "careerchip", "career_part_buy", 0, 0},
        {"chip beyond the cash", "careerchip", 249, 30, false, UiCode::Select, "careerchip", "career_part_box", 1884,
         1},
        {"chip unmoved", "careerchip", 100000, 0, false, UiCode::Select, "home", "", 0, 0},
        {"gears", "careergears", 500, 30, false, UiCode::Select, "careergears", "career_gears_ask", 0, 0},
        {"gears beyond the cash", "careergears", 499, 30, false, UiCode::Select, "careergears", "career_part_box",
         1884, 1},
        {"exhaust", "careerexhaust", 100000, 0, false, UiCode::Select, "careerexhaust", "career_part_buy", 0, 0},
        {"exhaust fitted", "careerexhaust", 100000, 0, true, UiCode::Select, "careerexhaust", "career_part_box", 103,
         0},
        {"exhaust back", "careerexhaust", 100000, 0, false, UiCode::Back, "home", "", 0, 0},
    };
    const career_testing::CarRecord fresh = car(slot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car(slot) = fresh;
        // Both settings start in the middle, which leaves room for the right key to raise them and
        // gives a known value to compare with after leaving.
        car(slot).rideHeight = 0.5f;
        car(slot).gearTuning = 0.5f;
        if (c.fitted)
            car(slot).parts[1] = 2;  // Brisk's level-2 exhaust
        game::career::Career& bound = startParts();
        bound.state.player.money = c.cash;
        // The choice of maker and level that the other parts pages would have made on the way. The
        // fitted case puts the matching part, 2, on the car, so the exhaust shown and the one
        // fitted are the same.
        glue->parts.supplier = "Brisk";
        glue->parts.level = 2;
        go(c.kind);
        ASSERT_EQ(top(), c.kind);
        for (int i = 0; i < c.moves; ++i)
            keyStep({platform::Key::Right});
        played.clear();
        // Cleared so that a 0 afterwards means that this step raised no refusal.
        glue->partBoxLine = 0;
        step(c.code);
        EXPECT_EQ(shownMessage(), c.message);
        const std::string message = c.message;
        if (message == "career_part_buy") {
            EXPECT_EQ(messageText(), glue->parts.buyText());
        } else if (message == "career_gears_ask") {
            EXPECT_EQ(messageText(), glue->parts.gearsText());
        } else if (message == "career_part_box") {
            EXPECT_EQ(messageText(), "L" + std::to_string(c.line));
        }
        EXPECT_EQ(glue->partBoxLine, c.line);
        EXPECT_EQ(count("NO"), c.noes);

        // The held keys reached the page; the overlay's meters show the gears and the exhaust.
        const career_testing::CarRecord& shown = bound.state.garage[static_cast<std::size_t>(slot)];
        const std::string kind = c.kind;
        // The page tries the setting on the garage car itself. shown is a reference into the live
        // garage, so it reads the trial height here and, after the steps below, whatever leaving
        // the page has put back.
        if (kind == "careerride" && c.code == UiCode::Select) {
            EXPECT_GT(shown.rideHeight, 0.7f);
        }
        if (kind == "careergears") {
            EXPECT_GT(shown.gearTuning, 0.7f);
            // The meter maps the tuning from its middle: 0.5 reads as 0 and 0.75 as 0.5.
            EXPECT_FLOAT_EQ(frontEnd->window("performance").screen->state("ACCEL").value,
                            (shown.gearTuning - 0.5f) * 2.0f);
        }
        if (kind == "careerexhaust" && c.code == UiCode::Select) {
            // The meter's value is kept in steps of 1/255. Here 0.2 of 255 is 51, and 51/255 is
            // 0.2 again, but the rounding is written out so that the expectation follows the same
            // rule.
            EXPECT_FLOAT_EQ(frontEnd->window("performance").screen->state("ACCEL").value,
                            std::round(0.2f * 255.0f) / 255.0f);
        }
        steps(2);
        EXPECT_EQ(top(), c.top);
        // Covers the Back cases and the unmoved chip: each leaves with one click and without a
        // question.
        if (std::string(c.top) == "home") {
            EXPECT_EQ(count("CLICK"), 1);
            // Left without buying, the car is as it was.
            EXPECT_FLOAT_EQ(shown.rideHeight, 0.5f);
            EXPECT_EQ(shown.parts[1], fresh.parts[1]);
        }
        // The questions are left unanswered, so the cash must be untouched even where buying was
        // offered.
        EXPECT_EQ(bound.state.player.money, c.cash);
        endRows();
    }
}

// Walks the pages from categories to levels to makers one step at a time. Each case sets the
// shop's category and level itself, as if the earlier pages had been passed, and so can begin on
// any of the three.
TEST_F(FrontEndWorkshopRowsTest, ThePartsPagesGoOnAskRefuseOrShowTheCarsSheet) {
    struct Case {
        const char* name;
        const char* page;
        int category;
        int fitted;  // the part fitted in the category, -1 none
        int cash;
        const char* item;  // the menu item chosen before the code, "" none
        UiCode code;
        const char* top;
        const char* message;
        int line;
        int noes;
    };
    // Category 5 is the one that "brake" leads to. On the makers page the selection rests on
    // Brisk's part without any item being chosen: 2999 is one short of its 3000, and the refusal
    // as already fitted comes when the car has part 2. The low-cash case presses nothing, so its
    // warning can only come from the page itself.
    const Case cases[] = {
        {"categories back", "careerpartcategories", 0, -1, 100000, "", UiCode::Back, "home", "", 0, 0},
        {"a category", "careerpartcategories", 0, -1, 100000, "brake", UiCode::Select, "careerpartlevels", "", 0, 0},
        {"a drive page", "careerpartcategories", 0, -1, 100000, "chip", UiCode::Select, "careerchip", "", 0, 0},
        {"the car's sheet", "careerpartcategories", 0, -1, 100000, "", UiCode::Select2, "spec", "", 0, 0},
        {"low cash", "careerpartcategories", 0, -1, 9999, "", UiCode::None, "careerpartcategories",
         "career_part_box", 1549, 0},
        {"levels back", "careerpartlevels", 5, -1, 100000, "", UiCode::Back, "careerpartcategories", "", 0, 0},
        {"a level", "careerpartlevels", 5, -1, 100000, "2", UiCode::Select, "careerpartmakers", "", 0, 0},
        {"the stock part", "careerpartlevels", 5, 2, 100000, "stock", UiCode::Select, "careerpartlevels",
         "career_part_remove", 0, 0},
        {"a maker's part", "careerpartmakers", 5, -1, 100000, "", UiCode::Select, "careerpartmakers",
         "career_part_buy", 0, 0},
        {"the fitted part", "careerpartmakers", 5, 2, 100000, "", UiCode::Select, "careerpartmakers",
         "career_part_box", 103, 0},
        {"beyond the cash", "careerpartmakers", 5, -1, 2999, "", UiCode::Select, "careerpartmakers",
         "career_part_box", 1884, 1},
        {"makers back", "careerpartmakers", 5, -1, 100000, "", UiCode::Back, "careerpartlevels", "", 0, 0},
    };
    const career_testing::CarRecord fresh = car(slot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car(slot) = fresh;
        // -1 leaves the category without a part. The value is set before startParts, while
        // car(slot) still reads the fixture's career.
        car(slot).parts[static_cast<std::size_t>(c.category)] = static_cast<std::int8_t>(c.fitted);
        game::career::Career& bound = startParts();
        bound.state.player.money = c.cash;
        glue->parts.category = c.category;
        glue->parts.level = 2;  // Brisk's part 2 at 3000, Corsa's part 4 at 5000
        go(c.page);
        ASSERT_EQ(top(), c.page);
        // An empty string means that the selection stays where the page put it.
        if (*c.item) {
            frontend::Menu& menu = *frontEnd->window(c.page).menus->find("MENU");
            ASSERT_GE(menu.find(c.item), 0);
            menu.select(menu.find(c.item));
        }
        // The low-cash warning comes on the page's first step, before the code.
        played.clear();
        step(c.code);
        EXPECT_EQ(shownMessage(), c.message);
        const std::string message = c.message;
        if (message == "career_part_buy") {
            EXPECT_EQ(messageText(), glue->parts.buyText());
            // The same figure in steps of 1/255 as on the exhaust page: 51/255, or 0.2.
            EXPECT_FLOAT_EQ(frontEnd->window("performance").screen->state("ACCEL").value,
                            std::round(0.2f * 255.0f) / 255.0f)
                << "the overlay shows the maker's part";
        } else if (message == "career_part_remove") {
            EXPECT_EQ(messageText(), glue->parts.removeText());
        } else if (message == "career_part_box") {
            EXPECT_EQ(messageText(), "L" + std::to_string(c.line));
        }
        EXPECT_EQ(glue->partBoxLine, c.line);
        EXPECT_EQ(count("NO"), c.noes);
        steps(2);
        EXPECT_EQ(top(), c.top);

        const std::string name = c.name;
        // Only the sheet's case may bind the spec page; in all the others it must still be empty.
        EXPECT_EQ(glue->spec.career, name == "the car's sheet" ? &bound : nullptr);
        if (name == "the car's sheet") {
            EXPECT_TRUE(glue->spec.own);
            EXPECT_EQ(glue->spec.car, bound.state.garage[static_cast<std::size_t>(slot)]);
        }
        // The case starts with category 0, so 5 can only have come from choosing the brakes.
        if (name == "a category") {
            EXPECT_EQ(glue->parts.category, 5);
        }
        if (name == "a level") {
            EXPECT_EQ(glue->parts.level, 2);
        }
        if (name == "makers back") {
            EXPECT_FALSE(frontEnd->window("carsel").screen->visible("PRICEBOX")) << "the price goes with the makers";
        }
        EXPECT_EQ(bound.state.player.money, c.cash);
        endRows();
    }
}

// Leaving the layers page goes by custmenu and not by back. From the chart a finish goes on to the
// shine page, while the base needs no shine and returns straight to the layers.
const char* const kPaintPagesFlow = R"(
[window.home]
kind = "menu"
[window.carsel]
kind = "menu"
[window.careerpaint]
kind = "careerpaint"
on.custmenu = "goto home"
on.chart = "goto careerpaintchart"
[window.careerpaintchart]
kind = "careerpaintchart"
on.back = "goto careerpaint"
on.shine = "goto careerpaintshine"
[window.careerpaintshine]
kind = "careerpaintshine"
on.layers = "goto careerpaint"
on.back = "goto careerpaintchart"
[window.careerrimcolour]
kind = "careerrimcolour"
on.back = "goto home"
[message.career_paint_ask]
choices = "yesno"
career_text = "paint_ask"
[message.career_part_box]
career_text = "part_box"
)";

// Each case puts a paint visit into a given state, with a layer and the cost so far, opens one of
// its pages and presses one code. The cost decides what Back does on the layers page: at 0 it
// leaves, and with work done it asks about the work first.
TEST_F(FrontEndWorkshopRowsTest, ThePaintPagesRouteAskOrRefuseWithTheirLine) {
    using tarnvale::CareerPaintShop;
    struct Case {
        const char* name;
        const char* page;
        int layer;
        int cost;  // the visit's work so far
        int cash;
        const char* item;  // the layers page's row chosen, "" none
        UiCode code;
        const char* top;
        const char* message;
        int line;
        int noes;
        bool priceShown;  // the car frame's price box after the step
    };
    // The work of 1000 against 999 in cash is one short, and 2999 is too little for the metal
    // layer. priceShown is true in the cases that stay on the page with a question or a refusal,
    // and false in those that move on.
    const Case cases[] = {
        {"nothing painted, back", "careerpaint", 0, 0, 100000, "", UiCode::Back, "home", "", 0, 0, false},
        {"painted, back", "careerpaint", 0, 1000, 100000, "", UiCode::Back, "careerpaint", "career_paint_ask", 0, 0,
         true},
        {"the work", "careerpaint", 0, 1000, 100000, "", UiCode::Select2, "careerpaint", "career_paint_ask", 0, 0,
         true},
        {"the work beyond the cash", "careerpaint", 0, 1000, 999, "", UiCode::Select2, "careerpaint",
         "career_part_box", 1884, 1, true},
        {"a layer", "careerpaint", 0, 0, 100000, "metal", UiCode::Select, "careerpaintchart", "", 0, 0, false},
        {"a layer beyond the cash", "careerpaint", 0, 0, 2999, "metal", UiCode::Select, "careerpaint",
         "career_part_box", 1884, 1, true},
        {"the base chosen", "careerpaintchart", CareerPaintShop::kBase, 0, 100000, "", UiCode::Select, "careerpaint",
         "", 0, 0, false},
        {"a finish chosen", "careerpaintchart", CareerPaintShop::kMetal, 0, 100000, "", UiCode::Select,
         "careerpaintshine", "", 0, 0, false},
        {"the chart left", "careerpaintchart", CareerPaintShop::kMetal, 0, 100000, "", UiCode::Back, "careerpaint",
         "", 0, 0, false},
        {"the shine chosen", "careerpaintshine", CareerPaintShop::kMetal, 0, 100000, "", UiCode::Select,
         "careerpaint", "", 0, 0, false},
        {"the rims left", "careerrimcolour", 0, 0, 100000, "", UiCode::Back, "home", "", 0, 0, false},
        {"the rims' own colour", "careerrimcolour", 0, 0, 100000, "", UiCode::Select, "careerrimcolour",
         "career_part_box", 103, 0, true},
    };
    const career_testing::CarRecord fresh = car(slot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car(slot) = fresh;
        car(slot).parts[4] = 0;  // a wheel part, so that the rims may be coloured
        car(slot).wheelColour = kRims[1];
        car(slot).wheelColoured = 1;
        game::career::Career& bound = startRows(kPaintPagesFlow);
        bound.state.player.money = c.cash;
        // Filled in before paint.use, which is given its address. The preview lives in the glue,
        // so that address stays good for the whole case.
        glue->garagePreview = tarnvale::GaragePreview{&bound, slot, nullptr, false, 0};
        glue->paint.use(bound, slot, &glue->garagePreview);
        glue->paint.beginVisit();
        // Layer and cost go in after beginVisit, so that the page opens with the case's values and
        // not with those of a new visit.
        glue->paint.layer = c.layer;
        glue->paint.cost = c.cost;
        go(c.page);
        ASSERT_EQ(top(), c.page);
        if (*c.item) {
            frontend::Menu& menu = *frontEnd->window(c.page).menus->find("MENU");
            ASSERT_GE(menu.find(c.item), 0);
            menu.select(menu.find(c.item));
            // Lets the page take up the newly chosen row before the code acts on it. The clearing
            // of played comes after this, so any sound of the move is not counted.
            step();
        }
        played.clear();
        glue->partBoxLine = 0;
        step(c.code);
        EXPECT_EQ(shownMessage(), c.message);
        if (std::string(c.message) == "career_paint_ask") {
            EXPECT_EQ(messageText(), glue->paint.askText());
        } else if (*c.message) {
            EXPECT_EQ(messageText(), "L" + std::to_string(c.line));
        }
        EXPECT_EQ(glue->partBoxLine, c.line);
        EXPECT_EQ(count("NO"), c.noes);
        // Read before the two steps below, so it shows what the code's own step did to the price
        // box, with a route asked for but not yet finished.
        EXPECT_EQ(frontEnd->window("carsel").screen->visible("PRICEBOX"), c.priceShown);
        steps(2);
        EXPECT_EQ(top(), c.top);
        EXPECT_EQ(bound.state.player.money, c.cash);
        endRows();
    }
}

// Every styling page on "home" when left, the styling menu going on to the tints.
std::string stylingPagesFlow() {
    std::string flow = R"(
[window.home]
kind = "menu"
[window.carsel]
kind = "menu"
[message.career_style_buy]
choices = "yesno"
career_text = "style_buy"
[message.career_part_box]
career_text = "part_box"
)";
    // For careerhorns this adds a section [window.careerhorns] with kind "careerhorns" and a Back
    // to home. careerstyling alone gets the extra line that leads from its item "tints" to
    // careertints.
    for (const char* kind : kStylingKinds)
        flow += std::string("[window.") + kind + "]\nkind = \"" + kind + "\"\non.back = \"goto home\"\n" +
                (std::string(kind) == "careerstyling" ? "on.tints = \"goto careertints\"\n" : "");
    return flow;
}

// The styling shop bound to the garage car as the workshop's opening binds it.
game::career::Career& FrontEndWorkshopRowsTest::startStyling() {
    // Static, so that the text is built once and the pointer handed to startRows stays valid after
    // this function returns.
    static const std::string flow = stylingPagesFlow();
    game::career::Career& bound = startRows(flow.c_str());
    // Set before styling.use takes its address, in the same way as for the paint shop.
    glue->garagePreview = tarnvale::GaragePreview{&bound, slot, nullptr, false, 0};
    glue->styling.use(bound, slot, nullptr, &glue->garagePreview, true);
    glue->styling.category = 4;  // the wheels' suppliers
    glue->styling.supplier = "Brisk";  // the wheels' supplier chosen
    return bound;
}

// Goes through every kind in the list with a front end of its own for each. The price box is
// checked on the step of the Back itself, before the route to home is finished, so the page must
// hide it on leaving and not count on the next page to do so.
TEST_F(FrontEndWorkshopRowsTest, EveryStylingPageLeavesByBackWithItsPriceHidden) {
    for (const char* kind : kStylingKinds) {
        SCOPED_TRACE(kind);
        startStyling();
        go(kind);
        ASSERT_EQ(top(), kind);
        played.clear();
        step(UiCode::Back);
        EXPECT_EQ(shownMessage(), "");
        EXPECT_FALSE(frontEnd->window("carsel").screen->visible("PRICEBOX"));
        steps(2);
        EXPECT_EQ(top(), "home");
        EXPECT_EQ(count("CLICK"), 1);
        endRows();
    }
}

// Choices are made in two ways here: by a menu row for the styling menu and the horns, and by
// holding the right key for the tint. Choosing what the car already has is refused for a horn, but
// for the tint it simply leaves the page.
TEST_F(FrontEndWorkshopRowsTest, TheStylingPagesGoOnAskRefuseWithTheirLineOrLeave) {
    struct Case {
        const char* name;
        const char* page;
        int cash;
        int row;    // the menu row chosen, -1 none
        int moves;  // steps with the right key held before the code
        UiCode code;
        const char* top;
        const char* message;
        int line;
        int noes;
    };
    // Rows count from 0 and horns from 1, so with variant 1 on the car row 0 is its own horn and
    // row 1 another. The amounts 398 and 298 are too little for the horn and the darker tint.
    const Case cases[] = {
        {"a styling item", "careerstyling", 100000, 0, 0, UiCode::Select, "careertints", "", 0, 0},
        {"low cash", "careerstyling", 9999, -1, 0, UiCode::None, "careerstyling", "career_part_box", 1549, 0},
        {"another horn", "careerhorns", 100000, 1, 0, UiCode::Select, "careerhorns", "career_style_buy", 0, 0},
        {"another horn beyond the cash", "careerhorns", 398, 1, 0, UiCode::Select, "careerhorns", "career_part_box",
         1884, 1},
        {"the car's horn", "careerhorns", 100000, 0, 0, UiCode::Select, "careerhorns", "career_part_box", 103, 0},
        {"a darker tint", "careertints", 100000, -1, 30, UiCode::Select, "careertints", "career_style_buy", 0, 0},
        {"a darker tint beyond the cash", "careertints", 298, -1, 30, UiCode::Select, "careertints",
         "career_part_box", 1884, 1},
        {"the tint unchanged", "careertints", 100000, -1, 0, UiCode::Select, "home", "", 0, 0},
    };
    const career_testing::CarRecord fresh = car(slot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car(slot) = fresh;
        car(slot).variant = 1;  // the first horn
        // The lightest start for these cases: thirty steps to the right must darken it to give
        // something to buy, and no steps leave it unchanged.
        car(slot).tintLevel = 0;
        game::career::Career& bound = startStyling();
        bound.state.player.money = c.cash;
        go(c.page);
        ASSERT_EQ(top(), c.page);
        if (c.row >= 0) {
            frontEnd->window(c.page).menus->find("MENU")->select(c.row);
            // The page has to run once with the new row before the code, or the code could still
            // act on the row it opened with.
            step();
        }
        for (int i = 0; i < c.moves; ++i)
            keyStep({platform::Key::Right});
        // The low-cash warning comes when the menu opens, before the code.
        played.clear();
        step(c.code);
        EXPECT_EQ(shownMessage(), c.message);
        if (std::string(c.message) == "career_style_buy") {
            EXPECT_EQ(messageText(), glue->styling.buyText());
        } else if (*c.message) {
            EXPECT_EQ(messageText(), "L" + std::to_string(c.line));
        }
        EXPECT_EQ(glue->partBoxLine, c.line);
        EXPECT_EQ(count("NO"), c.noes);
        steps(2);
        // Pages that ask or refuse stay on top under their message; only the styling item and the
        // unchanged tint lead away.
        EXPECT_EQ(top(), c.top);
        EXPECT_EQ(bound.state.player.money, c.cash);
        endRows();
    }
}

}  // namespace
