// The career's calendar, phone pages and the dealer's purchase page inside the front end, over the real
// families on a career game built in code: what each page's outcome opens, closes, shows or
// saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/advice.h"
#include "career/career_phone.h"
#include "career/career_state.h"
#include "career/hosting.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/career_screens/garage_screen_fixture.h"

namespace {

using frontend::UiCode;
using game::career::CareerPhone;
using menu_testing::menuElement;

// Each window is a plain menu here, because the test passes the page's career kind to the glue's
// step by hand.
const char* const kPhonePagesFlow = R"(
[window.hub]
kind = "menu"
[window.cmsmobilephone]
kind = "menu"
[window.cmsmobilephonecontacts]
kind = "menu"
[window.cmsmobilephonemenu]
kind = "menu"
[window.cmsmobilechoose]
kind = "menu"
[message.career_phone_nocash]
text = "no cash"
[message.career_phone_buy]
text = "buy"
)";

// Puts the career's pages over a hub window. The career belongs to the fixture between cases and
// to the glue's hub during one, so each startPages needs its endPages before the next.
class FrontEndPagesTest : public career_testing::FrontEndCareerFixture<career_testing::GarageScreenTest> {
protected:
    void SetUp() override {
        FrontEndCareerFixture::SetUp();
        // Prices are indexed by phone model, so model 2 costs 1000 and model 0 nothing.
        tables.data->phonePrices = {0, 500, 1000};
        // These pages only need to exist as places to arrive at, so a single menu item is enough.
        for (const char* page : {"hub", "buy", "dealer", "garage"})
            layout(page, {menuElement("MENU", {"back"})});
        layout("cmsmobilephone", testing_support::phoneFaceLayout().elements);
        layout("cmsmobilephonecontacts", testing_support::phoneContactsLayout().elements);
        layout("cmsmobilephonemenu", testing_support::phoneAnswersLayout().elements);
        layout("cmsmobilechoose", testing_support::phoneChooseLayout(8).elements);
    }

    // The front end on "hub" with the fixture's career handed to the career's screens.
    game::career::Career& startPages(const char* flow) {
        start(flow, "hub");
        // Ownership moves to the hub, which leaves the fixture's own pointer empty; callers work
        // through the returned reference instead.
        glue->hub.career = std::move(career);
        return open();
    }
    void endPages() {
        // Taken back before the front end closes, so that the next case has a career to hand over.
        career = std::move(glue->hub.career);
        frontEnd.reset();
    }
    // Opens `page` over the hub the way the phone's moves open it.
    void openOver(const std::string& page) {
        // A requested move is only carried out by later steps, hence the two steps before the
        // caller looks at the top page.
        frontEnd->requestMove(frontend::Navigator::Move::Open, page);
        steps(2);
    }
};

TEST_F(FrontEndPagesTest, PhonePagesOpenTheirNextPageCloseOrAskToBuy) {
    enum Phone { kByPlayer, kRingingIn };
    struct Case {
        const char* name;
        const char* kind;
        const char* page;
        Phone phone;
        int row;  // the phone model chosen on the choosing page
        int money;
        UiCode code;
        const char* top;
        const char* message;
    };
    // The two buying rows sit on either side of the price: with 999 the phone at 1000 is refused,
    // with exactly 1000 the question is asked. Both leave the choosing page on top, under the
    // message. Choosing model 0, already owned, just closes the page.
    const Case cases[] = {
        {"hanging up", "careerphone", "cmsmobilephone", kByPlayer, 0, 0, UiCode::Back, "hub", ""},
        {"answering", "careerphone", "cmsmobilephone", kRingingIn, 0, 0, UiCode::Select, "cmsmobilephonemenu", ""},
        {"choosing a phone", "careerphonecontacts", "cmsmobilephonecontacts", kByPlayer, 0, 0, UiCode::Select2,
         "cmsmobilechoose", ""},
        {"leaving the contacts", "careerphonecontacts", "cmsmobilephonecontacts", kByPlayer, 0, 0, UiCode::Back, "hub",
         ""},
        {"leaving the choice", "choosephone", "cmsmobilechoose", kByPlayer, 2, 5000, UiCode::Back, "hub", ""},
        {"the phone owned", "choosephone", "cmsmobilechoose", kByPlayer, 0, 5000, UiCode::Select, "hub", ""},
        {"a phone too dear", "choosephone", "cmsmobilechoose", kByPlayer, 2, 999, UiCode::Select, "cmsmobilechoose",
         "career_phone_nocash"},
        {"a phone afforded", "choosephone", "cmsmobilechoose", kByPlayer, 2, 1000, UiCode::Select, "cmsmobilechoose",
         "career_phone_buy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::career::Career& bound = startPages(kPhonePagesFlow);
        bound.state.player.money = c.money;
        // Model 0 is the one owned, which makes row 0 the case of the phone owned and row 2 a
        // purchase.
        bound.state.phoneModel = 0;
        bound.adviceKind = 7;  // the advice waits for the phone to close
        glue->phone.use(&bound, glue->run().careerSerial);
        if (c.phone == kByPlayer) {
            glue->phone.openByPlayer();
        } else {
            game::career::PhoneCall call;
            call.caller = "Leader 2";
            call.text = "hello";
            glue->phone.phone->post(call);
            // With no wait left the call is due, so the loop below only has to step the phone
            // until deliver reports it.
            glue->phone.phone->wait = 0;
            // The bound keeps a call that is not delivered from hanging the test; the state check
            // after the loop then fails instead.
            for (int i = 0; i < 600 && !glue->phone.deliver(front_end_testing::kMenuStep, "careerhub"); ++i) {
            }
            ASSERT_EQ(glue->phone.phone->state, CareerPhone::ringingIn);
        }
        openOver(c.page);
        ASSERT_EQ(top(), c.page);
        play::FrontEndWindow& page = frontEnd->window(c.page);
        // The row has to be chosen before the step, since the step acts on the menu's current
        // choice.
        if (std::string(c.kind) == "choosephone")
            page.menus->find("MOBILENAMES")->select(c.row);
        glue->step(*frontEnd, 4, c.page, c.kind, page, c.code, front_end_testing::kMenuStep);
        // The message is up as soon as the step returns, whereas a change of page needs the two
        // steps that follow.
        EXPECT_EQ(shownMessage(), c.message);
        steps(2);
        EXPECT_EQ(top(), c.top);
        // Only the phone's own close hands the advice on.
        const bool phoneClosed = std::string(c.kind) == "careerphone" && std::string(c.top) == "hub";
        // Of the cases only hanging up qualifies: answering stays on the phone's pages, and
        // leaving the contacts or the choice reaches the hub with the advice still waiting.
        EXPECT_EQ(bound.adviceKind == game::career::kNoAdvice, phoneClosed);
        endPages();
    }
}

// The window's two outcomes lead to different pages, so the page on top at the end tells whether
// the step sent back or leave.
const char* const kPurchaseFlow = R"(
[window.hub]
kind = "menu"
[window.buy]
kind = "menu"
on.back = "goto dealer"
on.leave = "goto garage"
[window.dealer]
kind = "menu"
[window.garage]
kind = "menu"
[message.career_buy_ask]
choices = "yesno"
text = "buy?"
[message.career_buy_nocash]
text = "no cash"
[message.career_buy_full]
text = "full"
[message.save_failed]
text = "not saved"
)";

// Each case sets the dealer's state by hand and gives the page one step, then compares the
// message, the sounds, the page reached and the stored career.
TEST_F(FrontEndPagesTest, ThePurchasePageAsksRefusesOrLeavesAndSavesAfterABuy) {
    enum Garage { kRoom, kFull };
    struct Case {
        const char* name;
        int money;
        Garage garage;
        bool bought;
        bool saveFails;
        UiCode code;
        const char* top;
        const char* message;
        std::vector<std::string> sounds;
        bool saved;
    };
    // The stock car costs 1000, so 999 is refused with the NO sound and 1000 leads to the
    // question. A full garage is reported even though the cash would do. Once a car is bought, the
    // page leaves for the garage without a sound, whether or not the save succeeds.
    const Case cases[] = {
        {"back", 5000, kRoom, false, false, UiCode::Back, "dealer", "", {"CLICK"}, false},
        {"too dear", 999, kRoom, false, false, UiCode::Select, "buy", "career_buy_nocash", {"NO"}, false},
        {"afforded", 1000, kRoom, false, false, UiCode::Select, "buy", "career_buy_ask", {"CLICK"}, false},
        {"garage full", 1000, kFull, false, false, UiCode::Select, "buy", "career_buy_full", {"CLICK"}, false},
        {"leaving after a buy", 4000, kRoom, true, false, UiCode::Select, "garage", "", {}, true},
        {"leaving, the save fails", 4000, kRoom, true, true, UiCode::Select, "garage", "save_failed", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::career::Career& bound = startPages(kPurchaseFlow);
        game::career::StockCar stock;
        stock.model = 1;
        stock.price = 1000;
        bound.state.stock = {stock};
        bound.state.player.money = c.money;
        // No case has 9999 in cash, so the later comparison can only match if the save has noted
        // the current money.
        bound.moneyAtSave = 9999;
        // Only the full garage case enters the loop, which adds cars until the limit is reached.
        while (c.garage == kFull && bound.state.garage.size() < game::career::kGarageMost)
            giveCar(bound);
        if (c.saveFails)
            glue->hub.run.profile.writeCareer = [](const std::vector<std::uint8_t>&) { return false; };
        glue->dealer.career = &bound;
        // The page works on the first car in stock; the bought flag stands in for a purchase made
        // earlier, so no case goes through the buying itself.
        glue->dealer.chosen = 0;
        glue->dealer.bought = c.bought;
        openOver("buy");
        ASSERT_EQ(top(), "buy");
        // Drops whatever sounded while the page was opening, so the list holds this step's sounds
        // alone.
        played.clear();
        glue->step(*frontEnd, 17, "buy", "careercarbuy", frontEnd->window("buy"), c.code,
                   front_end_testing::kMenuStep);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(played, c.sounds);
        // The failure message has to be answered before the move to the garage can be seen.
        if (std::string(c.message) == "save_failed")
            step(UiCode::Select);
        steps(2);
        EXPECT_EQ(top(), c.top);
        // When the save fails the noted cash stays at 9999, so the career still counts as unsaved.
        EXPECT_EQ(bound.moneyAtSave == bound.state.player.money, c.bought && !c.saveFails)
            << "the cash is noted once the career is saved";
        EXPECT_EQ(store->readCareer("Ann").has_value(), c.saved);
        // A career left in the store would make the next case look saved.
        store->remove("Ann");
        endPages();
    }
}

const char* const kCalendarFlow = R"(
[window.hub]
kind = "menu"
[window.calendar]
kind = "menu"
on.back = "goto home"
on.key = "goto key"
on.host = "goto host"
[window.home]
kind = "menu"
[window.key]
kind = "menu"
[window.host]
kind = "menu"
)";

// Only the host case offers a day; back and key are sent without one and must not touch the
// hosting.
TEST_F(FrontEndPagesTest, TheCalendarGoesBackShowsTheKeyOrHostsOnItsOfferedDay) {
    struct Case {
        const char* name;
        bool hostOffer;
        UiCode code;
        const char* top;
    };
    const Case cases[] = {
        {"back", false, UiCode::Back, "home"},
        {"key", false, UiCode::Select2, "key"},
        {"host", true, UiCode::Select, "host"},
    };
    for (const char* page : {"home", "key", "host"})
        layout(page, {menuElement("MENU", {"back"})});
    layout("calendar", career_testing::calendarLayout().elements);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(kCalendarFlow, "hub");
        // The career comes from the glue's own start here, not from the fixture, which is why
        // closing the front end is all the clean-up a case needs.
        ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
        ASSERT_TRUE(glue->hub.calendar);
        openOver("calendar");
        ASSERT_EQ(top(), "calendar");
        play::FrontEndWindow& window = frontEnd->window("calendar");
        tarnvale::CareerCalendar& calendar = *glue->hub.calendar;
        // The window is a plain menu in this flow, so the test opens the calendar on it itself.
        calendar.open(window, true);
        const game::career::Date offered = game::career::addDays(open().state.date, 3);
        // The offer is set after the calendar is opened, so that the step sees exactly this case's
        // values.
        calendar.hostOffer = c.hostOffer;
        // Three days past the career's date, so hosting that began on the current day instead
        // would fail the last check.
        calendar.hostDate = offered;
        played.clear();
        glue->step(*frontEnd, 15, "calendar", "careercalendar", window, c.code, front_end_testing::kMenuStep);
        EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
        steps(2);
        EXPECT_EQ(top(), c.top);
        if (c.hostOffer) {
            ASSERT_TRUE(glue->host.plan);
            EXPECT_EQ(glue->host.career, &open());
            EXPECT_EQ(glue->host.plan->date, offered) << "hosting begins on the calendar's offered day";
        }
        frontEnd.reset();
    }
}

}  // namespace
